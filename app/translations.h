// Qt's own texts (file dialogs, print dialogs, standard buttons) in the
// user's language: Debian's translations of Qt for the system locale, and
// Traditional Chinese when there is none for it, since every text of the
// program itself is Chinese. The few texts of Qt's file dialogs that Qt's
// Traditional Chinese leaves in English ("Folder", "bytes") are completed
// here; and with no language chosen at all (LANG unset, or C), the program
// takes Taiwan's locale, so that the file dialogs' dates and sizes read as
// their texts do.
#pragma once

#include <QLocale>
#include <QString>
#include <string_view>

class QCoreApplication;
class QObject;
class QTranslator;

namespace vodeza {

// The translation file of Qt's base texts in `folder` for `locale`, or the
// Traditional Chinese one when `locale` has none; empty when neither exists.
QString QtTranslationFile(const QLocale& locale, const QString& folder);

// Installs that translation, from Qt's translations folder, for the system
// locale, and the texts it lacks when it is the Traditional Chinese one.
// Returns the file installed, empty when none.
QString InstallQtTranslations(QCoreApplication& application);

// The Traditional Chinese of the texts of Qt's file dialogs that Qt's own
// translation leaves in English; other texts it leaves to the translations
// installed before it.
QTranslator* NewQtTextsInChinese(QObject* parent);

// Whether a locale name of the environment (the first set of LC_ALL,
// LC_MESSAGES and LANG) chooses no language: empty, C, C.UTF-8 or POSIX.
bool ChoosesNoLanguage(std::string_view locale);

// With no language chosen in the environment, sets the locale to Taiwan's
// (zh_TW.UTF-8) for this program and those it starts. Call before the
// application is made.
void PreferTaiwanWithoutLanguage();

}  // namespace vodeza
