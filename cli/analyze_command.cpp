#include <iostream>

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

  bool Offered() const { return offered_; }

 private:
  const AnalyzeOptions& options_;
  bool offered_ = false;
};

int WriteReport(const AnalyzeOptions& options, const Lines& report) {
  if (!options.ReportFile) {
    for (const auto& line : report) std::cout << ToUtf8(line) << '\n';
    std::cout.flush();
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
    WriteFileAtomically(*options.ReportFile, bytes);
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
    if (options.JsonFile) WriteFileAtomically(*options.JsonFile, ResultJsonText(document));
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

}  // namespace

int Analyze(const AnalyzeOptions& options) {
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
