#include "web/web_run.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/text.h"
#include "chart/chart_picture.h"
#include "export/result_json.h"
#include "input/class_split.h"
#include "input/import_texts.h"
#include "input/table_reader.h"
#include "input/workbook_reader.h"
#include "outputs/batch.h"
#include "report/printed_pages.h"

namespace vodeza {
namespace {

// Collects printed pages as text: each page its rows, LF-separated (a row
// no text was drawn on is empty), pages separated by a form feed.
class TextPages : public PageOutput {
 public:
  void Begin() override { pages_.emplace_back(); }
  void NewPage() override { pages_.emplace_back(); }
  void TextAt(int row, std::string_view text) override {
    Lines& page = pages_.back();
    if (page.size() <= static_cast<size_t>(row)) page.resize(static_cast<size_t>(row) + 1);
    page[static_cast<size_t>(row)] = ToUtf8(text);
  }
  void End() override {}

  std::string Text() const {
    std::string text;
    for (size_t p = 0; p < pages_.size(); ++p) {
      if (p > 0) text += '\f';
      for (size_t r = 0; r < pages_[p].size(); ++r) {
        if (r > 0) text += '\n';
        text += pages_[p][r];
      }
    }
    return text;
  }

 private:
  std::vector<Lines> pages_;
};

// Which encoding an automatic choice used, in the page's words: the page has
// an encoding list where the command line has --input-encoding.
std::string PageEncodingNotice(const EncodingChoice& choice) {
  if (!choice.Automatic) return {};
  if (choice.Converted) {
    return std::string("資料檔以 UTF-8 讀入並轉成 Big5") +
           (choice.Close ? "（它也是有效的 Big5）" : "") + "；「資料檔編碼」選 Big5 則照原樣讀入";
  }
  if (choice.Close) {
    return "資料檔以 Big5 讀入（它也是有效的 UTF-8）；「資料檔編碼」選 UTF-8 則以 UTF-8 讀入";
  }
  return {};
}

std::string Utf8CrLf(const Lines& lines) {
  Lines utf8;
  utf8.reserve(lines.size());
  for (const auto& line : lines) utf8.push_back(ToUtf8(line));
  return JoinCrLf(utf8);
}

// The failure of a run as the page tells it: what is wrong and where, and
// what the teacher can do; the data never has to leave the computer.
std::string PageFailureText(const RunError& error) {
  return "分析資料檔有錯，分析停在出錯的地方。\n\n原因:" + error.ChineseMessage() +
         "\n\n請依上面的原因，用記事本等文字編輯器修正資料檔，再開啟一次。"
         "出錯之前的報表仍可查看與儲存。";
}

// A blueprint whose items do not fit the data file: the run is not shown.
std::string PageBlueprintText(const RunError& error) {
  return "細目表與分析資料檔不合\n\n原因:" + error.ChineseMessage() +
         "\n\n請修正細目表後再按「細目表…」選一次；目前的分析結果不變。";
}

std::string PageUnreadableText(const RunError& error) {
  return "分析資料檔無法讀取\n\n原因:" + UnreadableFileText(error);
}

// The first line of `bytes`, without a UTF-8 byte-order mark.
std::string_view FirstLine(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return bytes.substr(0, bytes.find_first_of("\r\n"));
}

// Whether `bytes` read as a table of answers: a workbook, or text whose rows
// are cells split by a delimiter.
bool LooksLikeTable(std::string_view bytes) {
  if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) return true;  // a workbook
  const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
  if (!utf16 && bytes.substr(0, 4096).find('\0') != std::string_view::npos) return false;
  Table table;
  try {
    table = ReadTable(bytes, InputEncoding::kAuto);
  } catch (const RunError&) {
    return false;
  }
  int rows = 0, split = 0;
  for (const auto& cells : table.Rows) {
    if (cells.empty() || (cells.size() == 1 && cells[0].empty())) continue;
    ++rows;
    split += cells.size() > 1;
    if (rows == 20) break;
  }
  return rows >= 2 && 3 * split >= 2 * rows;
}

// Which door a file came in by: a data file, or for a run that stopped
// before its first line read as a control line (which starts with the item
// count in three columns), a table of answers or something else.
const char* DoorOf(std::string_view bytes, const RunResult& result) {
  const bool stopped =
      result.Outcome == RunOutcome::kFailed || result.Outcome == RunOutcome::kUnreadable;
  if (!stopped || (result.Error && result.Error->Place().Line > 1)) return "data";
  const std::string_view first = FirstLine(bytes);
  if (first.size() >= 3 && std::all_of(first.begin(), first.begin() + 3,
                                       [](char c) { return c == ' ' || (c >= '0' && c <= '9'); })) {
    return "data";
  }
  return LooksLikeTable(bytes) ? "table" : "other";
}

// The first rows of a table as the page's preview shows them.
constexpr size_t kGridRows = 20;
constexpr size_t kGridCellBytes = 120;

std::string GridJson(const Table& table) {
  std::string json = "{\"rows\":" + std::to_string(table.Rows.size()) + ",\"cells\":[";
  size_t columns = 0;
  for (size_t r = 0; r < std::min(kGridRows, table.Rows.size()); ++r) {
    if (r > 0) json += ',';
    json += '[';
    const auto& cells = table.Rows[r];
    columns = std::max(columns, cells.size());
    for (size_t c = 0; c < cells.size(); ++c) {
      if (c > 0) json += ',';
      std::string text = CellUtf8(table, cells[c]);
      if (text.size() > kGridCellBytes) {
        size_t end = kGridCellBytes;
        while (end > 0 && (text[end] & 0xC0) == 0x80) --end;  // a whole character
        text = text.substr(0, end) + "…";
      }
      json += JsonString(text);
    }
    json += ']';
  }
  return json + "],\"columns\":" + std::to_string(columns) + "}";
}

std::string PlaceJson(const RunError& error) {
  return "{\"row\":" + std::to_string(error.Place().Row) +
         ",\"column\":" + std::to_string(error.Place().Column) + "}";
}

// The exit status `vodeza-cli import` ends with after `error`: 2 for options
// that do not fit the table, 1 for a table or a row that cannot be read.
int ImportExitStatus(const RunError& error) {
  return error.Kind() == ErrorKind::kOptions ? kExitUsage : kExitRunError;
}

// A workbook's sheets' names as a JSON list; empty for a text table or a
// workbook whose sheets cannot be listed (its reading says why).
std::string SheetsJson(std::string_view bytes) {
  if (!LooksLikeWorkbook(bytes)) return "[]";
  std::vector<std::string> names;
  try {
    names = WorkbookSheetNames(bytes);
  } catch (const RunError&) {
    return "[]";
  }
  std::string json = "[";
  for (const std::string& name : names) {
    if (json.size() > 1) json += ',';
    json += JsonString(name);
  }
  return json + "]";
}

// What an import of one table or of a whole grade comes to, as the page's
// messages tell it.
struct ImportRun {
  std::optional<RunError> Error;
  std::string ErrorText;  // the failure in Chinese, as the dialog shows it
  std::string Summary;
  std::vector<RunError> BadRows;  // every row that cannot become an examinee line
  int Items = 0;
  std::string Options;
  int Examinees = 0;
  std::string Classes = "[]";           // JSON: each class's name, file and examinees
  std::string RowsWithoutClass = "[]";  // JSON: the rows naming no class
};

// One table into one data file.
ImportRun TableRun(const Table& table, const TableLayout& layout, const ImportOptions& options,
                   bool make, WebImport& page) {
  ImportRun run;
  const ImportOutcome outcome = TryImportTable(table, options);
  // The rows that cannot become examinee lines, every one of them, also when
  // the first stops the import.
  run.BadRows = outcome.Data.Skipped;
  if (outcome.Error && outcome.Error->Kind() == ErrorKind::kRow && !options.SkipBadRows) {
    ImportOptions skipping = options;
    skipping.SkipBadRows = true;
    run.BadRows = TryImportTable(table, skipping).Data.Skipped;
  }
  if (make && !outcome.Error) page.DataBytes = outcome.Data.Bytes;
  const ImportedData* data = outcome.Error ? nullptr : &outcome.Data;
  run.Summary = ImportSummary(table, layout, data);
  if (outcome.Error) {
    run.Error = outcome.Error;
    run.ErrorText = outcome.Error->ChineseMessage();
  } else {
    run.Items = data->Items;
    run.Options = data->Options;
    run.Examinees = data->Examinees;
  }
  return run;
}

// The rows each class leaves out, in the table's order.
std::vector<RunError> SkippedRows(const GradeImport& grade) {
  std::vector<RunError> rows;
  for (const ClassImport& each : grade.Classes) {
    rows.insert(rows.end(), each.Import.Data.Skipped.begin(), each.Import.Data.Skipped.end());
  }
  std::stable_sort(rows.begin(), rows.end(), [](const RunError& a, const RunError& b) {
    return a.Place().Row < b.Place().Row;
  });
  return rows;
}

// A whole grade into one data file per class.
ImportRun GradeRun(const Table& table, const TableLayout& layout, const ImportOptions& options,
                   bool make, WebImport& page) {
  ImportRun run;
  const GradeImport grade = ImportGrade(table, options);
  run.BadRows = SkippedRows(grade);
  if (grade.Error && grade.Error->Kind() == ErrorKind::kRow) {
    // Every row that cannot be read, also those of the classes the failure
    // kept from being imported: the whole table read as the classes are,
    // the rows without a class aside.
    ImportOptions skipping = options;
    skipping.SkipBadRows = true;
    const std::vector<int>& aside = grade.RowsWithoutClass;
    run.BadRows.clear();
    for (const RunError& row : TryImportTable(table, skipping).Data.Skipped) {
      if (std::find(aside.begin(), aside.end(), row.Place().Row) == aside.end()) {
        run.BadRows.push_back(row);
      }
    }
  }
  run.Summary = GradeSummary(table, layout, ParseColumns(options.ClassColumn).front(), grade);
  if (grade.Error) {
    run.Error = grade.Error;
    run.ErrorText = GradeErrorText(grade);
  }
  run.Classes = "[";
  for (size_t i = 0; i < grade.ClassNames.size(); ++i) {
    const std::string& name = grade.ClassNames[i];
    const bool imported = !grade.Error && i < grade.Classes.size();
    const int examinees = imported ? grade.Classes[i].Import.Data.Examinees : 0;
    if (i > 0) run.Classes += ',';
    run.Classes += "{\"name\":" + JsonString(name) +
                   ",\"file\":" + JsonString(ClassFileName(name) + ".txt") +
                   ",\"examinees\":" + std::to_string(examinees) + "}";
    run.Examinees += examinees;
  }
  run.Classes += ']';
  run.RowsWithoutClass = "[";
  for (const int row : grade.RowsWithoutClass) {
    if (run.RowsWithoutClass.size() > 1) run.RowsWithoutClass += ',';
    run.RowsWithoutClass += std::to_string(row);
  }
  run.RowsWithoutClass += ']';
  if (!grade.Error && !grade.Classes.empty()) {
    run.Items = grade.Classes.front().Import.Data.Items;
    run.Options = grade.Classes.front().Import.Data.Options;
  }
  if (make && !grade.Error) {
    for (const ClassImport& each : grade.Classes) {
      page.ClassData.push_back({each.FileName, each.Import.Data.Bytes});
    }
  }
  return run;
}

}  // namespace

