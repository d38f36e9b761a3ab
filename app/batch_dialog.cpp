#include "app/batch_dialog.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QUrl>
#include <thread>

#include "app/dialogs.h"
#include "app/file_dialogs.h"
#include "app/message_boxes.h"

namespace vodeza {
namespace {

constexpr const char* kSchoolPage = "school.html";

// Opens `file` (a page or a folder) with the desktop, or says where it is.
void OpenOrTell(QWidget* parent, const std::filesystem::path& file, const QString& cannot) {
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(file)))) {
    ShowWarningBox(parent, cannot + QStringLiteral("\n") + ToQString(file));
  }
}

}  // namespace

std::optional<ClassBatchChoice> ChooseClassBatch(QWidget* parent) {
  const auto files = ChooseFilesToOpen(parent, QStringLiteral("選擇各班的分析資料檔"),
                                       QStringLiteral("分析資料檔 (*.txt *.dat);;所有檔案 (*)"));
  if (files.empty()) return std::nullopt;
  const auto folder = ChooseFolder(parent, QStringLiteral("選擇存放結果的資料夾"));
  if (!folder) return std::nullopt;
  return ClassBatchChoice{files, *folder};
}

BatchResult RunClassBatch(QWidget* parent, const ClassBatchChoice& choice) {
  const int total = static_cast<int>(choice.DataFiles.size());
  QProgressDialog progress(QStringLiteral("批次分析：第 0 班，共 %1 班").arg(total), QString(), 0,
                           total, parent);
  progress.setWindowTitle(QStringLiteral("批次分析"));
  progress.setCancelButton(nullptr);  // a class once started writes all its files
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.setValue(0);

  BatchOptions options;
  options.DataFiles = choice.DataFiles;
  options.OutputFolder = choice.OutputFolder;
  // The classes run on other threads; the bar moves on this one.
  QPointer<QProgressDialog> bar(&progress);
  options.OnClassDone = [bar, total](size_t done, size_t) {
    QMetaObject::invokeMethod(
        bar,
        [bar, done, total] {
          if (!bar) return;
          bar->setLabelText(QStringLiteral("批次分析：第 %1 班，共 %2 班").arg(done).arg(total));
          bar->setValue(static_cast<int>(done));
        },
        Qt::QueuedConnection);
  };

  BatchResult result;
  QEventLoop loop;
  // This thread reads the result only after joining the batch's.
  std::thread worker([&] {
    result = Batch(options);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  progress.setValue(total);
  return result;
}

bool WroteSchoolPage(const BatchResult& result) { return !result.Failure; }

QString ClassBatchReport(const BatchResult& result, const std::filesystem::path& folder) {
  // Refused before any class ran: nothing was written.
  if (result.Failure && result.Classes.empty()) {
    return QStringLiteral("批次分析未執行\n") +
           QString::fromStdString(result.Failure->ChineseMessage());
  }
  QStringList left_out;
  for (const ClassRun& c : result.Classes) {
    if (c.InSchool) continue;
    left_out << QStringLiteral("%1（%2）：%3")
                    .arg(QString::fromStdString(c.Name), ToQString(c.DataFile.filename()),
                         c.Error ? QString::fromStdString(c.Error->ChineseMessage())
                                 : QStringLiteral("分析未完成"));
  }
  const auto classes = static_cast<qsizetype>(result.Classes.size());
  QString summary = left_out.isEmpty()
                        ? QStringLiteral("批次分析完成：共 %1 班，都列入全校統計。").arg(classes)
                        : QStringLiteral("批次分析完成：共 %1 班，%2 班列入全校統計，%3 班未列入。")
                              .arg(classes)
                              .arg(classes - left_out.size())
                              .arg(left_out.size());
  QStringList paragraphs = {summary + QStringLiteral("\n結果存放在 ") + ToQString(folder)};
  // With no class in the school, its failure says all: no class's files are
  // claimed to be written (a file that cannot be read has none).
  const bool none_in = left_out.size() == classes;
  if (result.Failure) {
    paragraphs << (none_in ? QString()
                           : QStringLiteral("各班的結果已寫出，但全校的統計沒有寫出：\n")) +
                      QString::fromStdString(result.Failure->ChineseMessage());
  }
  if (!left_out.isEmpty()) {
    paragraphs << (none_in ? QStringLiteral("各班未列入的原因：\n")
                           : QStringLiteral("部分班級未列入全校統計：\n")) +
                      left_out.join(u'\n');
  }
  return paragraphs.join(QStringLiteral("\n\n"));
}

std::optional<std::filesystem::path> ClassBatchCommand(QWidget* parent) {
  const auto choice = ChooseClassBatch(parent);
  if (!choice) return std::nullopt;
  return RunAndTellClassBatch(parent, *choice);
}

std::optional<std::filesystem::path> RunAndTellClassBatch(QWidget* parent,
                                                          const ClassBatchChoice& choice) {
  const BatchResult result = RunClassBatch(parent, choice);
  const QString report = ClassBatchReport(result, choice.OutputFolder);
  if (result.Failure && result.Classes.empty()) {
    ShowWarningBox(parent, report);
    return std::nullopt;
  }
  const bool all_in = result.ExitStatus == kExitOk;
  QStringList offers;
  if (WroteSchoolPage(result)) offers << QStringLiteral("開啟全校網頁(&W)");
  offers << QStringLiteral("開啟資料夾(&O)");
  const auto chosen = AskChoiceBox(parent, all_in ? QMessageBox::Information : QMessageBox::Warning,
                                   report, offers);
  if (chosen && offers[*chosen] == QStringLiteral("開啟全校網頁(&W)")) {
    OpenOrTell(parent, choice.OutputFolder / kSchoolPage,
               QStringLiteral("無法開啟瀏覽器，請自行開啟全校網頁："));
  } else if (chosen) {
    OpenOrTell(parent, choice.OutputFolder, QStringLiteral("無法開啟資料夾，請自行開啟："));
  }
  return choice.OutputFolder;
}

}  // namespace vodeza
