// The core's entry points for the page's worker, as plain C functions over
// the WebAssembly memory: one run at a time, its outputs kept until the next.
// The exports, the printed pages, the HTML report and the students' sheets of
// the last run are made when asked for.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/files.h"
#include "engine/engine.h"
#include "export/result_workbook.h"
#include "html/html_report.h"
#include "html/student_sheets.h"
#include "web/shown_report.h"
#include "web/web_run.h"

namespace {

using vodeza::WebRun;

// The outputs in the order `vodeza_output` numbers them.
enum Output {
  kReport,
  kReportUtf8,
  kGraphData,
  kChartSvg,
  kJson,
  kStudentsCsv,
  kItemsCsv,
  kPrintPages,
  kMessages,
  kHtml,
  kImportData,
  kImportMessages,
  kBatchMessages,
  kWorkbook,
  kStudentSheets,
  kObjectivesCsv,
  kStudentObjectivesCsv,
  kBlueprintMessages,
  kShownFirst,
  kShownParts,
  kShownIndex,
  kShownPicture,
  kOutputCount,
};

std::array<std::string, kOutputCount> outputs;
// The last run, for its exports, printed pages and HTML report.
vodeza::RunResult last_result;
vodeza::Lines last_report;
std::string last_date_time;
// The blueprint the last `vodeza_blueprint` read, for the run that follows.
std::shared_ptr<const vodeza::Blueprint> read_blueprint;

// Passes each stage's place on the progress bar to the worker's
// `onProgress`, which posts it to the page.
EM_JS(void, PostProgress, (int progress), {
  if (Module.onProgress) Module.onProgress(progress);
});

// Passes the classes done of a batch to the worker's `onClassDone`.
EM_JS(void, PostClassDone, (int done, int total), {
  if (Module.onClassDone) Module.onClassDone(done, total);
});

// The texts of `size` bytes at `data`, each ended by a NUL.
std::vector<std::string> NulSeparated(const char* data, size_t size) {
  std::vector<std::string> texts;
  std::string_view rest(data, size);
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\0'), rest.size());
    texts.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return texts;
}

class WorkerObserver : public vodeza::RunObserver {
 public:
  void OnStage(vodeza::Stage stage, const vodeza::RunContext&, const vodeza::Lines&) override {
    PostProgress(vodeza::ProgressOf(stage));
  }
};

}  // namespace

extern "C" {

// Reads a blueprint table of `size` bytes at `data` for the next run. Returns
// 1 when it can be used; else 0, its fault in the output kBlueprintMessages.
EMSCRIPTEN_KEEPALIVE int vodeza_blueprint(const char* data, size_t size) {
  vodeza::WebBlueprint read = vodeza::BlueprintInPage(std::string_view(data, size));
  read_blueprint = std::move(read.TestBlueprint);
  outputs[kBlueprintMessages] = std::move(read.Error);
  return read_blueprint ? 1 : 0;
}

// Runs one analysis of `size` bytes at `data`. `name` and `date_time` are
// UTF-8 C strings; `encoding` 0 chooses as `analyze` does, 1 takes Big5, 2
// UTF-8; `blueprint` 1 gives the run the blueprint `vodeza_blueprint` read.
// Returns the exit status of the command line.
EMSCRIPTEN_KEEPALIVE int vodeza_analyze(const char* data, size_t size, const char* name,
                                        const char* date_time, int encoding, int blueprint) {
  vodeza::WebRequest request;
  if (blueprint) request.TestBlueprint = read_blueprint;
  request.DataBytes.assign(data, size);
  request.FileName = name;
  request.DateTimeText = date_time;
  request.Encoding = encoding == 1   ? vodeza::InputEncoding::kBig5
                     : encoding == 2 ? vodeza::InputEncoding::kUtf8
                                     : vodeza::InputEncoding::kAuto;
  // The Rasch model and the unexpected answers only once an output that
  // shows them is asked for.
  request.RaschModel = false;
  request.UnexpectedAnswers = false;
  WorkerObserver observer;
  WebRun run = vodeza::RunInPage(std::move(request), &observer);
  outputs = {};
  outputs[kReport] = std::move(run.Report);
  outputs[kReportUtf8] = std::move(run.ReportUtf8);
  outputs[kGraphData] = std::move(run.GraphData);
  outputs[kChartSvg] = std::move(run.ChartSvg);
  outputs[kMessages] = std::move(run.Messages);
  last_result = std::move(run.Result);
  last_report = std::move(run.ReportLines);
  last_date_time = date_time;
  return run.Status;
}

}  // extern "C"

