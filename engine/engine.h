// The analysis engine: from the data file's bytes to the report, the graph
// data lines and the run's records.
//
// `AnalyseData` runs every step in the report's order and returns what the
// run produced; it shows nothing and touches no file. An observer sees each
// stage it passes with the records and the report so far. What a run ends in
// is its outcome: complete, stopped at a limit (with the limit's message),
// failed (the partial report stands, the error says what and where) or
// unreadable (the bytes are no text of the chosen encoding).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/numeric.h"
#include "input/blueprint.h"
#include "input/input_encoding.h"
#include "input/records.h"
#include "input/run_result.h"

namespace vodeza {

// What one run is asked to analyse.
struct RunRequest {
  Bytes DataBytes;       // the data file as read
  std::string FileName;  // as the report's first line shows it (code page 950)
  InputEncoding Encoding = InputEncoding::kAuto;
  std::string DateTimeText;  // as the report's second line shows it (UTF-8)
  // Whether to fit the Rasch model: the text report and the graph data file
  // do not show it, so a face that writes only those may leave it out.
  bool RaschModel = true;
  // Whether to list each student's answers that depart from the S-P pattern:
  // only the JSON document, the CSV tables and the students' sheets show
  // them.
  bool UnexpectedAnswers = true;
  // The test's blueprint, for mastery by learning objective; none leaves
  // the run as it is without one. An item of it past the data file's items
  // fails the run with its kBlueprint error before anything is analysed.
  std::shared_ptr<const Blueprint> TestBlueprint;
  double Mastery = kDefaultMastery;  // percent
};

// Sees the run as it goes.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // After each stage: the records and the report so far. A progress bar
  // shows `ProgressOf(stage)`.
  virtual void OnStage(Stage /*stage*/, const RunContext& /*run*/, const Lines& /*report*/) {}
};

// The run's result, the report (complete or partial) and the graph data
// lines, in code page 950.
struct RunOutput {
  RunResult Result;
  Lines Report;
  Lines GraphData;
};

RunOutput AnalyseData(RunRequest request, RunObserver* observer = nullptr);

// Adds to the result of a run made with `RaschModel` or `UnexpectedAnswers`
// off what it left out, as the run would have made it from the same records:
// the result then holds a copy of its records with them. Nothing for a run
// that stopped before its caution indices, or that has them already.
void CompleteFigures(RunResult& result);

// The report's header (file name, date and the banner), as an unreadable
// file leaves it.
Lines ReportHeader(const std::string& file_name, const std::string& date_time_text);

// A data file's name as the report shows it: its absolute path, in code page
// 950 when it is UTF-8.
std::string ReportFileName(const std::filesystem::path& path);

// The current local date and time as the report header writes it.
std::string LocalDateTimeText();

// Date and time as the report header writes them: yyyy/M/d H:mm:ss, the time
// left out at exactly midnight.
std::string FormatDateTime(int year, int month, int day, int hour, int minute, int second);

// The 25 banner lines, 56 bytes each.
Lines BannerLines();

// The four-line text of the run's error message.
std::string RunErrorMessage();

// The text of the error box of a failed run: the four lines of the run's
// error message, a blank line, then "原因:" and the error's Chinese text.
std::string RunFailureText(const RunError& error);

// The text of the error box of a data file that cannot be read: the system's
// reason as it gave it, or, for text with no code page 950 form, the error's
// Chinese text with its line and character.
std::string UnreadableFileText(const RunError& error);

// The message that ends a completed run that makes no offer.
inline constexpr const char* kCompletionMessage = "計算完畢，請按鍵後離開";
// The question of the offer (caption "Dialog").
inline constexpr const char* kSaveQuestion = "是否要儲存學生與試題雙向表";

}  // namespace vodeza
