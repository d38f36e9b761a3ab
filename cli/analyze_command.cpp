#include <iostream>
#include <utility>
#include <vector>

#include "base/files.h"
#include "cli/commands.h"
#include "engine/engine.h"

namespace vodeza::cli {
namespace {

// The files `--csv DIR` writes into DIR (see ResultExports::WriteCsv).
constexpr const char* kCsvTables[] = {"students.csv", "items.csv"};

// Two outputs naming one file would overwrite each other: refused before
// anything is read or written.
bool OutputsAreDistinct(const AnalyzeOptions& options) {
  std::vector<std::pair<std::string, std::filesystem::path>> outputs;
  if (options.ReportFile) outputs.emplace_back("--report", *options.ReportFile);
  if (options.GraphDataFile) outputs.emplace_back("--gds", *options.GraphDataFile);
  if (options.JsonFile) outputs.emplace_back("--json", *options.JsonFile);
  if (options.HtmlFile) outputs.emplace_back("--html", *options.HtmlFile);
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
  return AnalyzeFile(options, LocalDateTimeText(), std::cerr).Status;
}

}  // namespace vodeza::cli
