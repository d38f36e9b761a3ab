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
#include <string_view>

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

// The name of an outcome, as the JSON document, the command line and the
// page write it: "completed", "failed", "stopped_at_limit", "unreadable",
// "cancelled".
std::string_view OutcomeName(RunOutcome outcome);

// The exit statuses of vodeza-cli, and the status the page and the batch of
// classes give a run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLimit = 3;

// The exit status of a run that ended in `outcome`: 0 complete, 1 failed, 3
// stopped at a limit, 2 for a file that could not be read (or none chosen).
int ExitStatusOf(RunOutcome outcome);

// The steps of a run in the report's order. Each names what the records hold
// once the run has passed it (with everything of the stages before); a run
// that stops keeps the last stage it passed, and a writer asks whether a
// figure exists with `RunResult::HasReached`.
enum class Stage : uint8_t {
  kNone,              // nothing is known of the examinees
  kLoaded,            // IDs, responses, scores, the running totals, min and max
  kItemStatistics,    // mean, variances, SD, range; NumRight, ItemNo, P, Pq;
                      // the item-deleted reliabilities; mean number right and P;
                      // the criterion validity
  kScoreFrequencies,  // ScoreFreq
  kCriterion,         // ScoreCum; the items' CriterionR
  kStudentOrder,      // SpStudents, the students' SpPosition and Rank; moments and KR-20
  kMiddleGroup,       // every student in the middle group
  kHighGroup,         // the high group
  kGroups,            // the low group; every item's KeyDigit and OptionCounts
  kItemOrder,         // SpItems
  kItemRanks,         // the items' SpRank
  kCumulativeCounts,  // nothing new: the cumulative counts live apart from the items
  kSpArea,            // SpArea
  kDisparity,         // MeanP, ChartSize, DbValue, DisparityCoefficient
  kStudentCaution,    // the students' cautions, marks and classes; the items'
                      // RightScoreSum and every modified caution index; the
                      // students' unexpected answers; the laid-out S-P chart;
                      // the Rasch figures
  kTwoWayTable,       // the two-way table and the graph data lines
  kItemCaution,       // the items' cautions, marks and classes; the objectives of
                      // the blueprint, when the run was given one
  kSummary,           // the summary block
  kComplete,          // the item analysis: the report is whole
};

// Where a stage stands on the progress bar of a run: 0 to 100.
int ProgressOf(Stage stage);

struct RunResult {
  RunOutcome Outcome = RunOutcome::kCancelled;
  std::string Detail;  // what failed or why the file is unreadable (UTF-8)
  // The failure, the limit or the reason the file is unreadable, with its
  // kind and place; the limit's message is its Chinese text.
  std::optional<RunError> Error;
  // Where a face saved the graph data file, when it did.
  std::optional<std::filesystem::path> GraphDataFile;
  // The records as the run left them: they hold what the stages up to
  // `LastStage` computed. Nothing when no data file was read. Its report and
  // graph data pointers are cleared.
  std::shared_ptr<const RunContext> Context;
  Stage LastStage = Stage::kNone;  // the last stage the run passed
  // How the data file's bytes were read; faces tell the user when it matters
  // (EncodingNotice).
  EncodingChoice Encoding;

  // Whether the records hold the figures of `stage`.
  bool HasReached(Stage stage) const { return Context && LastStage >= stage; }
};

// The two-way table, and the graph data lines beside it, exist for at most
// this many items; the offer to save them needs at most this many examinees
// too.
inline constexpr int kMaxTwoWayItems = 50;
inline constexpr int kMaxTwoWaySaveExaminees = 50;

// Whether the run prints the two-way table and has its graph data lines.
inline bool HasTwoWayTable(const RunContext& run) { return run.K() <= kMaxTwoWayItems; }

// Whether a completed run offers to save the two-way table (at most 50 items
// and 50 examinees); larger runs end with the completion message.
inline bool OffersGraphData(const RunContext& run) {
  return HasTwoWayTable(run) && run.N() <= kMaxTwoWaySaveExaminees;
}

}  // namespace vodeza