WebRun RunInPage(WebRequest request, RunObserver* observer) {
  RunRequest run;
  // The first bytes, to tell a file that is no data file by.
  const std::string head = request.DataBytes.substr(0, 1 << 16);
  run.DataBytes = std::move(request.DataBytes);
  run.FileName = Big5(request.FileName);
  run.DateTimeText = std::move(request.DateTimeText);
  run.Encoding = request.Encoding;
  run.TestBlueprint = std::move(request.TestBlueprint);
  run.RaschModel = request.RaschModel;
  run.UnexpectedAnswers = request.UnexpectedAnswers;
  RunOutput output = AnalyseData(std::move(run), observer);
  const RunResult& result = output.Result;

  WebRun page;
  page.Status = ExitStatusOf(result.Outcome);
  page.Report = JoinCrLf(output.Report);
  page.ReportUtf8 = Utf8CrLf(output.Report);

  // The window's messages after the run, in the order it shows them.
  const bool completed = result.Outcome == RunOutcome::kCompleted;
  const bool offered = completed && OffersGraphData(*result.Context);
  std::string message;
  std::string error;
  std::string blueprint;
  switch (result.Outcome) {
    case RunOutcome::kStoppedAtLimit:
      message = result.Error->ChineseMessage();
      break;
    case RunOutcome::kFailed:
      if (result.Error->Kind() == ErrorKind::kBlueprint) {
        blueprint = PageBlueprintText(*result.Error);
      } else {
        error = PageFailureText(*result.Error);
      }
      break;
    case RunOutcome::kUnreadable:
      error = PageUnreadableText(*result.Error);
      break;
    case RunOutcome::kCompleted:
      if (!offered) message = kCompletionMessage;
      break;
    case RunOutcome::kCancelled:
      break;
  }
  page.Messages = "{\"outcome\":" + JsonString(OutcomeName(result.Outcome)) +
                  ",\"notice\":" + JsonString(PageEncodingNotice(result.Encoding)) +
                  ",\"message\":" + JsonString(message) + ",\"error\":" + JsonString(error) +
                  ",\"offer\":" + (offered ? "true" : "false") +
                  ",\"question\":" + JsonString(kSaveQuestion) +
                  ",\"lines\":" + std::to_string(output.Report.size()) +
                  ",\"firstResult\":" + std::to_string(ReportHeader("", "").size()) +
                  ",\"door\":" + JsonString(DoorOf(head, result)) +
                  ",\"blueprint\":" + JsonString(blueprint) + "}";

  if (offered) {
    page.GraphData = JoinCrLf(output.GraphData);
    ChartPicture chart = DrawChartPicture(output.GraphData, PictureFormat::kSvg, nullptr);
    page.ChartSvg = std::move(chart.Bytes);
  }
  page.Result = std::move(output.Result);
  page.ReportLines = std::move(output.Report);
  return page;
}

