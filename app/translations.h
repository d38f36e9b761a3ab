// Qt's own texts (file dialogs, print dialogs, standard buttons) in the
// user's language: Debian's translations of Qt for the system locale, and
// Traditional Chinese when there is none for it, since every text of the
// program itself is Chinese.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

namespace vodeza {

// The translation file of Qt's base texts in `folder` for `locale`, or the
// Traditional Chinese one when `locale` has none; empty when neither exists.
QString QtTranslationFile(const QLocale& locale, const QString& folder);

// Installs that translation, from Qt's translations folder, for the system
// locale. Returns the file installed, empty when none.
QString InstallQtTranslations(QCoreApplication& application);

}  // namespace vodeza
