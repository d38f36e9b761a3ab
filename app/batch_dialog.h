// 執行 > 批次分析: the data files of many classes that took one test analysed
// into one folder, exactly as `vodeza-cli batch` does (`Batch`), with a
// progress bar across the classes; at the end the school's page opens in the
// system's browser. The window only chooses, shows and opens: the run and
// every file are outputs/, as the command line's are.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vodeza {

struct ClassBatchChoice {
  std::vector<std::filesystem::path> DataFiles;
  std::filesystem::path OutputFolder;
};

// The classes' data files and the output folder, from the platform's file
// dialogs; nothing when either is cancelled.
std::optional<ClassBatchChoice> ChooseClassBatch(QWidget* parent);

struct ClassBatchOutcome {
  int Status = 0;    // as vodeza-cli batch exits
  QString Messages;  // what the command line writes on standard error
  // One line for each class left out of the school: its name, its data
  // file's name and the reason, in Chinese.
  QStringList LeftOut;
  std::optional<std::filesystem::path> SchoolPage;  // when it was written
};

// Runs the batch with a modal progress dialog over `parent` while the event
// loop goes on. `open_page` is given the school's page when it was written
// (the system's browser by default).
ClassBatchOutcome RunClassBatch(QWidget* parent, const ClassBatchChoice& choice,
                                const std::function<void(const QUrl&)>& open_page = {});

// The whole command: choose, run, open the page, and say in a message box
// which classes were left out or why nothing was written.
void ClassBatchCommand(QWidget* parent);

}  // namespace vodeza
