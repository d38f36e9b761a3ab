// The commands of vodeza-cli. Each returns the process exit status.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/engine.h"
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
  // Leaves out the messages of a complete run that says no more than that it
  // is complete: the completion message, and that no graph data file was
  // written because the run made no offer (for a batch of classes).
  bool Quiet = false;
};

int Analyze(const AnalyzeOptions& options);

// One analysis run as `analyze` does it: the data file read and analysed,
// the report, the graph data file and the exports written where the options
// say, and what standard error would show written to `errors`. Its status is
// the exit status of `analyze`; the result is the run's.
struct AnalyzeRun {
  int Status = kExitOk;
  RunResult Result;
};
AnalyzeRun AnalyzeFile(const AnalyzeOptions& options, const std::string& date_time_text,
                       std::ostream& errors);

struct BatchOptions {
  std::vector<std::filesystem::path> DataFiles;  // one class each
  std::filesystem::path OutputFolder;
  bool Html = false;  // each class's HTML report
  bool Json = false;  // each class's JSON document
  unsigned Jobs = 0;  // classes run at once; 0: one per core
  // Called as each class is done, from the thread that ran it, one call at
  // a time. Without it a terminal's standard error counts the classes done.
  std::function<void(size_t done, size_t total)> OnClassDone;
  // Where the classes' messages and the reasons a class was left out go;
  // standard error when null.
  std::ostream* Messages = nullptr;
};

// Analyses every class as `analyze` does, into OutputFolder: NAME.out,
// NAME.gds where the two-way table is offered, NAME.json with Json, and the
// school's classes.csv, items.csv and school.html over the classes that
// completed and share the test. kExitUsage when two classes would write the
// same files or the folder cannot be made (nothing is analysed), or when a
// school file cannot be written; kExitRunError when a class was left out.
int Batch(const BatchOptions& options);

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
