// One data file analysed into its files, as `vodeza-cli analyze` writes them:
// the report, the graph data file, the JSON document, the CSV tables, the
// workbook, the HTML report and the students' sheets, where the options name
// them.
//
// The command line and the window's batch of classes both run it, so it sits
// below both faces. What standard error would show goes to a stream the
// caller gives; the status is the exit status `analyze` ends with.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "input/blueprint.h"
#include "input/input_encoding.h"
#include "input/run_result.h"

namespace vodeza {

struct AnalyzeOptions {
  std::filesystem::path DataFile;
  // The name the report's first line gives the data file (UTF-8); none: its
  // absolute path.
  std::optional<std::string> ShownName;
  std::optional<std::filesystem::path> ReportFile;
  std::optional<std::filesystem::path> GraphDataFile;
  std::string Encoding = "big5";  // of the report file
  InputEncoding DataEncoding = InputEncoding::kAuto;
  std::optional<std::filesystem::path> JsonFile;      // every figure as one JSON document
  std::optional<std::filesystem::path> CsvFolder;     // students.csv and items.csv
  std::optional<std::filesystem::path> HtmlFile;      // the HTML report with plots
  std::optional<std::filesystem::path> XlsxFile;      // every figure as an Excel workbook
  std::optional<std::filesystem::path> StudentsFile;  // one printed sheet per student
  bool Rank = false;  // the students' sheets show each student's rank
  // The test's blueprint: mastery by learning objective in the JSON
  // document, the CSV tables and the HTML report. One that does not fit the
  // data file's items leaves every file unwritten.
  std::shared_ptr<const Blueprint> TestBlueprint;
  double Mastery = kDefaultMastery;  // percent
  // Leaves out the messages of a complete run that says no more than that it
  // is complete: the completion message, and that no graph data file was
  // written because the run made no offer (for a batch of classes).
  bool Quiet = false;
};

// One analysis run as `analyze` does it: every output checked, the data
// file read and analysed, the report, the graph data file and the exports
// written where the options say, all or none, and what standard error would
// show written to `errors`. An output that cannot be written, a data file
// that cannot be read and a blueprint that does not fit the data file write
// nothing. Its status is the exit status of `analyze`; the result is the
// run's.
struct AnalyzeRun {
  int Status = kExitOk;
  RunResult Result;
  // The output that could not be written, when one could not: nothing was.
  std::optional<RunError> WriteError;
};
AnalyzeRun AnalyzeFile(const AnalyzeOptions& options, const std::string& date_time_text,
                       std::ostream& errors);

// The blueprint in `file`: a CSV or TSV table, or an Excel workbook's first
// sheet. Raises a RunError of kind kFile (its Chinese text the system's
// reason) when the file cannot be read, kBlueprint for a fault of its table.
std::shared_ptr<const Blueprint> ReadBlueprintFile(const std::filesystem::path& file);

}  // namespace vodeza
