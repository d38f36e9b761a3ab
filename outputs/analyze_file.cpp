#include "outputs/analyze_file.h"

#include <cerrno>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/system_reasons.h"
#include "base/text.h"
#include "engine/engine.h"
#include "export/result_json.h"
#include "export/result_workbook.h"
#include "html/html_report.h"
#include "html/student_sheets.h"

namespace vodeza {
namespace {

int WriteReport(const AnalyzeOptions& options, const Lines& report, std::ostream& errors) {
  if (!options.ReportFile) {
    std::string text;
    for (const auto& line : report) {
      text += ToUtf8(line);
      text += '\n';
    }
    try {
      WriteStandardOutput(text);
    } catch (const std::system_error& e) {
      if (e.code().value() == EPIPE) EndAfterBrokenPipe();
      errors << "vodeza-cli: cannot write the report: " << e.what() << '\n';
      return kExitUsage;
    }
    return kExitOk;
  }
  std::string bytes;
  if (options.Encoding == "utf-8") {
    Lines lines;
    lines.reserve(report.size());
    for (const auto& line : report) lines.push_back(ToUtf8(line));
    bytes = JoinCrLf(lines);
  } else {
    bytes = JoinCrLf(report);
  }
  try {
    WriteOutputFile(*options.ReportFile, bytes);
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot write the report: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

// The JSON document and the CSV tables, when asked for; every outcome has
// them, a failed or stopped run with what it computed.
int WriteExports(const AnalyzeOptions& options, const RunResult& result, std::ostream& errors) {
  if (!options.JsonFile && !options.CsvFolder && !options.XlsxFile) return kExitOk;
  const ResultExports exports(result);
  try {
    if (options.JsonFile) WriteOutputFile(*options.JsonFile, exports.JsonText());
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot write the JSON document: " << e.what() << '\n';
    return kExitUsage;
  }
  try {
    if (options.CsvFolder) {
      MakeFolder(*options.CsvFolder);
      exports.WriteCsv(*options.CsvFolder);
    }
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot write the CSV tables: " << e.what() << '\n';
    return kExitUsage;
  }
  try {
    if (options.XlsxFile) WriteOutputFile(*options.XlsxFile, ResultWorkbook(result));
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot write the workbook: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

// The HTML report and the students' sheets, when asked for; like the
// exports, every outcome has them, the page of a stopped or failed run saying
// so above what it reached.
int WriteHtml(const AnalyzeOptions& options, const RunResult& result,
              const std::string& date_time_text, std::ostream& errors) {
  try {
    if (options.HtmlFile) WriteOutputFile(*options.HtmlFile, HtmlReport(result, date_time_text));
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot write the HTML report: " << e.what() << '\n';
    return kExitUsage;
  }
  try {
    if (options.StudentsFile) {
      WriteOutputFile(*options.StudentsFile,
                      StudentSheets(result, date_time_text, {.Rank = options.Rank}));
    }
  } catch (const std::system_error& e) {
    errors << "vodeza-cli: cannot write the students' sheets: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

// The data file's bytes, or the system's reason they cannot be read.
std::optional<std::string> ReadData(const AnalyzeOptions& options, Bytes& bytes) {
  try {
    bytes = MapFileBytes(options.DataFile);
  } catch (const std::system_error& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return std::generic_category().message(ENOMEM);
  }
  return std::nullopt;
}

// The graph data file of a completed run, when asked for and offered. A file
// that cannot be written turns the run into a failed one, as in the window.
void SaveGraphData(const AnalyzeOptions& options, const Lines& graph_data, RunResult& result,
                   std::ostream& errors) {
  if (!options.GraphDataFile) return;
  if (!OffersGraphData(*result.Context)) {
    if (options.Quiet) return;
    errors << "vodeza-cli: no graph data file written: the two-way table is saved only for "
              "tests of at most 50 items and 50 examinees\n";
    return;
  }
  try {
    WriteOutputFile(*options.GraphDataFile, JoinCrLf(graph_data));
    result.GraphDataFile = *options.GraphDataFile;
  } catch (const std::system_error& e) {
    result.Outcome = RunOutcome::kFailed;
    result.Detail = IsValidUtf8(e.what()) ? e.what() : ToUtf8(e.what());
    result.Error = RunError(e.what(), ErrorKind::kFile);
  }
}

// What standard error says about how a run ended: lines, each with its line
// break.
std::string EndingMessage(const RunResult& result) {
  const std::string error =
      result.Error ? result.Error->EnglishMessage() : std::string(result.Detail);
  switch (result.Outcome) {
    case RunOutcome::kCompleted:
    case RunOutcome::kCancelled:
      break;
    case RunOutcome::kFailed:
      return RunErrorMessage() + "\n" + (error.empty() ? "" : "vodeza-cli: " + error + "\n");
    case RunOutcome::kStoppedAtLimit:
      return result.Error ? result.Error->ChineseMessage() + "\n" : "";
    case RunOutcome::kUnreadable:
      return "vodeza-cli: cannot read the data file: " + result.Detail + "\n";
  }
  return "";
}

}  // namespace

AnalyzeRun AnalyzeFile(const AnalyzeOptions& options, const std::string& date_time_text,
                       std::ostream& errors) {
  AnalyzeRun run;
  RunRequest request;
  request.FileName =
      options.ShownName ? Big5(*options.ShownName) : ReportFileName(options.DataFile);
  request.DateTimeText = date_time_text;
  request.Encoding = options.DataEncoding;
  request.RaschModel =
      options.JsonFile || options.CsvFolder || options.HtmlFile || options.XlsxFile;
  request.UnexpectedAnswers =
      options.JsonFile || options.CsvFolder || options.StudentsFile || options.XlsxFile;
  request.TestBlueprint = options.TestBlueprint;
  request.Mastery = options.Mastery;
  RunOutput output;
  if (auto reason = ReadData(options, request.DataBytes)) {
    output.Result.Outcome = RunOutcome::kUnreadable;
    output.Result.Detail = std::move(*reason);
  } else {
    output = AnalyseData(std::move(request));
  }
  RunResult& result = output.Result;
  if (const std::string notice = EncodingNotice(result.Encoding); !notice.empty()) {
    errors << "vodeza-cli: " << notice << '\n';
  }

  // A blueprint that does not fit the data file is a mistake in what the run
  // was given, as a wrong option is: nothing is written.
  if (result.Error && result.Error->Kind() == ErrorKind::kBlueprint) {
    errors << "vodeza-cli: the blueprint does not fit the data file: "
           << result.Error->EnglishMessage() << '\n';
    run.Status = kExitUsage;
    run.Result = std::move(result);
    return run;
  }

  // The error and limit messages the window shows in message boxes go to
  // standard error. Its completion message, which waits for a key, has no
  // place here: a complete run is silent, as its exit status says enough.
  if (result.Outcome == RunOutcome::kCompleted) {
    SaveGraphData(options, output.GraphData, result, errors);
  }
  errors << EndingMessage(result);
  run.Status = ExitStatusOf(result.Outcome);
  if (result.Outcome == RunOutcome::kUnreadable) {
    WriteExports(options, result, errors);  // the document still says why
    WriteHtml(options, result, date_time_text, errors);
  } else if (const int status = WriteReport(options, output.Report, errors); status != kExitOk) {
    run.Status = status;
  } else if (const int status = WriteExports(options, result, errors); status != kExitOk) {
    run.Status = status;
  } else if (const int status = WriteHtml(options, result, date_time_text, errors);
             status != kExitOk) {
    run.Status = status;
  }
  run.Result = std::move(result);
  return run;
}

std::shared_ptr<const Blueprint> ReadBlueprintFile(const std::filesystem::path& file) {
  std::string bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const std::system_error& e) {
    const std::u8string name = file.u8string();
    throw RunError(e.what(), ErrorKind::kFile, {},
                   "細目表 " + std::string(name.begin(), name.end()) + " 無法讀取：" +
                       ChineseSystemReason(e.code()));
  }
  return std::make_shared<const Blueprint>(ReadBlueprint(bytes, InputEncoding::kAuto));
}

}  // namespace vodeza
