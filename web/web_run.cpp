#include "web/web_run.h"

#include <string>
#include <utility>

#include "base/text.h"
#include "chart/chart_picture.h"
#include "export/result_json.h"
#include "input/import_texts.h"
#include "input/table_reader.h"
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

// The import dialog's messages when the table cannot become a data file:
// `text` says why, in the teacher's words.
std::string ImportProblemMessages(const std::string& text) {
  return "{\"ok\":false,\"status\":" + JsonString(text) + "}";
}

}  // namespace

WebRun RunInPage(WebRequest request, RunObserver* observer) {
  RunRequest run;
  run.DataBytes = std::move(request.DataBytes);
  run.FileName = Big5(request.FileName);
  run.DateTimeText = std::move(request.DateTimeText);
  run.Encoding = request.Encoding;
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
  switch (result.Outcome) {
    case RunOutcome::kStoppedAtLimit:
      message = result.Error->ChineseMessage();
      break;
    case RunOutcome::kFailed:
      error = RunFailureText(*result.Error);
      break;
    case RunOutcome::kUnreadable:
      error = UnreadableFileText(*result.Error);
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
                  ",\"lines\":" + std::to_string(output.Report.size()) + "}";

  if (offered) {
    page.GraphData = JoinCrLf(output.GraphData);
    ChartPicture chart = DrawChartPicture(output.GraphData, PictureFormat::kSvg, nullptr);
    page.ChartSvg = std::move(chart.Bytes);
  }
  page.Result = std::move(output.Result);
  page.ReportLines = std::move(output.Report);
  return page;
}

WebExports ExportsOf(const RunResult& result) {
  const ResultExports exports(result);
  return {exports.JsonText(), exports.StudentsCsv(), exports.ItemsCsv()};
}

std::string PrintedPages(const Lines& report) {
  TextPages pages;
  PrintReport(report, PresetPageRange(report.size()), pages);
  return pages.Text();
}

WebImport ImportInPage(const WebImportRequest& request) {
  WebImport page;
  Table table;
  try {
    table = ReadTable(request.TableBytes, InputEncoding::kAuto);
  } catch (const RunError& e) {
    page.Messages = ImportProblemMessages("無法讀取表格: " + e.ChineseMessage());
    return page;
  }
  ImportOptions options = request.Options;
  if (options.Label.empty()) options.Label = LabelOfTableFile(request.FileName);
  TableLayout layout;
  try {
    layout = DetectLayout(table, options);
    if (request.Make) page.DataBytes = ImportTable(table, options).Bytes;
  } catch (const RunError& e) {
    page.DataBytes.clear();
    page.Messages = ImportProblemMessages(e.ChineseMessage());
    return page;
  }
  page.Messages = "{\"ok\":true,\"status\":" + JsonString(LayoutStatus(layout)) +
                  ",\"idColumns\":" + JsonString(ColumnLetterList(layout.IdColumns)) +
                  ",\"responseColumns\":" + JsonString(ColumnLetterList(layout.ResponseColumns)) +
                  ",\"criterionColumn\":" +
                  JsonString(layout.CriterionColumn ? ColumnLetters(layout.CriterionColumn) : "") +
                  ",\"keyRow\":" + std::to_string(layout.KeyRow) +
                  ",\"headerRow\":" + (layout.HeaderRow ? "true" : "false") + "}";
  return page;
}

}  // namespace vodeza
