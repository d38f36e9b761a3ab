// One analysis, one import and one batch of classes as the page runs them:
// everything the page shows or offers to save, made by the core in one call.
//
// `RunInPage` runs the engine over a data file's bytes and returns the report
// as `vodeza-cli analyze --report` writes it (code page 950, CR LF) and in
// UTF-8, the graph data file and the chart when the run offers them, the
// page's messages, and the command line's exit status. The JSON document and
// the CSV tables (`ExportsOf`) and the printed pages (`PrintedPages`) are made
// from the run when asked for: the report shows sooner without them. A run
// may be given the test's blueprint, read from a table by `BlueprintInPage`.
// `BatchInPage` runs `Batch` (outputs/) over data files the worker has put in
// its memory's file system. Nothing here touches a file of the computer: the
// page saves by downloads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "input/blueprint.h"
#include "input/table_import.h"

namespace vodeza {

struct WebRequest {
  std::string DataBytes;
  std::string FileName;  // UTF-8, as the report's first line shows it
  InputEncoding Encoding = InputEncoding::kAuto;
  std::string DateTimeText;  // as the report's second line shows it
  // The test's blueprint, as `vodeza-cli analyze --blueprint` gives it, with
  // the mastery at its default; none: no objectives.
  std::shared_ptr<const Blueprint> TestBlueprint;
  // Whether the run fits the Rasch model and lists the unexpected answers.
  // The report shows neither, and at the limits the model is most of the
  // run: the page leaves them to `CompleteFigures` (engine/engine.h), once an
  // output that shows them is asked for.
  bool RaschModel = true;
  bool UnexpectedAnswers = true;
};

struct WebRun {
  int Status = 0;          // the exit status `vodeza-cli analyze` ends with
  std::string Report;      // code page 950, CR LF (also a partial report)
  std::string ReportUtf8;  // the same lines in UTF-8, CR LF
  // The graph data file (code page 950, CR LF) and the S-P chart drawn from it
  // (SVG); empty unless the run offers to save the two-way table.
  std::string GraphData;
  std::string ChartSvg;
  // The page's messages as one JSON object: outcome; notice (the line telling
  // which encoding the file was read in, naming the page's encoding list);
  // message (the limit or completion box); error (the error box: what is
  // wrong and where, and what to do about it, in the page's words); offer
  // (whether the save question is asked); question; lines; firstResult (the
  // index of the report's first line below its header and banner); door
  // ("data", or for a file that stopped the run before its first line could
  // be read as a control line: "table" when it reads as a table of answers,
  // "other" when it is no data file at all); blueprint (for a run whose
  // blueprint's items do not fit the data file, what is wrong and where, in
  // the page's words; else empty).
  std::string Messages;
  // The run and its report lines, for the exports and the printed pages.
  RunResult Result;
  Lines ReportLines;
};

WebRun RunInPage(WebRequest request, RunObserver* observer = nullptr);

// A blueprint table (CSV or TSV in UTF-8 or Big5, or a workbook's first
// sheet) read as `vodeza-cli analyze --blueprint` reads it: the blueprint,
// or none and the fault in Chinese, naming its row.
struct WebBlueprint {
  std::shared_ptr<const Blueprint> TestBlueprint;
  std::string Error;
};

WebBlueprint BlueprintInPage(std::string_view bytes);

struct WebExports {
  std::string Json;         // the result document (UTF-8)
  std::string StudentsCsv;  // the tables as the CSV export writes them
  std::string ItemsCsv;
  // For a run given a blueprint, its two tables; else empty.
  std::string ObjectivesCsv;
  std::string StudentObjectivesCsv;
};

// The exports of a run; every outcome has them (an unreadable file's
// document says why).
WebExports ExportsOf(const RunResult& result);

// The report as the window prints it, every page (UTF-8): rows separated by
// LF, pages by a form feed; a row nothing is printed on is empty.
std::string PrintedPages(const Lines& report);

// A table of answers (CSV or TSV, or a sheet of an Excel workbook) imported
// as `vodeza-cli import` does it, with its options as the page's fields hold
// them: `Make` false only previews it; true also makes the data file, the
// bytes `vodeza-cli import` writes with the same options. An empty label
// takes the table's file name when it has a Big5 form. With a class column
// (Options.ClassColumn) the table is a whole grade, imported as `vodeza-cli
// import --class` does it: one data file per class.
struct WebImportRequest {
  std::string TableBytes;
  std::string FileName;  // UTF-8
  InputEncoding TableEncoding = InputEncoding::kAuto;
  std::string Sheet;  // a workbook's sheet by its name; empty: the first
  ImportOptions Options;
  std::string VersionMap;  // the text of a version map; empty: one version
  bool Make = false;
};

struct WebClassData {
  std::string FileName;  // as `vodeza-cli import --class` names it: NAME.txt
  std::string Bytes;
};

struct WebImport {
  std::string DataBytes;  // empty unless made (and for a whole grade)
  // A whole grade's data files when made, one per class in the order the
  // classes first appear; none after a failure.
  std::vector<WebClassData> ClassData;
  // One JSON object: ok; exitStatus (the command line's); status (when ok
  // the sentence telling what will be read, else the failure's Chinese text
  // with its row and column); problem (the failure's row and column, or
  // null); sheets (a workbook's sheets' names, in the order of their tabs;
  // empty for a text table) and sheet (the one read, or ""); the layout as
  // the fields show it (idColumns, responseColumns, criterionColumn, keyRow,
  // headerRow; empty when it cannot be detected); summary (what will be
  // read, as far as it is known); items, options (one digit per item) and
  // examinees of the data file when it can be made (of every class, for a
  // whole grade); badRows (every row that cannot become an examinee line:
  // row, column and the Chinese text); for a whole grade classColumn, classes
  // (each class's name, file and examinees, 0 until it can be imported) and
  // rowsWithoutClass (the rows left out); grid (the table's first rows as
  // text: rows, the table's row count, columns).
  std::string Messages;
};

WebImport ImportInPage(const WebImportRequest& request);

// A batch of classes as `vodeza-cli batch --html --json` runs it, one class
// after another: the data files (named as the page was given them) and the
// output folder in the worker's memory.
struct WebBatchRequest {
  std::vector<std::string> DataFiles;
  std::string OutputFolder;
  std::string DateTimeText;
  std::function<void(size_t done, size_t total)> OnClassDone;
};

// One JSON object: status (the exit status of `vodeza-cli batch`); failure
// (why the batch was refused or the school's files not written, in Chinese;
// empty when neither); classes in the order given, each with name, file,
// outcome, status (the exit status `analyze` gives it), inSchool and error
// (why it is left out of the school, in Chinese; empty for a class in it).
std::string BatchInPage(const WebBatchRequest& request);

}  // namespace vodeza
