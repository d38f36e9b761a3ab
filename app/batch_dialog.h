// 執行 > 批次分析: the data files of many classes that took one test analysed
// into one folder, exactly as the command line's batch does (`Batch`), with a
// progress bar across the classes. At the end a message names the folder and
// tells, in Chinese, how many classes the school took and which were left out
// and why, or why nothing was written; it offers to open the school's page or
// the folder, and says so when neither can be opened. The window only
// chooses, shows and opens: the run and every file are outputs/, and what it
// tells comes from the batch's error values.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

#include "outputs/batch.h"

class QWidget;

namespace vodeza {

struct ClassBatchChoice {
  std::vector<std::filesystem::path> DataFiles;
  std::filesystem::path OutputFolder;
};

// The classes' data files and the output folder, from file dialogs that
// start in the folder last used; nothing when either is cancelled.
std::optional<ClassBatchChoice> ChooseClassBatch(QWidget* parent);

// Runs the batch with a modal progress dialog over `parent` while the event
// loop goes on.
BatchResult RunClassBatch(QWidget* parent, const ClassBatchChoice& choice);

// Whether the batch wrote the school's page (school.html).
bool WroteSchoolPage(const BatchResult& result);

// What the message at the end of a batch into `folder` says, in Chinese: why
// nothing was analysed; or how many classes there were and how many the
// school took, where the files are, why the school's files were not written,
// and one line for each class left out (its name, its data file's name and
// the reason).
QString ClassBatchReport(const BatchResult& result, const std::filesystem::path& folder);

// Runs the batch, tells how it ended and offers the school's page or the
// folder. The folder the batch wrote into; nothing when it was refused.
std::optional<std::filesystem::path> RunAndTellClassBatch(QWidget* parent,
                                                          const ClassBatchChoice& choice);

// The whole command: choose, run, tell and offer. The folder the batch wrote
// into; nothing when it was cancelled or refused.
std::optional<std::filesystem::path> ClassBatchCommand(QWidget* parent);

}  // namespace vodeza