WebBlueprint BlueprintInPage(std::string_view bytes) {
  WebBlueprint page;
  try {
    page.TestBlueprint =
        std::make_shared<const Blueprint>(ReadBlueprint(bytes, InputEncoding::kAuto));
  } catch (const RunError& e) {
    page.Error = "細目表無法使用\n\n原因:" + e.ChineseMessage() +
                 "\n\n請修正細目表後再按「細目表…」選一次；目前的分析結果不變。";
  }
  return page;
}

WebExports ExportsOf(const RunResult& result) {
  const ResultExports exports(result);
  WebExports page{exports.JsonText(), exports.StudentsCsv(), exports.ItemsCsv(), {}, {}};
  if (result.Context && result.Context->Objectives.Given()) {
    page.ObjectivesCsv = exports.ObjectivesCsv();
    page.StudentObjectivesCsv = exports.StudentObjectivesCsv();
  }
  return page;
}

std::string PrintedPages(const Lines& report) {
  TextPages pages;
  PrintReport(report, PresetPageRange(report.size()), pages);
  return pages.Text();
}

WebImport ImportInPage(const WebImportRequest& request) {
  WebImport page;
  const std::string sheets = SheetsJson(request.TableBytes);
  Table table;
  const auto problem = [&page, &sheets, &table](const std::string& text, const RunError& error,
                                                const std::string& grid) {
    page.Messages = "{\"ok\":false,\"exitStatus\":" + std::to_string(ImportExitStatus(error)) +
                    ",\"status\":" + JsonString(text) + ",\"problem\":" + PlaceJson(error) +
                    ",\"sheets\":" + sheets + ",\"sheet\":" + JsonString(table.Sheet.value_or("")) +
                    ",\"summary\":\"\",\"badRows\":[],\"classes\":[],\"rowsWithoutClass\":[]" +
                    ",\"grid\":" + grid + "}";
  };
  try {
    table = ReadTable(request.TableBytes, request.TableEncoding, request.Sheet);
  } catch (const RunError& e) {
    problem("無法讀取表格：" + e.ChineseMessage(), e, "null");
    return page;
  }
  const std::string grid = GridJson(table);
  ImportOptions options = request.Options;
  if (options.Label.empty()) options.Label = LabelOfTableFile(request.FileName);
  TableLayout layout;
  try {
    if (!request.VersionMap.empty()) options.Versions = ParseVersionMap(request.VersionMap);
    layout = DetectLayout(table, options);
  } catch (const RunError& e) {
    problem(e.ChineseMessage(), e, grid);
    return page;
  }
  const bool whole_grade = !options.ClassColumn.empty();
  const ImportRun run = whole_grade ? GradeRun(table, layout, options, request.Make, page)
                                    : TableRun(table, layout, options, request.Make, page);
  std::string rows = "[";
  for (const RunError& row : run.BadRows) {
    if (rows.size() > 1) rows += ',';
    rows += "{\"row\":" + std::to_string(row.Place().Row) +
            ",\"column\":" + std::to_string(row.Place().Column) +
            ",\"text\":" + JsonString(row.ChineseMessage()) + "}";
  }
  rows += ']';
  const bool ok = !run.Error;
  page.Messages =
      std::string("{\"ok\":") + (ok ? "true" : "false") +
      ",\"exitStatus\":" + std::to_string(ok ? kExitOk : ImportExitStatus(*run.Error)) +
      ",\"status\":" + JsonString(ok ? run.Summary : run.ErrorText) +
      ",\"problem\":" + (ok ? "null" : PlaceJson(*run.Error)) + ",\"sheets\":" + sheets +
      ",\"sheet\":" + JsonString(table.Sheet.value_or("")) +
      ",\"summary\":" + JsonString(run.Summary) +
      ",\"idColumns\":" + JsonString(ColumnLetterList(layout.IdColumns)) +
      ",\"responseColumns\":" + JsonString(ColumnLetterList(layout.ResponseColumns)) +
      ",\"criterionColumn\":" +
      JsonString(layout.CriterionColumn ? ColumnLetters(layout.CriterionColumn) : "") +
      ",\"keyRow\":" + std::to_string(layout.KeyRow) +
      ",\"headerRow\":" + (layout.HeaderRow ? "true" : "false") +
      ",\"items\":" + std::to_string(run.Items) + ",\"options\":" + JsonString(run.Options) +
      ",\"examinees\":" + std::to_string(run.Examinees) + ",\"badRows\":" + rows +
      (whole_grade
           ? ",\"classColumn\":" + JsonString(ColumnLetterList(ParseColumns(options.ClassColumn)))
           : std::string()) +
      ",\"classes\":" + run.Classes + ",\"rowsWithoutClass\":" + run.RowsWithoutClass +
      ",\"grid\":" + grid + "}";
  return page;
}