namespace {

// The fields of an import, in the order `vodeza_import` takes them.
enum ImportField {
  kTableName,
  kIdColumns,
  kResponseColumns,
  kCriterionColumn,
  kKey,
  kOptions,
  kLabel,
  kBlankCode,
  kOmitCode,
  kHeader,         // "auto", "yes" or "no"
  kSkipBadRows,    // "1" to leave them out
  kVersionMap,     // the map's text
  kTableEncoding,  // "auto", "big5" or "utf-8"
  kSheet,          // a workbook's sheet by its name; empty: the first
  kClassColumn,    // a whole grade's class column; empty: one class
  kFieldCount,
};

// An import's request from the page's fields: `fields` holds `fields_size`
// bytes of UTF-8 texts, each ended by a NUL, in the order of ImportField (a
// missing one is empty: detected, none or the default).
vodeza::WebImportRequest ImportRequestOf(const char* data, size_t size, const char* fields,
                                         size_t fields_size) {
  std::vector<std::string> field = NulSeparated(fields, fields_size);
  field.resize(kFieldCount);
  vodeza::WebImportRequest request;
  request.TableBytes.assign(data, size);
  request.FileName = field[kTableName];
  vodeza::ImportOptions& options = request.Options;
  options.IdColumns = field[kIdColumns];
  options.ResponseColumns = field[kResponseColumns];
  options.CriterionColumn = field[kCriterionColumn];
  options.Key = field[kKey];
  options.Options = field[kOptions];
  options.Label = field[kLabel];
  const auto code = [](const std::string& text, char given) {
    return text.size() == 1 && text[0] >= '0' && text[0] <= '9' ? text[0] : given;
  };
  options.BlankCode = code(field[kBlankCode], options.BlankCode);
  options.OmitCode = code(field[kOmitCode], options.OmitCode);
  options.Header = field[kHeader] == "yes"  ? vodeza::HeaderRow::kYes
                   : field[kHeader] == "no" ? vodeza::HeaderRow::kNo
                                            : vodeza::HeaderRow::kAuto;
  options.SkipBadRows = field[kSkipBadRows] == "1";
  options.ClassColumn = field[kClassColumn];
  request.VersionMap = field[kVersionMap];
  request.TableEncoding =
      vodeza::ParseInputEncoding(field[kTableEncoding]).value_or(vodeza::InputEncoding::kAuto);
  request.Sheet = field[kSheet];
  return request;
}

}  // namespace

