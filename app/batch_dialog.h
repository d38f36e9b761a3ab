// 執行 > 批次分析: the data files of many classes that took one test analysed
// into one folder, exactly as the command line's batch does (`Batch`), with a
// progress bar across the classes; at the end the school's page opens in the
// system's browser, and a message box tells, in Chinese, which classes were
// left out of the school and why, or why nothing was written. The window only
// chooses, shows and opens: the run and every file are outputs/, and what it
// tells comes from the batch's error values.
#pragma once

#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "outputs/batch.h"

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
  BatchResult Result;
  std::optional<std::filesystem::path> SchoolPage;  // when it was written
};

// Runs the batch with a modal progress dialog over `parent` while the event
// loop goes on. `open_page` is given the school's page when it was written
// (the system's browser by default).
ClassBatchOutcome RunClassBatch(QWidget* parent, const ClassBatchChoice& choice,
                                const std::function<void(const QUrl&)>& open_page = {});

// What the message box at the end of a batch says: why nothing was analysed
// or the school's files were not written, and one line for each class left
// out of the school (its name, its data file's name and the reason), all in
// Chinese. Empty when every class is in the school: nothing is shown.
QString ClassBatchReport(const BatchResult& result);

// The whole command: choose, run, open the page, and show ClassBatchReport.
void ClassBatchCommand(QWidget* parent);

}  // namespace vodeza
