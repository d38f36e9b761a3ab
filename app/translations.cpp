#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vodeza {
namespace {

const QString kCatalogue = QStringLiteral("qtbase");
const QString kFallbackLocale = QStringLiteral("zh_TW");

}  // namespace

QString QtTranslationFile(const QLocale& locale, const QString& folder) {
  QTranslator translator;
  // The C locale would find the untranslated English texts only.
  if (locale.language() != QLocale::C &&
      translator.load(locale, kCatalogue, QStringLiteral("_"), folder)) {
    return translator.filePath();
  }
  if (translator.load(kCatalogue + QLatin1Char('_') + kFallbackLocale, folder)) {
    return translator.filePath();
  }
  return {};
}

QString InstallQtTranslations(QCoreApplication& application) {
  const QString file =
      QtTranslationFile(QLocale::system(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (file.isEmpty()) return {};
  auto* translator = new QTranslator(&application);
  if (!translator->load(file)) {
    delete translator;
    return {};
  }
  QCoreApplication::installTranslator(translator);
  return file;
}

}  // namespace vodeza
