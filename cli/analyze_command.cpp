#include <cerrno>
#include <iostream>
#include <system_error>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "cli/commands.h"
#include "engine/run.h"
#include "export/result_json.h"

namespace vodeza::cli {
namespace {

// Answers the run's questions from the command line; messages go to
// standard error.
class CommandLineHost : public RunHost {
 public:
  explicit CommandLineHost(const AnalyzeOptions& options) : options_(options) {}

  std::optional<std::filesystem::path> ChooseDataFile() override { return options_.DataFile; }
  InputEncoding DataFileEncoding() override { return options_.DataEncoding; }
  void BeginRun() override {}
  void SetProgress(int) override {}
  void ShowMessage(std::string_view text) override { std::cerr << text << '\n'; }
  bool AskYesNo(std::string_view, std::string_view) override {
    offered_ = true;
    return options_.GraphDataFile.has_value();
  }
  std::optional<std::filesystem::path> ChooseGraphDataFile() override {
    return options_.GraphDataFile;
  }
  void ShowError(std::string_view text) override { std::cerr << text << '\n'; }
  void ShowSystemError(std::string_view reason) override {
    std::cerr << "vodeza-cli: cannot read the data file: " << reason << '\n';
  }
  void ShowEncodingNotice(std::string_view text) override {
    std::cerr << "vodeza-cli: " << text << '\n';
  }

  bool Offered() const { return offered_; }

 private:
  const AnalyzeOptions& options_;
  bool offered_ = false;
};

int WriteReport(const AnalyzeOptions& options, const Lines& report) {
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
      std::cerr << "vodeza-cli: cannot write the report: " << e.what() << '\n';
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
    std::cerr << "vodeza-cli: cannot write the report: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

// The JSON document and the CSV tables, when asked for; every outcome has
// them, a failed or stopped run with what it computed.
int WriteExports(const AnalyzeOptions& options, const RunResult& result) {
  if (!options.JsonFile && !options.CsvFolder) return kExitOk;
  const ResultJson document = ResultDocument(result);
  try {
    if (options.JsonFile) WriteOutputFile(*options.JsonFile, ResultJsonText(document));
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot write the JSON document: " << e.what() << '\n';
    return kExitUsage;
  }
  try {
    if (options.CsvFolder) {
      std::filesystem::create_directories(*options.CsvFolder);
      WriteResultCsv(document, *options.CsvFolder);
    }
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot write the CSV tables: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

// The files `--csv DIR` writes into DIR (see WriteResultCsv).
constexpr const char* kCsvTables[] = {"students.csv", "items.csv"};

// Two outputs naming one file would overwrite each other: refused before
// anything is read or written.
bool OutputsAreDistinct(const AnalyzeOptions& options) {
  std::vector<std::pair<std::string, std::filesystem::path>> outputs;
  if (options.ReportFile) outputs.emplace_back("--report", *options.ReportFile);
  if (options.GraphDataFile) outputs.emplace_back("--gds", *options.GraphDataFile);
  if (options.JsonFile) outputs.emplace_back("--json", *options.JsonFile);
  if (options.CsvFolder) {
    for (const char* name : kCsvTables) {
      outputs.emplace_back("--csv", *options.CsvFolder / name);
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (SameOutputFile(outputs[i].second, outputs[j].second)) {
        std::cerr << "vodeza-cli: " << outputs[i].first << " and " << outputs[j].first
                  << " name the same file: " << outputs[j].second.string() << '\n';
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int Analyze(const AnalyzeOptions& options) {
  if (!OutputsAreDistinct(options)) return kExitUsage;
  CommandLineHost host(options);
  Lines report, graph_data;
  const RunResult result = RunAnalysis(host, report, graph_data);

  if (result.Outcome == RunOutcome::kUnreadable) {
    WriteExports(options, result);  // the document still says why
    return kExitUsage;
  }
  if (result.Outcome == RunOutcome::kFailed && !result.Detail.empty()) {
    std::cerr << "vodeza-cli: " << result.Detail << '\n';
  }
  if (options.GraphDataFile && result.Outcome == RunOutcome::kCompleted && !host.Offered()) {
    std::cerr << "vodeza-cli: no graph data file written: the two-way table is saved only for "
                 "tests of at most 50 items and 50 examinees\n";
  }
  if (const int status = WriteReport(options, report); status != kExitOk) return status;
  if (const int status = WriteExports(options, result); status != kExitOk) return status;

  switch (result.Outcome) {
    case RunOutcome::kCompleted:
      return kExitOk;
    case RunOutcome::kFailed:
      return kExitRunError;
    case RunOutcome::kStoppedAtLimit:
      return kExitLimit;
    default:
      return kExitUsage;
  }
}

}  // namespace vodeza::cli
