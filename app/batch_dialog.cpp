#include "app/batch_dialog.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <thread>

#include "app/dialogs.h"

namespace vodeza {

std::optional<ClassBatchChoice> ChooseClassBatch(QWidget* parent) {
  const QStringList files =
      QFileDialog::getOpenFileNames(parent, QStringLiteral("選擇各班的分析資料檔"), QString(),
                                    QStringLiteral("分析資料檔 (*.txt);;所有檔案 (*)"));
  if (files.isEmpty()) return std::nullopt;
  const QString folder =
      QFileDialog::getExistingDirectory(parent, QStringLiteral("選擇存放結果的資料夾"));
  if (folder.isEmpty()) return std::nullopt;
  ClassBatchChoice choice;
  for (const QString& file : files) choice.DataFiles.push_back(ToPath(file));
  choice.OutputFolder = ToPath(folder);
  return choice;
}

ClassBatchOutcome RunClassBatch(QWidget* parent, const ClassBatchChoice& choice,
                                const std::function<void(const QUrl&)>& open_page) {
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

  ClassBatchOutcome outcome;
  QEventLoop loop;
  // This thread reads the result only after joining the batch's.
  std::thread worker([&] {
    outcome.Result = Batch(options);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  progress.setValue(total);

  if (!outcome.Result.Failure) {
    outcome.SchoolPage = choice.OutputFolder / "school.html";
    const QUrl page = QUrl::fromLocalFile(ToQString(*outcome.SchoolPage));
    if (open_page) {
      open_page(page);
    } else {
      QDesktopServices::openUrl(page);
    }
  }
  return outcome;
}

QString ClassBatchReport(const BatchResult& result) {
  QStringList paragraphs;
  if (result.Failure) {
    const QString failure = QString::fromStdString(result.Failure->ChineseMessage());
    // Refused before any class ran: nothing was written.
    paragraphs << (result.Classes.empty() ? QStringLiteral("批次分析未執行\n") + failure : failure);
  }
  QStringList left_out;
  for (const ClassRun& c : result.Classes) {
    if (c.InSchool) continue;
    left_out << QStringLiteral("%1（%2）：%3")
                    .arg(QString::fromStdString(c.Name), ToQString(c.DataFile.filename()),
                         c.Error ? QString::fromStdString(c.Error->ChineseMessage())
                                 : QStringLiteral("分析未完成"));
  }
  if (!left_out.isEmpty()) {
    paragraphs << QStringLiteral("部分班級未列入全校統計：\n") + left_out.join(u'\n');
  }
  return paragraphs.join(QStringLiteral("\n\n"));
}

void ClassBatchCommand(QWidget* parent) {
  const auto choice = ChooseClassBatch(parent);
  if (!choice) return;
  const QString report = ClassBatchReport(RunClassBatch(parent, *choice).Result);
  if (!report.isEmpty()) QMessageBox::warning(parent, QStringLiteral("批次分析"), report);
}

}  // namespace vodeza
