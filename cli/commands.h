// The commands of vodeza-cli. Each returns the process exit status.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "input/input_encoding.h"
#include "input/table_import.h"

namespace vodeza::cli {

// Exit statuses shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLimit = 3;

struct AnalyzeOptions {
  std::filesystem::path DataFile;
  std::optional<std::filesystem::path> ReportFile;
  std::optional<std::filesystem::path> GraphDataFile;
  std::string Encoding = "big5";  // of the report file
  InputEncoding DataEncoding = InputEncoding::kAuto;
  std::optional<std::filesystem::path> JsonFile;   // every figure as one JSON document
  std::optional<std::filesystem::path> CsvFolder;  // students.csv and items.csv
  std::optional<std::filesystem::path> HtmlFile;   // the HTML report with plots
};

int Analyze(const AnalyzeOptions& options);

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
  std::filesystem::path DataFile;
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
