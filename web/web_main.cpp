// The core's entry points for the page's worker, as plain C functions over
// the WebAssembly memory: one run at a time, its outputs kept until the next.
// The exports, the printed pages and the HTML report of the last run are made
// when asked for.
#include <emscripten/emscripten.h>

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "html/html_report.h"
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
  kOutputCount,
};

std::array<std::string, kOutputCount> outputs;
// The last run, for its exports, printed pages and HTML report.
vodeza::RunResult last_result;
vodeza::Lines last_report;
std::string last_date_time;

// Passes each stage's place on the progress bar to the worker's
// `onProgress`, which posts it to the page.
EM_JS(void, PostProgress, (int progress), {
  if (Module.onProgress) Module.onProgress(progress);
});

class WorkerObserver : public vodeza::RunObserver {
 public:
  void OnStage(vodeza::Stage stage, const vodeza::RunContext&, const vodeza::Lines&) override {
    PostProgress(vodeza::ProgressOf(stage));
  }
};

}  // namespace

extern "C" {

// Runs one analysis of `size` bytes at `data`. `name` and `date_time` are
// UTF-8 C strings; `encoding` 0 chooses as `analyze` does, 1 takes Big5, 2
// UTF-8. Returns the exit status of the command line.
EMSCRIPTEN_KEEPALIVE int vodeza_analyze(const char* data, size_t size, const char* name,
                                        const char* date_time, int encoding) {
  vodeza::WebRequest request;
  request.DataBytes.assign(data, size);
  request.FileName = name;
  request.DateTimeText = date_time;
  request.Encoding = encoding == 1   ? vodeza::InputEncoding::kBig5
                     : encoding == 2 ? vodeza::InputEncoding::kUtf8
                                     : vodeza::InputEncoding::kAuto;
  WorkerObserver observer;
  WebRun run = vodeza::RunInPage(std::move(request), &observer);
  outputs = {std::move(run.Report),
             std::move(run.ReportUtf8),
             std::move(run.GraphData),
             std::move(run.ChartSvg),
             "",
             "",
             "",
             "",
             std::move(run.Messages),
             "",
             "",
             ""};
  last_result = std::move(run.Result);
  last_report = std::move(run.ReportLines);
  last_date_time = date_time;
  return run.Status;
}

// Imports a table of answers (`size` bytes at `data`) as the window's import
// dialog does; the texts are UTF-8 C strings, the options as the dialog's
// fields hold them (empty: detected or none). `make` 0 only detects the
// layout; 1 also makes the data file. The data file and the messages are
// outputs; the last run is left as it was.
EMSCRIPTEN_KEEPALIVE void vodeza_import(const char* data, size_t size, const char* name,
                                        const char* id_columns, const char* response_columns,
                                        const char* criterion_column, const char* key,
                                        const char* options, const char* label, int make) {
  vodeza::WebImportRequest request;
  request.TableBytes.assign(data, size);
  request.FileName = name;
  request.Options.IdColumns = id_columns;
  request.Options.ResponseColumns = response_columns;
  request.Options.CriterionColumn = criterion_column;
  request.Options.Key = key;
  request.Options.Options = options;
  request.Options.Label = label;
  request.Make = make != 0;
  vodeza::WebImport imported = vodeza::ImportInPage(request);
  outputs[kImportData] = std::move(imported.DataBytes);
  outputs[kImportMessages] = std::move(imported.Messages);
}

// The JSON document and the CSV tables of the last run, as outputs.
EMSCRIPTEN_KEEPALIVE void vodeza_exports() {
  vodeza::WebExports exports = vodeza::ExportsOf(last_result);
  outputs[kJson] = std::move(exports.Json);
  outputs[kStudentsCsv] = std::move(exports.StudentsCsv);
  outputs[kItemsCsv] = std::move(exports.ItemsCsv);
}

// The printed pages of the last run's report, as an output.
EMSCRIPTEN_KEEPALIVE void vodeza_pages() {
  outputs[kPrintPages] = vodeza::PrintedPages(last_report);
}

// The HTML report of the last run (UTF-8), as an output: the page
// `vodeza-cli analyze --html` writes.
EMSCRIPTEN_KEEPALIVE void vodeza_html() {
  outputs[kHtml] = vodeza::HtmlReport(last_result, last_date_time);
}

EMSCRIPTEN_KEEPALIVE const char* vodeza_output(int index) {
  return index >= 0 && index < kOutputCount ? outputs[index].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE size_t vodeza_output_size(int index) {
  return index >= 0 && index < kOutputCount ? outputs[index].size() : 0;
}

}  // extern "C"