extern "C" {

// Imports a table of answers (`size` bytes at `data`) as `vodeza-cli import`
// does, its fields as ImportRequestOf reads them. `make` 0 only previews the
// import; 1 also makes the data file. A whole grade (a class column given)
// is only previewed here. The data file and the messages are outputs; the
// last run is left as it was.
EMSCRIPTEN_KEEPALIVE void vodeza_import(const char* data, size_t size, const char* fields,
                                        size_t fields_size, int make) {
  vodeza::WebImportRequest request = ImportRequestOf(data, size, fields, fields_size);
  request.Make = make != 0 && request.Options.ClassColumn.empty();
  vodeza::WebImport imported = vodeza::ImportInPage(request);
  outputs[kImportData] = std::move(imported.DataBytes);
  outputs[kImportMessages] = std::move(imported.Messages);
}

// Imports a whole grade's table as `vodeza-cli import --class COLUMN --out
// folder` does: the fields as for `vodeza_import`, the class column among
// them; each class's data file, NAME.txt, written into `folder` (emptied
// first), or none when the import fails. The messages are an output; the
// last run is left as it was.
EMSCRIPTEN_KEEPALIVE void vodeza_import_grade(const char* data, size_t size, const char* fields,
                                              size_t fields_size, const char* folder) {
  vodeza::WebImportRequest request = ImportRequestOf(data, size, fields, fields_size);
  request.Make = true;
  vodeza::WebImport imported = vodeza::ImportInPage(request);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (!imported.ClassData.empty()) {
    vodeza::MakeFolder(folder);
    for (const vodeza::WebClassData& each : imported.ClassData) {
      vodeza::WriteOutputFile(std::filesystem::path(folder) / each.FileName, each.Bytes);
    }
  }
  outputs[kImportData].clear();
  outputs[kImportMessages] = std::move(imported.Messages);
}

// Runs a batch of classes as `vodeza-cli batch --html --json` does: `files`
// holds `files_size` bytes of the data files' paths in the worker's file
// system, each ended by a NUL; the files are written into `folder`, emptied
// first. The messages are an output; the last run is left as it was.
EMSCRIPTEN_KEEPALIVE void vodeza_batch(const char* files, size_t files_size, const char* folder,
                                       const char* date_time) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  vodeza::WebBatchRequest request;
  request.DataFiles = NulSeparated(files, files_size);
  request.OutputFolder = folder;
  request.DateTimeText = date_time;
  request.OnClassDone = [](size_t done, size_t total) {
    PostClassDone(static_cast<int>(done), static_cast<int>(total));
  };
  outputs[kBatchMessages] = vodeza::BatchInPage(request);
}

// The JSON document and the CSV tables of the last run, as outputs.
EMSCRIPTEN_KEEPALIVE void vodeza_exports() {
  vodeza::CompleteFigures(last_result);
  vodeza::WebExports exports = vodeza::ExportsOf(last_result);
  outputs[kJson] = std::move(exports.Json);
  outputs[kStudentsCsv] = std::move(exports.StudentsCsv);
  outputs[kItemsCsv] = std::move(exports.ItemsCsv);
  outputs[kObjectivesCsv] = std::move(exports.ObjectivesCsv);
  outputs[kStudentObjectivesCsv] = std::move(exports.StudentObjectivesCsv);
}

// The workbook of the last run, as an output.
EMSCRIPTEN_KEEPALIVE void vodeza_workbook() {
  vodeza::CompleteFigures(last_result);
  outputs[kWorkbook] = vodeza::ResultWorkbook(last_result);
}

// The printed pages of the last run's report, as an output.
EMSCRIPTEN_KEEPALIVE void vodeza_pages() {
  outputs[kPrintPages] = vodeza::PrintedPages(last_report);
}

// The HTML report of the last run (UTF-8), as an output: the page
// `vodeza-cli analyze --html` writes.
EMSCRIPTEN_KEEPALIVE void vodeza_html() {
  vodeza::CompleteFigures(last_result);
  outputs[kHtml] = vodeza::HtmlReport(last_result, last_date_time);
}

// The HTML report of the last run as `vodeza_html` makes it, and its copy
// as the page shows it (web/shown_report.h): the first part, the parts, their
// index and the picture of a chart's cells, as outputs.
EMSCRIPTEN_KEEPALIVE void vodeza_html_shown() {
  vodeza_html();
  vodeza::ShownReport shown = vodeza::ShownReportOf(outputs[kHtml]);
  outputs[kShownFirst] = std::move(shown.First);
  outputs[kShownParts] = std::move(shown.Parts);
  outputs[kShownIndex] = std::move(shown.Index);
  outputs[kShownPicture] = std::move(shown.Picture);
}

// The students' sheets of the last run (UTF-8), as an output: the page
// `vodeza-cli analyze --students` writes.
EMSCRIPTEN_KEEPALIVE void vodeza_student_sheets() {
  vodeza::CompleteFigures(last_result);
  outputs[kStudentSheets] = vodeza::StudentSheets(last_result, last_date_time);
}

EMSCRIPTEN_KEEPALIVE const char* vodeza_output(int index) {
  return index >= 0 && index < kOutputCount ? outputs[index].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE size_t vodeza_output_size(int index) {
  return index >= 0 && index < kOutputCount ? outputs[index].size() : 0;
}

}  // extern "C"
