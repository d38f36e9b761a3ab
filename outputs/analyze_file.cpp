#include "outputs/analyze_file.h"

#include <cerrno>
#include <iterator>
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

namespace fs = std::filesystem;

std::string Utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Does `write`, which checks or writes the output `what` (as standard error
// names it) at `path`; the file error it raises, with its texts in both
// languages; the Chinese one names `path` unless it is empty.
template <typename Write>
std::optional<RunError> Attempt(const char* what, const fs::path& path, Write&& write) {
  try {
    write();
  } catch (const std::system_error& e) {
    return RunError(std::string("cannot write ") + what + ": " + e.what(), ErrorKind::kFile, {},
                    "無法寫入分析結果檔" + (path.empty() ? "" : " " + Utf8Name(path)) + "（" +
                        ChineseSystemReason(e.code()) + "）");
  }
  return std::nullopt;
}

// The files the options name, each with what standard error calls it, in
// the order they are written; the CSV folder apart.
std::vector<std::pair<const char*, fs::path>> OutputFilesOf(const AnalyzeOptions& options) {
  std::vector<std::pair<const char*, fs::path>> files;
  if (options.ReportFile) files.emplace_back("the report", *options.ReportFile);
  if (options.GraphDataFile) files.emplace_back("the graph data file", *options.GraphDataFile);
  if (options.JsonFile) files.emplace_back("the JSON document", *options.JsonFile);
  if (options.XlsxFile) files.emplace_back("the workbook", *options.XlsxFile);
  if (options.HtmlFile) files.emplace_back("the HTML report", *options.HtmlFile);
  if (options.StudentsFile) files.emplace_back("the students' sheets", *options.StudentsFile);
  return files;
}

// Every output the options name checked before the data file is read: the
// error of the first that cannot be written.
std::optional<RunError> CheckOutputs(const AnalyzeOptions& options) {
  for (const auto& output : OutputFilesOf(options)) {
    const fs::path& path = output.second;  // a name of its own: lambdas take no bindings
    if (auto error = Attempt(output.first, path, [&] { CheckOutputFile(path); })) return error;
  }
  if (!options.CsvFolder) return std::nullopt;
  std::vector<fs::path> tables(std::begin(kCsvTables), std::end(kCsvTables));
  if (options.TestBlueprint) {
    tables.insert(tables.end(), std::begin(kObjectiveCsvTables), std::end(kObjectiveCsvTables));
  }
  return Attempt("the CSV tables", *options.CsvFolder,
                 [&] { CheckOutputFolder(*options.CsvFolder, tables); });
}

// The report on standard output, when no report file is named: written
// before the files, so that a reader that stops early (`| head`) ends the
// program before a temporary file is made.
std::optional<RunError> WriteStandardReport(const AnalyzeOptions& options, const Lines& report) {
  if (options.ReportFile) return std::nullopt;
  std::string text;
  for (const auto& line : report) {
    text += ToUtf8(line);
    text += '\n';
  }
  return Attempt("the report", "standard output", [&] {
    try {
      WriteStandardOutput(text);
    } catch (const std::system_error& e) {
      if (e.code().value() == EPIPE) EndAfterBrokenPipe();
      throw;
    }
  });
}

// The report file's bytes: CR LF, code page 950 or UTF-8.
std::string ReportBytes(const AnalyzeOptions& options, const Lines& report) {
  if (options.Encoding != "utf-8") return JoinCrLf(report);
  Lines lines;
  lines.reserve(report.size());
  for (const auto& line : report) lines.push_back(ToUtf8(line));
  return JoinCrLf(lines);
}

// Every file of the run, all or none: each goes to a temporary file as it
// is made, and they are put in their places together once all are made.
// Every outcome has them, a failed or stopped run with what it computed (the
// HTML report says so above what it reached); the graph data file only when
// a completed run offers it.
std::optional<RunError> WriteFiles(const AnalyzeOptions& options, const RunOutput& output,
                                   const std::string& date_time_text, std::ostream& errors) {
  const RunResult& result = output.Result;
  OutputFiles files;
  auto add = [&](const char* what, const std::optional<fs::path>& path, auto&& bytes) {
    return path ? Attempt(what, *path, [&] { files.Add(*path, bytes()); }) : std::nullopt;
  };
  const bool graph_data = options.GraphDataFile && result.Outcome == RunOutcome::kCompleted &&
                          OffersGraphData(*result.Context);
  if (options.GraphDataFile && result.Outcome == RunOutcome::kCompleted && !graph_data &&
      !options.Quiet) {
    errors << "vodeza-cli: no graph data file written: the two-way table is saved only for "
              "tests of at most 50 items and 50 examinees\n";
  }
  const ResultExports exports(result);
  if (auto error = add("the report", options.ReportFile,
                       [&] { return ReportBytes(options, output.Report); })) {
    return error;
  }
  if (auto error = add("the graph data file", graph_data ? options.GraphDataFile : std::nullopt,
                       [&] { return JoinCrLf(output.GraphData); })) {
    return error;
  }
  if (auto error = add("the JSON document", options.JsonFile, [&] { return exports.JsonText(); })) {
    return error;
  }
  if (options.CsvFolder) {
    if (auto error = Attempt("the CSV tables", *options.CsvFolder, [&] {
          files.MakeFolder(*options.CsvFolder);
          exports.WriteCsv(files, *options.CsvFolder);
        })) {
      return error;
    }
  }
  if (auto error = add("the workbook", options.XlsxFile, [&] { return ResultWorkbook(result); })) {
    return error;
  }
  if (auto error = add("the HTML report", options.HtmlFile,
                       [&] { return HtmlReport(result, date_time_text); })) {
    return error;
  }
  if (auto error = add("the students' sheets", options.StudentsFile, [&] {
        return StudentSheets(result, date_time_text, {.Rank = options.Rank});
      })) {
    return error;
  }
  return Attempt("the run's files", {}, [&] { files.Commit(); });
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
  // An output that cannot be written is a mistake in what the run was given,
  // as a wrong option is: found before the data file is read, nothing written.
  if (auto error = CheckOutputs(options)) {
    errors << "vodeza-cli: " << error->EnglishMessage() << '\n';
    run.Status = kExitUsage;
    run.WriteError = std::move(error);
    return run;
  }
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
  errors << EndingMessage(result);
  run.Status = ExitStatusOf(result.Outcome);
  // A data file that cannot be read (a name mistyped), or not in its
  // encoding, writes nothing: the files of an earlier run stay as they were,
  // and standard error has said why.
  if (result.Outcome == RunOutcome::kUnreadable) {
    run.Result = std::move(result);
    return run;
  }
  auto error = WriteStandardReport(options, output.Report);
  if (!error) error = WriteFiles(options, output, date_time_text, errors);
  if (error) {
    errors << "vodeza-cli: " << error->EnglishMessage() << '\n';
    run.Status = kExitUsage;
    run.WriteError = std::move(error);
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