std::string BatchInPage(const WebBatchRequest& request) {
  BatchOptions options;
  for (const auto& file : request.DataFiles) options.DataFiles.emplace_back(file);
  options.OutputFolder = request.OutputFolder;
  options.Html = true;
  options.Json = true;
  options.Jobs = 1;  // the worker has no threads: one class after another
  options.DateTimeText = request.DateTimeText;
  options.NamesWithoutFolders = true;
  options.OnClassDone = request.OnClassDone;
  const BatchResult result = Batch(options);
  std::string json = "{\"status\":" + std::to_string(result.ExitStatus) + ",\"failure\":" +
                     JsonString(result.Failure ? result.Failure->ChineseMessage() : "") +
                     ",\"classes\":[";
  for (size_t i = 0; i < result.Classes.size(); ++i) {
    const ClassRun& c = result.Classes[i];
    const std::u8string file = c.DataFile.u8string();
    if (i > 0) json += ',';
    json += "{\"name\":" + JsonString(c.Name) +
            ",\"file\":" + JsonString(std::string(file.begin(), file.end())) +
            ",\"outcome\":" + JsonString(OutcomeName(c.Outcome)) +
            ",\"status\":" + std::to_string(c.Status) +
            ",\"inSchool\":" + (c.InSchool ? "true" : "false") +
            ",\"error\":" + JsonString(c.Error ? c.Error->ChineseMessage() : "") + "}";
  }
  return json + "]}";
}

}  // namespace vodeza
