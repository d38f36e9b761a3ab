#include "html/student_sheets.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "ctt/plot_figures.h"
#include "html/html_report.h"
#include "html/put.h"
#include "report/caution_tables.h"

namespace vodeza {
namespace {

// Sizes in points and millimetres: the sheet is made for paper. Every sheet
// but the first begins a new page.
constexpr const char* kStyle = R"(
:root { color-scheme: light; }
body { font-family: "Noto Sans CJK TC", "Noto Sans TC", "Source Han Sans TC", "Microsoft JhengHei",
  "PingFang TC", "Heiti TC", "AR PL UMing TW", "PMingLiU", sans-serif; color: #1a1a1a;
  margin: 0; padding: 1rem 0; background: #e8e8e8; font-size: 10.5pt; line-height: 1.45; }
.sheet, .notice { box-sizing: border-box; width: 210mm; min-height: 297mm; margin: 0 auto 1rem;
  padding: 12mm 14mm; background: #fff; box-shadow: 0 1px 4px rgba(0, 0, 0, .3); }
.notice { min-height: 0; }
.sheet + .sheet, .notice + .sheet { break-before: page; page-break-before: always; }
.head { display: flex; justify-content: space-between; align-items: baseline;
  border-bottom: 2px solid #333; padding-bottom: 1.5mm; }
.head h1 { font-size: 17pt; margin: 0; }
.head .test { margin: 0; text-align: right; }
dl.who { display: flex; flex-wrap: wrap; gap: 1mm 8mm; margin: 2mm 0 0; font-size: 12pt; }
dl.who div { display: flex; gap: 2mm; }
dl.who dt { color: #444; }
dl.who dd { margin: 0; font-weight: bold; }
.id { white-space: nowrap; }
h2 { font-size: 12.5pt; margin: 4mm 0 1mm; border-left: 4px solid #333; padding-left: 2mm;
  break-after: avoid; page-break-after: avoid; }
h2 + p { break-after: avoid; page-break-after: avoid; }
.head, dl.who, .score, .pattern, .note { break-inside: avoid; page-break-inside: avoid; }
p { margin: 1mm 0; }
.figures { display: flex; flex-wrap: wrap; gap: 1mm 7mm; margin: 1mm 0; }
.figures b { font-size: 13pt; }
figure { margin: 1mm 0; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-size: 9pt; color: #333; }
svg.distribution { width: 130mm; height: auto; display: block; }
svg text { font-size: 11px; fill: #1a1a1a; }
.bar rect { fill: #c8c8c8; stroke: #555; stroke-width: .5; }
.bar rect.own { fill: #1a1a1a; stroke: #000; }
line.mean { stroke: #000; stroke-width: 1.5; stroke-dasharray: 5 3; }
.axis line { stroke: #333; }
.reading { margin: 1mm 0; font-size: 9pt; color: #333; }
.lists { display: grid; grid-template-columns: 1fr 1fr; gap: 0 6mm; align-items: start; }
.lists p { font-size: 9.5pt; }
.caution { font-size: 11.5pt; }
.items { display: flex; flex-wrap: wrap; gap: 2mm 5mm; align-items: flex-start; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums;
  break-inside: avoid; page-break-inside: avoid; }
td, th { border: 1px solid #999; padding: .3mm 2mm; text-align: center; }
th { background: #eee; font-weight: normal; font-size: 9.5pt; white-space: nowrap; }
.empty { color: #333; }
.note .line { border-bottom: 1px solid #777; height: 8mm; }
.message { border: 2px solid #b00000; padding: 2mm 4mm; background: #fff3f3; }
@page { size: A4; margin: 12mm 14mm;
  @top-right { font-family: "Noto Sans CJK TC", "Noto Sans TC", "Microsoft JhengHei", sans-serif;
    font-size: 8pt; color: #555; vertical-align: bottom; } }
@media print {
  body { background: none; padding: 0; }
  .sheet, .notice { width: auto; min-height: 0; margin: 0; padding: 0; box-shadow: none; }
}
)";

// Added to the style of a run given the test's blueprint, for the objectives
// the student has not reached.
constexpr const char* kObjectivesStyle = R"(.objectives h2 { margin-top: 3mm; }
.objectives p { font-size: 9.5pt; }
.objectives table { width: 100%; font-size: 9.5pt; line-height: 1.25; }
.objectives td { padding: 0 2mm; }
.objectives td.text { text-align: left; }
)";

// The rows of a table of items: a longer list goes on in another table
// beside it, so that a list is read down and then across.
constexpr size_t kRowsPerTable = 10;
// The ruled lines of the teacher's note.
constexpr int kNoteLines = 4;

// UTF-8 text as a CSS string, quotes included: every ASCII character but
// letters, digits and spaces as its escape, so that nothing in it can end the
// string or the style element.
std::string CssString(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || std::isalnum(byte) || c == ' ') {
      out += c;
    } else {
      Put(out, "\\{:x} ", byte);
    }
  }
  out += '"';
  return out;
}

std::string Trimmed(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// What a student's class usually means, as the teacher's guide reads it.
std::string_view ClassReading(CautionClass c) {
  switch (c) {
    case CautionClass::kA:
      return "成績好，學習穩定";
    case CautionClass::kAPrime:
      return "成績好，但有不少不該錯的錯：可能粗心或某些觀念有漏洞";
    case CautionClass::kB:
      return "成績中等，作答型態穩定";
    case CautionClass::kBPrime:
      return "成績中等，作答不穩定，學習不夠扎實";
    case CautionClass::kC:
      return "成績較差，但作答型態穩定：基礎不足";
    case CautionClass::kCPrime:
      break;
  }
  // Handed to the student and the parents: what the class means, gently.
  return "答對率未滿一半，答對與答錯的題又和全班的難易順序不太一致：可能有些觀念還不穩定，"
         "或有些題是猜的；可以和老師一起看下面的題，找出先補強的地方";
}

// What the sheets read of a run besides its records: the header lines' texts
// in UTF-8.
struct SheetHeading {
  std::string Label;  // the test's label, escaped
  std::string Class;  // escaped
  std::string Date;   // escaped
  char BlankCode = 0;
  char OmitCode = 0;
};

SheetHeading HeadingOf(const RunContext& run, std::string_view date_time_text) {
  SheetHeading heading;
  if (run.DataLines.size() > 3) heading.Label = XmlEscaped(ToUtf8(run.DataLines[3]));
  heading.Class = XmlEscaped(ClassNameOfFile(run.DataFileName));
  heading.Date = XmlEscaped(date_time_text);
  if (!run.DataLines.empty()) {
    const std::string_view blank = Columns(run.DataLines[0], 5, 5);
    const std::string_view omit = Columns(run.DataLines[0], 7, 7);
    if (!blank.empty() && blank[0] != ' ') heading.BlankCode = blank[0];
    if (!omit.empty() && omit[0] != ' ') heading.OmitCode = omit[0];
  }
  return heading;
}

// A student's answer to item `j` as the sheet shows it: the character of the
// line, with what the blank and the omit codes mean; a blank or a short line
// left it unanswered.
std::string AnswerText(const RunContext& run, const SheetHeading& heading, const Student& student,
                       int32_t j) {
  const std::string_view responses = run.Responses(student);
  const auto at = static_cast<size_t>(j);
  if (at >= responses.size() || responses[at] == ' ') return "（空白）";
  const char answer = responses[at];
  std::string text = XmlEscaped(ToUtf8(std::string_view(&answer, 1)));
  if (answer == heading.BlankCode) text += "（空白）";
  if (answer == heading.OmitCode) text += "（未答）";
  return text;
}

void Head(std::string& out, const SheetHeading& heading, const Student& student) {
  out += "<header class=\"head\"><h1>學生診斷單</h1><p class=\"test\">";
  out += heading.Label;
  if (!heading.Label.empty() && !heading.Date.empty()) out += "　";
  out += heading.Date;
  out += "</p></header>\n<dl class=\"who\">";
  Put(out, "<div><dt>班級</dt><dd>{}</dd></div>", heading.Class);
  Put(out, "<div><dt>學號</dt><dd class=\"id\">{}</dd></div>", XmlEscaped(ToUtf8(student.Id)));
  out += "</dl>\n";
}

// The class's score distribution, small, the student's bar black and named.
void Distribution(std::string& out, const RunContext& run, const std::vector<ScoreBin>& bins,
                  const Student& student) {
  constexpr double kLeft = 34, kRight = 604, kTop = 22, kBottom = 112, kWidth = 620, kHeight = 146;
  const int scores = run.K() + 1;  // 0 to K
  int32_t most = 1;
  for (const ScoreBin& bin : bins) most = std::max(most, bin.Count);
  const auto x = [&](double score) { return kLeft + (score + 0.5) / scores * (kRight - kLeft); };
  const auto y = [&](double count) { return kBottom - count / most * (kBottom - kTop); };
  Put(out,
      "<figure><svg class=\"distribution\" xmlns=\"http://www.w3.org/2000/svg\" "
      "viewBox=\"0 0 {} {}\" role=\"img\" aria-label=\"全班得分分布\">\n",
      kWidth, kHeight);
  out += "<g class=\"bar\">";
  for (const ScoreBin& bin : bins) {
    if (bin.Count == 0) continue;
    const bool own = student.Score >= bin.Low && student.Score <= bin.High;
    Put(out, "<rect{} x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\"/>",
        own ? " class=\"own\"" : "", x(bin.Low - 0.5), y(bin.Count),
        x(bin.High + 0.5) - x(bin.Low - 0.5), kBottom - y(bin.Count));
  }
  out += "</g>\n";
  // The student's score named above its bar; the class's mean as a dashed line.
  const double own_x = x(student.Score);
  int32_t own_count = 0;
  for (const ScoreBin& bin : bins) {
    if (student.Score >= bin.Low && student.Score <= bin.High) own_count = bin.Count;
  }
  Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">你 ▼</text>\n", own_x,
      y(own_count) - 4);
  const double mean = run.Totals.MeanScore;
  Put(out,
      "<line class=\"mean\" x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\"/>"
      "<text x=\"{0:.1f}\" y=\"{3}\" text-anchor=\"middle\">全班平均</text>\n",
      x(mean), kTop - 8, kBottom, kTop - 10);
  // The axis with a tick at every `step` scores, 0 and K always.
  int step = 1;
  for (const int nice : {1, 2, 5, 10, 20, 25, 50}) {
    step = nice;
    if (scores / nice <= 10) break;
  }
  Put(out, "<g class=\"axis\"><line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>", kLeft, kBottom,
      kRight, kBottom);
  for (int s = 0; s <= run.K(); ++s) {
    if (s % step != 0 && s != run.K()) continue;
    if (s != run.K() && run.K() - s < step / 2) continue;  // no label over K's
    Put(out,
        "<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\"/>"
        "<text x=\"{0:.1f}\" y=\"{3}\" text-anchor=\"middle\">{4}</text>",
        x(s), kBottom, kBottom + 4, kBottom + 16, s);
  }
  Put(out,
      "</g>\n<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">得分</text>"
      "<text x=\"4\" y=\"{}\">人數</text><text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n",
      (kLeft + kRight) / 2, kHeight - 2, kTop - 10, kLeft - 4, kTop + 4, most);
  out += "</svg>";
  Put(out,
      "<figcaption>長條是全班得到各分數的人數 (最高的長條 {} 人)；黑色長條是你的分數所在，"
      "虛線是全班平均。</figcaption></figure>\n",
      most);
}

void Score(std::string& out, const RunContext& run, const std::vector<ScoreBin>& bins,
           const Student& student, const StudentSheetOptions& options) {
  out += "<section class=\"score\"><h2>成績</h2>\n<p class=\"figures\">";
  Put(out, "<span>得分 <b>{}</b> 分 (共 {} 題)</span>", student.Score, run.K());
  Put(out, "<span>答對率 <b>{}%</b></span>", Format00(student.Percent));
  Put(out, "<span>全班平均 <b>{}</b> 分</span>", Format00(run.Totals.MeanScore));
  if (options.Rank) {
    Put(out, "<span>全班第 <b>{}</b> 名 (共 {} 人)</span>", student.Rank, run.N());
  }
  out += "</p>\n";
  Distribution(out, run, bins, student);
  out += "</section>\n";
}

void Pattern(std::string& out, const Student& student) {
  const std::string mark = Trimmed(CautionMarkText(student.Mark));
  const std::string class_name = Trimmed(CautionClassText(student.Class));
  out += "<section class=\"pattern\"><h2>作答型態</h2>\n";
  Put(out, "<p class=\"caution\">注意指標 <b>{}</b>{}{}，屬於 <b>{}</b> 類：{}。</p>\n",
      Format00(student.Caution), mark.empty() ? "" : " ", mark, class_name,
      ClassReading(student.Class));
  out +=
      "<p class=\"reading\">注意指標看答對與答錯的題目合不合常理：0 表示答對的都是全班較多人答對的"
      "題目、答錯的都是較難的題目；指標越大，「依分數應該會、卻答錯」與「不容易、卻答對」的情形越多"
      "，0.5 以上 "
      "(類別加撇，如 A') 就值得留意。類別的字母看答對率：A 是 75% 以上，B 是 50% 以上，C 是"
      "未滿 50%。</p>\n</section>\n";
}

// The items of a list in tables of kRowsPerTable rows, read down then across.
void ItemTables(std::string& out, const RunContext& run, const SheetHeading& heading,
                const Student& student, std::span<const int32_t> items) {
  out += "<div class=\"items\">";
  for (size_t first = 0; first < items.size(); first += kRowsPerTable) {
    out +=
        "<table><thead><tr><th>題號</th><th>你的答案</th><th>正確答案</th><th>全班答對率</th>"
        "</tr></thead><tbody>\n";
    for (size_t r = first; r < std::min(items.size(), first + kRowsPerTable); ++r) {
      const Item& item = run.Items[static_cast<size_t>(items[r])];
      Put(out, "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}%</td></tr>\n", item.ItemNo,
          AnswerText(run, heading, student, items[r]), XmlEscaped(ToUtf8(item.Key)),
          Format00(item.Percent));
    }
    out += "</tbody></table>\n";
  }
  out += "</div>\n";
}

// The two lists are relative to the student's own score s: the first s items
// in the class's order of percent right are those the score says the student
// should know. An item there may still be one that most of the class missed,
// and one after them one that most knew, so no sentence says how many of the
// class knew an item: its percent right is in the table.
void Lists(std::string& out, const RunContext& run, const SheetHeading& heading,
           const Student& student) {
  out += "<div class=\"lists\"><section class=\"wrong\"><h2>依你的分數應該會、卻答錯的題</h2>\n";
  if (student.Score == 0) {
    out += "<p>你這次沒有答對的題，依分數沒有應該會的題。</p>\n";
  } else {
    Put(out,
        "<p>你答對 {0} 題。把全部 {1} 題依全班答對率由高到低排好，前 {0} 題是依你的分數應該會的"
        "題；其中你答錯的列在下面 (依全班答對率由高到低)，值得回頭複習。</p>\n",
        student.Score, run.K());
  }
  if (student.UnexpectedCount == 0) {
    if (student.Score > 0) out += "<p class=\"empty\">沒有這樣的題目。</p>\n";
  } else {
    ItemTables(out, run, heading, student, run.UnexpectedWrong(student));
  }
  out += "</section>\n<section class=\"right\"><h2>依你的分數不容易、卻答對的題</h2>\n";
  if (student.Score > 0) {
    Put(out,
        "<p>前 {} 題以外的題，依你的分數不容易答對；其中你答對的列在下面 (依全班答對率由高到低)。"
        "答對是好事；如果上一張表的題也不少，有些可能是猜對的，可以請老師一起看看。</p>\n",
        student.Score);
  }
  if (student.UnexpectedCount == 0) {
    out += "<p class=\"empty\">沒有這樣的題目。</p>\n";
  } else {
    ItemTables(out, run, heading, student, run.UnexpectedRight(student));
  }
  out += "</section></div>\n";
}

// The objectives of the test's blueprint that the student has not reached,
// with the student's right answers in each and its items to go back over.
void NotReached(std::string& out, const ObjectiveFigures& figures,
                const StudentObjectives& standing) {
  std::string dimensions;
  for (const std::string& d : figures.Dimensions) {
    dimensions += (dimensions.empty() ? "" : "、") + ("「" + XmlEscaped(d) + "」");
  }
  const std::string mastery = fmt::format("{}", figures.Mastery);  // 60, 62.5
  out += "<section class=\"objectives\"><h2>還沒達到的學習目標</h2>\n";
  Put(out,
      "<p>細目表按{}把題目分成學習目標；下面是你答對不到 {}% 的目標，可以照著題號回頭複習。"
      "</p>\n",
      dimensions, mastery);
  if (standing.NotReached.empty()) {
    out += "<p class=\"empty\">每一個學習目標你都已經達到。</p>\n</section>\n";
    return;
  }
  out +=
      "<table><thead><tr><th>分類</th><th>學習目標</th><th>你答對</th><th>答對率</th>"
      "<th>題號</th></tr></thead><tbody>\n";
  for (const int32_t o : standing.NotReached) {
    const Objective& objective = figures.Objectives[static_cast<size_t>(o)];
    const StudentObjective& own = standing.Objectives[static_cast<size_t>(o)];
    Put(out,
        "<tr><td class=\"text\">{}</td><td class=\"text\">{}</td><td>{} / {} 題</td>"
        "<td>{}%</td><td class=\"text\">{}</td></tr>\n",
        XmlEscaped(figures.Dimensions[static_cast<size_t>(objective.Dimension)]),
        XmlEscaped(objective.Name), own.Right, own.Items, Format00(own.Percent),
        ItemList(objective.Items));
  }
  out += "</tbody></table>\n</section>\n";
}

void Note(std::string& out) {
  out += "<section class=\"note\"><h2>老師的話</h2>\n";
  for (int line = 0; line < kNoteLines; ++line) out += "<div class=\"line\"></div>";
  out += "\n</section>\n";
}

}  // namespace

std::string ClassNameOfFile(std::string_view report_file_name) {
  // In UTF-8 a backslash is never part of a character, as it may be in code
  // page 950.
  std::string name = ToUtf8(report_file_name);
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) {
    name.erase(0, slash + 1);
  }
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string StudentSheets(const RunResult& result, std::string_view date_time_text,
                          const StudentSheetOptions& options) {
  const RunContext* run = result.Context.get();
  std::string label;
  if (run && run->DataLines.size() > 3) label = ToUtf8(run->DataLines[3]);
  std::string out;
  Put(out,
      "<!DOCTYPE html>\n<html lang=\"zh-Hant\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>學生診斷單{}{}</title>\n<style>{}",
      label.empty() ? "" : "：", XmlEscaped(label), kStyle);
  const bool sheets = result.HasReached(Stage::kStudentCaution);
  // The objectives are computed after the students' caution indices: a run
  // that stops between them has sheets without the objectives.
  const bool objectives = result.HasReached(Stage::kItemCaution) && run->Objectives.Given();
  if (objectives) out += kObjectivesStyle;
  if (sheets) {
    // Each sheet is printed on pages of its own, which name the student at
    // the top: a sheet that goes on over a page is still known by its pages.
    const std::string class_name = ClassNameOfFile(run->DataFileName);
    for (const Student& student : run->Students) {
      Put(out,
          "#student-{0} {{ page: student-{0}; }}\n@page student-{0} {{ @top-right {{ content: {1}; "
          "}} }}\n",
          student.SeqNo, CssString(class_name + "　學號 " + ToUtf8(student.Id)));
    }
  }
  out += "</style>\n</head>\n<body>\n";
  if (const auto message = RunOutcomeMessage(result)) {
    Put(out, "<section class=\"notice\"><p class=\"message\" role=\"alert\">{}</p>",
        XmlEscaped(*message));
    if (!result.HasReached(Stage::kStudentCaution)) {
      out += "<p>分析沒有算到學生注意指標，無法製作學生診斷單。</p>";
    }
    out += "</section>\n";
  }
  if (sheets) {
    const SheetHeading heading = HeadingOf(*run, date_time_text);
    const std::vector<ScoreBin> bins = ScoreHistogram(*run);
    for (size_t s = 0; s < run->Students.size(); ++s) {
      const Student& student = run->Students[s];
      Put(out, "<article class=\"sheet\" id=\"student-{}\">\n", student.SeqNo);
      Head(out, heading, student);
      Score(out, *run, bins, student, options);
      Pattern(out, student);
      Lists(out, *run, heading, student);
      if (objectives) NotReached(out, run->Objectives, run->Objectives.Students[s]);
      Note(out);
      out += "</article>\n";
    }
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace vodeza
