// One analysis as the page runs it: everything the page shows or offers to
// save after a run, made by the core in one call.
//
// `RunInPage` runs the engine over a data file's bytes and returns the report
// as `vodeza-cli analyze --report` writes it (code page 950, CR LF) and in
// UTF-8, the graph data file and the chart when the run offers them, the
// window's messages, and the command line's exit status. The JSON document and
// the CSV tables (`ExportsOf`) and the printed pages (`PrintedPages`) are made
// from the run when asked for: the report shows sooner without them. Nothing
// here touches a file: the page saves by downloads.
#pragma once

#include <string>

#include "engine/engine.h"
#include "input/table_import.h"

namespace vodeza {

struct WebRequest {
  std::string DataBytes;
  std::string FileName;  // UTF-8, as the report's first line shows it
  InputEncoding Encoding = InputEncoding::kAuto;
  std::string DateTimeText;  // as the report's second line shows it
};

struct WebRun {
  int Status = 0;          // the exit status `vodeza-cli analyze` ends with
  std::string Report;      // code page 950, CR LF (also a partial report)
  std::string ReportUtf8;  // the same lines in UTF-8, CR LF
  // The graph data file (code page 950, CR LF) and the S-P chart drawn from it
  // (SVG); empty unless the run offers to save the two-way table.
  std::string GraphData;
  std::string ChartSvg;
  // The window's messages as one JSON object: outcome, notice (the line
  // telling which encoding the file was read in, naming the page's encoding
  // list), message (limit or completion box), error (the
  // error box), offer (whether the save question is asked), question, lines.
  std::string Messages;
  // The run and its report lines, for the exports and the printed pages.
  RunResult Result;
  Lines ReportLines;
};

WebRun RunInPage(WebRequest request, RunObserver* observer = nullptr);

struct WebExports {
  std::string Json;         // the result document (UTF-8)
  std::string StudentsCsv;  // the tables as the CSV export writes them
  std::string ItemsCsv;
};

// The exports of a run; every outcome has them (an unreadable file's
// document says why).
WebExports ExportsOf(const RunResult& result);

// The report as the window prints it, every page (UTF-8): rows separated by
// LF, pages by a form feed; a row nothing is printed on is empty.
std::string PrintedPages(const Lines& report);

// A table of answers (CSV or TSV) imported as the window's import dialog does
// it: `Make` false only detects the layout the dialog shows; true also makes
// the data file, the bytes `vodeza-cli import` writes with the same options.
// An empty label takes the table's file name when it has a Big5 form.
struct WebImportRequest {
  std::string TableBytes;
  std::string FileName;  // UTF-8
  ImportOptions Options;
  bool Make = false;
};

struct WebImport {
  std::string DataBytes;  // empty unless made
  // One JSON object: ok, status (the dialog's line telling the detected
  // columns, or when not ok the error's Chinese text: why the table cannot be
  // read or become a data file, with its row and column), and the detected
  // layout as the fields show it: idColumns, responseColumns,
  // criterionColumn, keyRow, headerRow.
  std::string Messages;
};

WebImport ImportInPage(const WebImportRequest& request);

}  // namespace vodeza
