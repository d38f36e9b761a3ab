// The commands of vodeza-cli. Each returns the process exit status
// (kExitOk, kExitRunError, kExitUsage, kExitLimit of outputs/analyze_file.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/input_encoding.h"
#include "input/table_import.h"
#include "outputs/analyze_file.h"
#include "outputs/batch.h"

namespace CLI {
class App;
class Validator;
}  // namespace CLI

namespace vodeza::cli {

// A subcommand of vodeza-cli: its options added to the program's, and what
// runs it once the command line is parsed and names it.
struct Subcommand {
  CLI::App* App = nullptr;
  std::function<int()> Run;
};
Subcommand AddAnalyzeCommand(CLI::App& app);
Subcommand AddChartCommand(CLI::App& app);
Subcommand AddImportCommand(CLI::App& app);
Subcommand AddBatchCommand(CLI::App& app);

// vodeza-cli analyze: AnalyzeFile with standard error, after refusing two
// options that name one file.
int Analyze(const AnalyzeOptions& options);

// The check of --mastery: a number from 0 to 100, or the usage error that
// says what the value typed is not ("--mastery: "abc" is not a number").
CLI::Validator MasteryCheck();

// The check of --jobs: a whole number from 1 up, refused in the same words.
CLI::Validator JobsCheck();

// The blueprint an option names, or nothing after saying on standard error
// why it cannot be read.
std::shared_ptr<const Blueprint> ReadBlueprintOption(const std::filesystem::path& file);

struct ChartOptions {
  std::filesystem::path GraphDataFile;
  std::filesystem::path PictureFile;  // SVG, PNG or BMP by its extension, in any case
};

// Draws the chart of a graph data file into a picture large enough for the
// whole chart. kExitRunError when the drawing failed (what was drawn is still
// written), kExitUsage when the picture's extension names no format it writes
// (nothing is written) or a file cannot be read or written.
int Chart(const ChartOptions& options);

struct ImportCommandOptions {
  std::filesystem::path TableFile;
  std::filesystem::path DataFile;  // with a class column, the folder of the classes' files
  std::string Sheet;               // of a workbook: a name or a 1-based number
  InputEncoding TableEncoding = InputEncoding::kAuto;
  std::optional<std::filesystem::path> VersionFile;
  ImportOptions Import;  // its key may name a file holding the key
};

// Turns a table of answers into a data file. kExitRunError when a row of the
// table cannot become an examinee line (or the table's quoting is broken),
// kExitUsage for options that do not fit the table and files that cannot be
// read or written. Nothing is written unless the whole file is.
int Import(const ImportCommandOptions& options);

}  // namespace vodeza::cli
