// What one analysis run ended in: its outcome, the error that ended it, how
// the data file was read and the records as the run left them.
//
// The engine returns it and every writer of a run's figures reads it, so it
// sits with the records, below both. Whether a completed run offers to save
// the two-way table is decided here once, for the faces and the writers.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/errors.h"
#include "input/input_encoding.h"
#include "input/records.h"

namespace vodeza {

enum class RunOutcome {
  kCancelled,       // no data file was chosen: the report is empty
  kUnreadable,      // the data file could not be read, or not as code page 950
  kStoppedAtLimit,  // too many examinees or items
  kFailed,          // the error path: the report is partial
  kCompleted,
};

struct RunResult {
  RunOutcome Outcome = RunOutcome::kCancelled;
  std::string Detail;  // what failed or why the file is unreadable (UTF-8)
  // The failure, the limit or the reason the file is unreadable, with its
  // kind and place; the limit's message is its Chinese text.
  std::optional<RunError> Error;
  // Where a face saved the graph data file, when it did.
  std::optional<std::filesystem::path> GraphDataFile;
  // The records as the run left them: they hold what the steps up to
  // `Progress` computed. Nothing when no data file was read. Its report and
  // graph data pointers are cleared.
  std::shared_ptr<const RunContext> Context;
  int Progress = 0;  // the last progress point the run passed
  // How the data file's bytes were read; faces tell the user when it matters
  // (EncodingNotice).
  EncodingChoice Encoding;
};

// The largest run that offers to save the two-way table.
inline constexpr int kMaxTwoWaySaveItems = 50;
inline constexpr int kMaxTwoWaySaveExaminees = 50;

// Whether a completed run offers to save the two-way table (at most 50 items
// and 50 examinees); larger runs end with the completion message.
inline bool OffersGraphData(const RunContext& run) {
  return run.K() <= kMaxTwoWaySaveItems && run.N() <= kMaxTwoWaySaveExaminees;
}

}  // namespace vodeza
