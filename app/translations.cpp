/*
 * Finds and installs Qt's base translation for the system locale, falling back to Traditional
 * Chinese. When that fallback file is the one installed, a built-in translator is layered over it
 * for the few texts it lacks. PreferTaiwanWithoutLanguage must set LC_ALL before the application
 * exists, so that QLocale::system() already sees Taiwan's locale when the environment chose no
 * language.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

namespace vodeza {
namespace {

const QString kCatalogue = QStringLiteral("qtbase");
const QString kFallbackLocale = QStringLiteral("zh_TW");
constexpr const char* kTaiwanLocale = "zh_TW.UTF-8";

// Texts of Qt's file dialogs missing from its Traditional Chinese.
struct QtText {
  const char* Context;
  const char* Source;
  const char* Chinese;
};
constexpr QtText kMissingTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "資料夾"},
    {"QAbstractFileIconProvider", "File", "檔案"},
    {"QAbstractFileIconProvider", "Drive", "磁碟機"},
    {"QAbstractFileIconProvider", "%1 File", "%1 檔案"},
    {"QLocale", "%n byte(s)", "%n 位元組"},
    {"QFileDialog", "Cancel", "取消"},
};

// Answers only the context and source pairs in kMissingTexts. An empty QString lets Qt go on to
// the translators installed before this one. The plural count is ignored, so "%n byte(s)" has a
// single form.
class QtTextsInChinese : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                    int /*n*/) const override {
    if (context == nullptr || source == nullptr) return {};
    for (const QtText& text : kMissingTexts) {
      if (std::strcmp(text.Context, context) == 0 && std::strcmp(text.Source, source) == 0) {
        return QString::fromUtf8(text.Chinese);
      }
    }
    return {};
  }
  // A plain QTranslator with nothing loaded reports itself empty; this one has its texts built in.
  bool isEmpty() const override { return false; }
};

}  // namespace

QString QtTranslationFile(const QLocale& locale, const QString& folder) {
  QTranslator translator;
  // The C locale would find the untranslated English texts only.
  if (locale.language() != QLocale::C &&
      translator.load(locale, kCatalogue, QStringLiteral("_"), folder)) {
    return translator.filePath();
  }
  // The fallback is looked up by its exact name in `folder`, whatever `locale` was, including the
  // C locale.
  if (translator.load(kCatalogue + QLatin1Char('_') + kFallbackLocale, folder)) {
    return translator.filePath();
  }
  return {};
}

QString InstallQtTranslations(QCoreApplication& application) {
  const QString file =
      QtTranslationFile(QLocale::system(), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (file.isEmpty()) return {};
  // Parented to the application, it lives as long as the application does; a file that fails to
  // load is deleted at once.
  auto* translator = new QTranslator(&application);
  if (!translator->load(file)) {
    delete translator;
    return {};
  }
  QCoreApplication::installTranslator(translator);
  // Installed last, it is asked first.
  if (QFileInfo(file).completeBaseName() == kCatalogue + QLatin1Char('_') + kFallbackLocale) {
    QCoreApplication::installTranslator(NewQtTextsInChinese(&application));
  }
  return file;
}

QTranslator* NewQtTextsInChinese(QObject* parent) { return new QtTextsInChinese(parent); }

bool ChoosesNoLanguage(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.");
}

void PreferTaiwanWithoutLanguage() {
  // The first non-empty variable decides. A real language returns without changing anything, while
  // a C-like value stops the search and LC_ALL is overridden. For example, LC_MESSAGES=C with
  // LANG=de_DE still gets Taiwan's locale, and all three unset does too.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty()) continue;
    if (!ChoosesNoLanguage(std::string_view(value.constData(), value.size()))) return;
    break;
  }
  qputenv("LC_ALL", kTaiwanLocale);
}

}  // namespace vodeza
