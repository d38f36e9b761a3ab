#include "app/batch_dialog.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <sstream>
#include <thread>

#include "app/dialogs.h"
#include "outputs/batch.h"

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
  std::ostringstream messages;
  options.Messages = &messages;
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
  // Called on the batch's thread, which this one joins before reading them.
  options.OnClassLeftOut = [&outcome](const ClassLeftOut& left_out) {
    outcome.LeftOut << QStringLiteral("%1（%2）：%3")
                           .arg(QString::fromStdString(left_out.Name),
                                ToQString(left_out.DataFile.filename()),
                                QString::fromStdString(left_out.Reason));
  };
  QEventLoop loop;
  std::thread worker([&] {
    outcome.Status = Batch(options);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  progress.setValue(total);
  outcome.Messages = QString::fromStdString(messages.str());

  if (outcome.Status != kExitUsage) {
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

void ClassBatchCommand(QWidget* parent) {
  const auto choice = ChooseClassBatch(parent);
  if (!choice) return;
  const ClassBatchOutcome outcome = RunClassBatch(parent, *choice);
  if (outcome.Status == kExitOk) return;
  // Usage faults (two classes of one name, a folder that cannot be made) are
  // told as the command line tells them; a class left out by its own reason.
  const QString text =
      outcome.Status == kExitUsage || outcome.LeftOut.isEmpty()
          ? (outcome.Status == kExitUsage ? QStringLiteral("批次分析未執行\n")
                                          : QStringLiteral("部分班級未列入全校統計\n")) +
                outcome.Messages
          : QStringLiteral("部分班級未列入全校統計：\n") + outcome.LeftOut.join(u'\n');
  QMessageBox::warning(parent, QStringLiteral("批次分析"), text);
}

}  // namespace vodeza
