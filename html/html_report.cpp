#include "html/html_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/format.h"
#include "base/text.h"
#include "chart/svg_document_canvas.h"
#include "ctt/item_analysis.h"
#include "ctt/plot_figures.h"
#include "ctt/score_stats.h"
#include "html/plots.h"
#include "html/put.h"
#include "input/blueprint.h"
#include "report/caution_tables.h"
#include "report/two_way_table.h"
#include "sp/disparity.h"

namespace vodeza {
namespace {

constexpr const char* kStyle = R"(
:root { color-scheme: light; }
body { font-family: "Noto Sans CJK TC", "Noto Sans TC", "Source Han Sans TC", "Microsoft JhengHei",
  "PingFang TC", "Heiti TC", "AR PL UMing TW", "PMingLiU", sans-serif; color: #1a1a1a;
  max-width: 60rem; margin: 0 auto; padding: 1rem 1.5rem; line-height: 1.5; }
h1 { font-size: 1.6rem; margin: .2rem 0 .6rem; }
h2 { font-size: 1.25rem; border-bottom: 2px solid #333; padding-bottom: .15rem; margin-top: 2rem;
  break-after: avoid; }
h3 { font-size: 1.05rem; margin: .2rem 0; break-after: avoid; }
figure { margin: .5rem 0; break-inside: avoid; }
figcaption { font-size: .9rem; color: #333; }
svg.plot { width: 100%; max-width: 40rem; height: auto; display: block; }
svg.spchart { max-width: 100%; height: auto; display: block; }
svg text { font-size: 12px; fill: #1a1a1a; }
svg text.title { font-size: 13px; }
.grid line { stroke: #e2e2e2; }
.axis line { stroke: #333; }
.bound line { stroke: #333; stroke-width: 1.5; stroke-dasharray: 5 3; }
rect.primed { fill: #f5ead0; }
.point circle, circle.dot { fill: #0072b2; fill-opacity: .75; stroke: #fff; stroke-width: .5; }
.point circle.flagged, circle.flag { fill: #d55e00; fill-opacity: 1; stroke: #000; stroke-width: 1; }
.density rect, rect.cell { fill: #0072b2; }
.label text { font-size: 10px; fill: #8a3300; }
.itemno text { font-size: 9px; fill: #444; }
.region text { font-size: 16px; font-weight: bold; fill: #555; }
.bar rect, rect.barswatch { fill: #8c8c8c; stroke: #333; }
.mean line, line.meanswatch { stroke: #000; stroke-width: 2.5; }
.sd line, line.sdswatch { stroke: #000; stroke-width: 1.5; stroke-dasharray: 6 4; }
text.end { font-size: 11px; font-weight: bold; }
svg.trace text, svg.trace text.title { font-size: 14px; }
svg.trace text.end { font-size: 13px; }
.mean text, .sd text, .label text, .itemno text, .region text, text.end {
  paint-order: stroke; stroke: #ffffff; stroke-width: 3px; stroke-linejoin: round; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; margin: .3rem 0; }
td, th { border: 1px solid #bbb; padding: .1rem .5rem; text-align: right; }
th { background: #eee; font-weight: normal; white-space: nowrap; }
td.name { word-break: keep-all; }
.id, .whole, #students td:first-child { white-space: nowrap; }
/* A line that introduces what follows stays with it, and whole: a paragraph
   that may break lets Chromium leave its heading and first line behind. */
.lead, details > summary { break-after: avoid; break-inside: avoid; }
table.overview th { text-align: left; }
table.overview td { text-align: left; }
td.text { text-align: left; }
details { margin: .3rem 0 .8rem; }
details summary { cursor: pointer; color: #333; }
.item { break-inside: avoid; page-break-inside: avoid; border-top: 1px solid #999;
  padding-top: .4rem; margin-top: 1rem; }
.item svg.plot { max-width: 26rem; }
.message { border: 2px solid #b00000; padding: .4rem 1rem; background: #fff3f3; }
.reading { margin: .4rem 0; }
ul.attention li { margin: .15rem 0; }
.key { font-weight: bold; }
@page { size: A4; margin: 14mm 12mm 16mm;
  @bottom-center { content: counter(page) " / " counter(pages); font-size: 9pt; } }
@media print {
  body { max-width: none; padding: 0; font-size: 10.5pt; }
  h2 { margin-top: 1rem; }
  /* The tables folded on the screen are printed open: most of their figures
     are in no plot. The details' content is opened through its
     ::details-content box (Chromium hides it by content-visibility, the
     standard's sheet by display), so that the page keeps one copy of each
     table, the screen keeps its folds and nothing runs; a browser without
     ::details-content (Chromium before 131) prints them folded as before. */
  details::details-content { content-visibility: visible; display: block; }
  details > summary { list-style: none; margin-top: .4rem; }
  details > summary::-webkit-details-marker { display: none; }
  /* The options of three items side by side, their plots and tables small. */
  #items { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); column-gap: 4mm; }
  #items > :not(.item) { grid-column: 1 / -1; }
  .item { margin-top: .2rem; padding-top: .1rem; font-size: 6.5pt; line-height: 1.2; }
  .item h3 { font-size: 8.5pt; margin: 0; }
  .item figure { margin: 0; }
  .item svg.plot { max-width: none; }
  .item table { margin: .1rem 0; }
  .item td, .item th { padding: 0 .15rem; }
  .item details > summary { margin-top: 0; }
}
)";

// The rules of the section of learning objectives, only in its pages: a
// page without the section keeps its style as it was.
constexpr const char* kObjectivesStyle =
    R"(table.blueprint td { text-align: center; min-width: 5rem; }
table.blueprint th { text-align: left; }
ul.groups li { margin: .3rem 0; }
)";

// A figure the overview shows: "0.00", or 無法計算 where it is NaN or the
// run's error stands in its place (the reason is said once, under the table,
// or is the run's message above it).
constexpr const char* kNotComputed = "無法計算";
bool Computed(const Checked<Extended>& figure) {
  return figure.Ok() && std::isfinite(static_cast<double>(figure.Get()));
}
std::string OverviewFigure(const Checked<Extended>& figure) {
  return Computed(figure) ? Format00(figure.Get()) : std::string(kNotComputed);
}

// A figure in a table: its text, or a dash where it is NaN.
std::string TableFigure(Extended value, std::string (*format)(Extended)) {
  return std::isfinite(static_cast<double>(value)) ? format(value) : std::string("—");
}
std::string Table0000(Extended value) { return TableFigure(value, Format0000); }
std::string TablePoint2(Extended value) { return TableFigure(value, FormatPoint2); }

// Why the figures that divide by the spread of the scores cannot be
// computed; empty for scores that vary.
std::string NoSpreadReason(const RunContext& run) {
  switch (ScoreSpreadOf(run)) {
    case ScoreSpread::kOneExaminee:
      return "只有一位學生，分數沒有差異";
    case ScoreSpread::kAllFull:
      return "每位學生都答對全部題目，分數沒有差異";
    case ScoreSpread::kAllZero:
      return "每位學生都答錯全部題目，分數沒有差異";
    case ScoreSpread::kAllSame:
      return fmt::format("每位學生都得 {} 分，分數沒有差異", run.Totals.MinScore);
    case ScoreSpread::kSpread:
      break;
  }
  return {};
}

// A student's ID, never broken across lines.
std::string IdText(const std::string& cp950_id) {
  return "<span class=\"id\">" + XmlEscaped(ToUtf8(cp950_id)) + "</span>";
}

std::string ClassName(CautionClass c) {
  std::string text(CautionClassText(c));
  if (text.back() == ' ') text.pop_back();
  return text;
}

std::string MarkName(CautionMark m) {
  std::string text(CautionMarkText(m));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What the size of the disparity coefficient means; empty where it is
// undefined (the overview says why).
std::string DisparityReading(const RunContext& run) {
  const DisparityLevel level = DisparityLevelOf(run.DisparityCoefficient);
  if (level == DisparityLevel::kUndefined) return {};
  const std::string value = Format00(run.DisparityCoefficient);
  const std::string reference = fmt::format(
      "差異係數是 S、P 兩曲線間的面積，除以同樣大小 (M = {}) 的 S-P 表之參照值 D_B = {}"
      " 換算而得",
      run.ChartSize, FormatFixed(run.DbValue, 3));
  if (level == DisparityLevel::kRegular) {
    return fmt::format(
        "差異係數 {} 小於 {:.1f}：S 曲線與 P 曲線相當接近，學生與試題的作答型態整齊，"
        "得分高的學生多半答對較易的試題。（{}。）",
        value, kRegularDisparity, reference);
  }
  if (level == DisparityLevel::kFair) {
    return fmt::format(
        "差異係數 {} 在 {:.1f} 與 {:.1f} 之間：作答型態的整齊程度屬一般，S、P "
        "曲線略有分開。（{}。）",
        value, kRegularDisparity, kIrregularDisparity, reference);
  }
  return fmt::format(
      "差異係數 {} 達 {:.1f} 以上：S、P 曲線相距甚遠，作答型態紊亂，可能試題有瑕疵、"
      "教學未達預期，或學生程度差異很大，請檢視「需要注意」所列的學生與試題。（{}。）",
      value, kIrregularDisparity, reference);
}

void Row(std::string& out, std::string_view label, std::string_view value) {
  Put(out, "<tr><th>{}</th><td>{}</td></tr>\n", label, value);
}

// Why the overview's figures shown as 無法計算 are NaN, once for all the
// figures of one reason. A figure the run's error stands in is explained by
// the run's message.
void NotComputedReasons(std::string& out, const RunResult& result,
                        const Checked<Extended>& disparity) {
  const RunContext& run = *result.Context;
  auto nan = [](const Checked<Extended>& figure) { return figure.Ok() && !Computed(figure); };
  const std::string no_spread = NoSpreadReason(run);
  std::vector<std::string> by_spread;
  bool criterion_alone = false;
  if (nan(Checked<Extended>(run.Totals.SdSample))) by_spread.emplace_back("標準差");
  if (run.HasCriterion() && nan(run.Summary.CriterionValidity)) {
    if (no_spread.empty()) {
      criterion_alone = true;
    } else {
      by_spread.emplace_back("效標關聯係數");
    }
  }
  if (result.HasReached(Stage::kStudentOrder) && nan(run.Summary.InternalConsistency)) {
    by_spread.emplace_back("KR-20");
  }
  if (result.HasReached(Stage::kDisparity) && nan(disparity)) by_spread.emplace_back("差異係數");
  if (!by_spread.empty()) {
    // "KR-20 與差異係數": a space between a Latin name and a Chinese word.
    auto latin = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    std::string names;
    for (size_t i = 0; i < by_spread.size(); ++i) {
      if (i > 0 && i + 1 == by_spread.size()) {
        names += latin(names.back()) ? " 與" : "與";
        if (latin(by_spread[i].front())) names += ' ';
      } else if (i > 0) {
        names += "、";
      }
      names += by_spread[i];
    }
    if (latin(names.back())) names += ' ';
    // Every one of these divides by the spread of the scores (or of all the
    // answers), which a class of scores that vary always has.
    Put(out, "<p class=\"reading\">{}無法計算：{}。</p>\n", names,
        no_spread.empty() ? std::string("資料不足") : no_spread);
  }
  if (criterion_alone) {
    out += "<p class=\"reading\">效標關聯係數無法計算：每位學生的效標分數都相同。</p>\n";
  }
}

void Overview(std::string& out, const RunResult& result, std::string_view date_time_text) {
  const RunContext* run = result.Context.get();
  out += "<section id=\"overview\"><h2>1. 總覽</h2>\n";
  if (const auto message = RunOutcomeMessage(result)) {
    Put(out, "<p class=\"message\" role=\"alert\">{}</p>\n", XmlEscaped(*message));
  }
  out += "<table class=\"overview\">\n";
  if (run && run->DataLines.size() > 3) {
    Row(out, "測驗別", XmlEscaped(ToUtf8(run->DataLines[3])));
  }
  if (run) Row(out, "檔名", XmlEscaped(ToUtf8(run->DataFileName)));
  Row(out, "日期", XmlEscaped(date_time_text));
  if (result.HasReached(Stage::kLoaded)) {
    Row(out, "受試者總數 (N)", std::to_string(run->N()));
    Row(out, "問題總數 (K)", std::to_string(run->K()));
  }
  if (result.HasReached(Stage::kItemStatistics)) {
    const RunTotals& t = run->Totals;
    Row(out, "平均每人得分", Format00(t.MeanScore));
    Row(out, "標準差 (分母 N−1)", OverviewFigure(Checked<Extended>(t.SdSample)));
    Row(out, "最小值 – 最大值", fmt::format("{} – {}", Format00(t.MinScore), Format00(t.MaxScore)));
    Row(out, "全距", Format00(t.Range));
    if (run->HasCriterion()) {
      Row(out, "效標關聯係數", OverviewFigure(run->Summary.CriterionValidity));
    }
  }
  if (result.HasReached(Stage::kStudentOrder)) {
    Row(out, "內部一致性係數 (KR-20)", OverviewFigure(run->Summary.InternalConsistency));
  }
  const Checked<Extended> disparity(static_cast<Extended>(run ? run->DisparityCoefficient : 0));
  if (result.HasReached(Stage::kDisparity)) Row(out, "差異係數", OverviewFigure(disparity));
  out += "</table>\n";
  if (result.HasReached(Stage::kItemStatistics)) NotComputedReasons(out, result, disparity);
  if (result.HasReached(Stage::kDisparity)) {
    const std::string reading = DisparityReading(*run);
    if (!reading.empty()) Put(out, "<p class=\"reading\">{}</p>\n", XmlEscaped(reading));
  }
  out += "</section>\n";
}

void Histogram(std::string& out, const RunResult& result) {
  const RunContext& run = *result.Context;
  html::HistogramFigures figures;
  figures.Bins = ScoreHistogram(run);
  figures.ItemCount = run.K();
  figures.Mean = run.Totals.MeanScore;
  figures.Sd = run.Totals.SdSample;
  if (result.HasReached(Stage::kGroups)) {
    figures.Low = ScoreRangeOf(run, Group::kLow);
    figures.High = ScoreRangeOf(run, Group::kHigh);
  }
  out += "<section id=\"histogram\"><h2>2. 得分分布</h2>\n<figure>";
  out += html::HistogramSvg(figures);
  Put(out, "<figcaption>每一長條是得某個分數 (或一段分數) 的人數；粗線是平均 {}",
      Format00(run.Totals.MeanScore));
  // Scores without spread (one student's SD over N - 1 is NaN) have no
  // dashed lines.
  if (std::isfinite(figures.Sd) && figures.Sd > 0) {
    Put(out, "，虛線是平均 ± 1 個標準差 ({})", Format00(figures.Sd));
  }
  out += "。";
  if (figures.High.Size > 0) {
    Put(out, "高分組 ({} 人，{} 至 {} 分) 與低分組 ({} 人，{} 至 {} 分) 以底紋標示。",
        figures.High.Size, figures.High.Lowest, figures.High.Highest, figures.Low.Size,
        figures.Low.Lowest, figures.Low.Highest);
  }
  out += "</figcaption></figure>\n";
  out +=
      "<details><summary>數據表：各分數的人數</summary><table><thead><tr><th>得分</th>"
      "<th>人數</th></tr></thead>\n";
  for (const ScoreBin& bin : figures.Bins) {
    if (bin.Low == bin.High) {
      Put(out, "<tr><td>{}</td><td>{}</td></tr>\n", bin.Low, bin.Count);
    } else {
      Put(out, "<tr><td>{} – {}</td><td>{}</td></tr>\n", bin.Low, bin.High, bin.Count);
    }
  }
  out += "</table></details>\n</section>\n";
}

void SpChart(std::string& out, const RunContext& run) {
  out += "<section id=\"sp-chart\"><h2>3. S-P 表</h2>\n<figure>";
  const bool window_chart = OffersGraphData(run);
  if (window_chart) {
    // The chart window's own drawing, from the graph data lines.
    const Lines lines = GraphDataLines(run);
    const ChartExtent size = MeasureChart(lines);
    SvgDocumentCanvas canvas(
        {std::max(size.Width, kFrameRight), std::max(size.Height, kFrameBottom)});
    try {
      DrawChart(lines, canvas);
    } catch (const RunError&) {
      // The lines come from the records: every field is a number.
    }
    std::string svg = canvas.Document();
    const size_t start = svg.find("<svg");
    svg.erase(0, start);
    svg.insert(4, " class=\"spchart\"");
    out += svg;
    out +=
        "<figcaption>學生依得分由高至低排列，試題依答對人數由多至少排列；1 為答對。紅線為 S "
        "曲線 (每位學生的得分)，橄欖色線為 P 曲線 (每題的答對人數)，綠框為作答區。</figcaption>";
  } else {
    out += html::CompactSpChartSvg(run);
    out +=
        "<figcaption>學生 (列) 依得分由高至低、試題 (行) 依答對人數由多至少排列，深色格為答對。"
        "紅線為 S 曲線 (每位學生的得分)，橄欖色虛線為 P 曲線 (每題的答對人數)。</figcaption>";
  }
  out += "</figure>\n";
  // The figures behind the curves.
  out +=
      "<details><summary>數據表：S-P 順序的試題與答對人數</summary><table>"
      "<thead><tr><th>S-P 順序</th><th>題號</th><th>答對人數</th></tr></thead>\n";
  for (size_t j = 0; j < run.SpItems.size(); ++j) {
    const Item& item = run.Items[run.SpItems[j]];
    Put(out, "<tr><td>{}</td><td>{}</td><td>{}</td></tr>\n", j + 1, item.ItemNo, item.NumRight);
  }
  out += "</table></details>\n</section>\n";
}

void StudentPlot(std::string& out, const RunContext& run) {
  const std::vector<html::PlotPoint> points = html::StudentPoints(run);
  out += "<section id=\"students\"><h2>4. 學生診斷圖</h2>\n<figure>";
  out += html::StudentPlotSvg(points);
  out +=
      "<figcaption>每一點是一位學生：橫軸是學生注意指標，縱軸是答對率。虛線是判定類別的界線 "
      "(答對率 75% 與 50%，注意指標 0.5)，六區即 A、A'、B、B'、C、C' 類；有注意記號 (* 或 **) "
      "的學生標出編號 (點擠在一起時只標出不相重疊的，全部學生列在「需要注意」)";
  if (points.size() > html::kMaxSinglePoints) {
    out += "。學生太多，以格子的深淺表示人數";
  }
  out += "。</figcaption></figure>\n";
  out +=
      "<details><summary>數據表：學生注意係數</summary><table><thead><tr><th>編號</th>"
      "<th>得分</th><th>答對率</th><th>注意指標</th><th>記號</th><th>判定類別</th></tr></thead>\n";
  for (const Student& s : run.Students) {  // thousands of rows: appended piece by piece
    out += "<tr><td class=\"text\">";
    AppendXmlEscaped(out, ToUtf8(s.Id));
    out += "</td><td>";
    out += fmt::format_int(s.Score).c_str();
    out += "</td><td>";
    out += Format00(s.Percent);
    out += "</td><td>";
    out += Format00(s.Caution);
    out += "</td><td>";
    out += MarkName(s.Mark);
    out += "</td><td>";
    out += ClassName(s.Class);
    out += "</td></tr>\n";
  }
  out += "</table></details>\n</section>\n";
}

// Why a class of one or two students has no difficulty and discrimination:
// its high and low groups are empty.
constexpr const char* kNoGroups =
    "人數不到 3 人，分不出高分組與低分組：難度、鑑別度與高、低分組的選項率無法計算，以「—」表示。";

void ItemMaps(std::string& out, const RunResult& result) {
  const RunContext& run = *result.Context;
  const bool groups = result.HasReached(Stage::kGroups);
  const bool caution = result.HasReached(Stage::kItemCaution);
  out += "<section id=\"item-map\"><h2>5. 試題圖</h2>\n";
  // The item analysis's 難度 reads the other way from the Rasch scale's.
  out +=
      "<p class=\"lead\">這裡與第 6 節的「難度」是答對的比例 (高分組與低分組答對比例的平均)："
      "數值越大，題目越容易。第 8 節 Rasch 量尺的難度則相反，越大越難。</p>\n";
  if (groups && GroupSizeOf(run.N()) == 0) {
    Put(out, "<p class=\"reading\">{}</p>\n", kNoGroups);
  } else if (groups) {
    out += "<figure>";
    out += html::ItemMapSvg(html::ItemMapPoints(run));
    out +=
        "<figcaption>每一點是一題：橫軸是難度 (高分組與低分組答對比例的平均，越大越容易)，縱軸是"
        "鑑別度 (高分組減低分組的答對比例)。鑑別度為負的試題以深色標出，底色區為負鑑別度。"
        "</figcaption></figure>\n";
  }
  if (caution) {
    out += "<figure>";
    out += html::ItemCautionSvg(html::ItemCautionPoints(run));
    out +=
        "<figcaption>每一點是一題：橫軸是問題注意指標，縱軸是答對率。虛線是判定類別的界線 "
        "(答對率 50%，注意指標 0.5)，四區即 A、A'、B、B' 類；有注意記號的試題以深色標出。"
        "</figcaption></figure>\n";
  }
  out +=
      "<details><summary>數據表：試題</summary><table><thead><tr><th>題號</th><th>答對人數</th>"
      "<th>答對率</th><th>難度</th><th>鑑別度</th><th>注意指標</th><th>記號</th><th>判定類別</th>"
      "</tr></thead>\n";
  for (const Item& item : run.Items) {
    const ItemOptionCounts* counts = groups ? item.OptionCounts.Value() : nullptr;
    Put(out,
        "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
        "<td>{}</td></tr>\n",
        item.ItemNo, item.NumRight, Format00(item.Percent),
        counts ? Table0000(counts->Difficulty) : "—",
        counts ? Table0000(counts->Discrimination) : "—", caution ? Format00(item.Caution) : "—",
        caution ? MarkName(item.Mark) : "", caution ? ClassName(item.Class) : "—");
  }
  out += "</table></details>\n</section>\n";
}

// The option table of the text report, as a table.
void OptionTable(std::string& out, const Item& item) {
  const ItemOptionCounts* counts = item.OptionCounts.Value();
  const int* key = item.KeyDigit.Value();
  if (!counts || !key) {
    try {
      (void)item.OptionCounts.Get();
      (void)item.KeyDigit.Get();
    } catch (const RunError& e) {
      const std::string chinese = e.ChineseMessage();
      Put(out, "<p class=\"message\">本題的選項表無法計算：{}</p>\n",
          XmlEscaped(chinese.empty() ? e.EnglishMessage() : chinese));
    }
    return;
  }
  out += "<table class=\"options\"><tr><th>選項</th>";
  for (int c = 0; c < kTraceColumns; ++c) {
    const bool is_key = c + 1 == *key;
    Put(out, "<th{}>{}{}</th>", is_key ? " class=\"key\"" : "", html::TraceColumnName(c),
        is_key ? "*" : "");
  }
  out += "<th></th><th></th></tr>\n";
  auto rates = [&](const char* label, const std::array<Extended, 5>& values, const char* caption,
                   const std::string& figure) {
    Put(out, "<tr><th>{}</th>", label);
    for (const Extended v : values) Put(out, "<td>{}</td>", TablePoint2(v));
    Put(out, "<th>{}</th><td>{}</td></tr>\n", caption, figure);
  };
  rates("選項率", counts->WholeRate, "通過率", Format000(item.Percent));
  rates("高分組", counts->HighRate, "難度", Table0000(counts->Difficulty));
  rates("低分組", counts->LowRate, "鑑別度", Table0000(counts->Discrimination));
  out += "</table>\n";
}

void Items(std::string& out, const RunContext& run) {
  out +=
      "<section id=\"items\"><h2>6. 各題選項分析</h2>\n"
      "<p class=\"lead\">每題一圖：學生依總分由低至高分成五組，各線是每組選該選項的比例，"
      "線端標出選項；正確選項以粗線與 * 標示。圖下是文字報告的選項表 (選項率、高分組、低分組；"
      "難度越大越容易)。</p>\n";
  if (GroupSizeOf(run.N()) == 0) {
    out += "<p class=\"reading\">人數不到 3 人，表中的「—」無法計算 (見第 5 節)。</p>\n";
  }
  const std::vector<OptionTrace> traces = ComputeOptionTraces(run);
  for (size_t j = 0; j < run.Items.size(); ++j) {
    const Item& item = run.Items[j];
    const OptionTrace& trace = traces[j];
    const int* key = item.KeyDigit.Value();
    const int key_column = key ? KeyColumnOf(*key) : -1;
    Put(out, "<article class=\"item\" id=\"item-{0}\"><h3>第 {0} 題　正確選項 {1}</h3>\n<figure>",
        item.ItemNo, XmlEscaped(ToUtf8(item.Key)));
    out += html::TraceSvg(trace, item.Options, key_column, item.ItemNo);
    out += "</figure>\n";
    OptionTable(out, item);
    out +=
        "<details><summary>數據表：五組的選答比例</summary><table><tr><th>得分組</th>"
        "<th>人數</th>";
    const std::vector<int> columns = html::TraceColumns(trace, item.Options);
    for (const int c : columns) Put(out, "<th>{}</th>", html::TraceColumnName(c));
    out += "</tr>\n";
    for (int g = 0; g < kTraceGroups; ++g) {
      Put(out, "<tr><td>{}</td><td>{}</td>", g + 1, trace.GroupSize[g]);
      for (const int c : columns) {
        const double share = trace.Share(g, c);
        if (std::isfinite(share)) {
          Put(out, "<td>{:.2f}</td>", share);
        } else {
          out += "<td>—</td>";
        }
      }
      out += "</tr>\n";
    }
    out += "</table></details></article>\n";
  }
  out += "</section>\n";
}

std::string StudentSentence(const Student& s) {
  const std::string caution = Format00(s.Caution);
  switch (s.Class) {
    case CautionClass::kAPrime:
      return fmt::format(
          "得分高 (答對率 {}%)，卻答錯了一些多數人答對的題目，可能是粗心 (注意指標 {})。",
          Format00(s.Percent), caution);
    case CautionClass::kBPrime:
      return fmt::format("答對了較難的題目，卻答錯了較容易的題目，學習不夠穩定 (注意指標 {})。",
                         caution);
    case CautionClass::kCPrime:
      return fmt::format(
          "得分低 (答對率 {}%)，又答對難題、答錯易題，可能多靠猜測或學習很不充分 (注意指標 {})。",
          Format00(s.Percent), caution);
    default:
      break;
  }
  return fmt::format("答對難題、答錯易題的情形偏多 (注意指標 {})。", caution);
}

std::vector<std::string> ItemSentences(const Item& item) {
  std::vector<std::string> sentences;
  // A likely wrong key explains the item's other signs (its caution index,
  // the distractor over the key, a negative discrimination): one note.
  if (const std::optional<int> choice = LikelyMiskeyedChoice(item)) {
    const ItemOptionCounts& counts = *item.OptionCounts.Value();
    const int key_column = KeyColumnOf(*item.KeyDigit.Value());
    sentences.push_back(
        fmt::format("{} (答對率 {}%)，高分組卻多半選「{}」({}，選正確選項 {} 的只有 {})："
                    "請檢查正確答案是否有誤。",
                    item.NumRight == 0 ? "沒有人答對" : "幾乎沒有人答對", Format00(item.Percent),
                    *choice + 1, FormatPoint2(counts.HighRate[*choice]), *item.KeyDigit.Value(),
                    FormatPoint2(counts.HighRate[key_column])));
    return sentences;
  }
  if (item.Mark != CautionMark::kNone) {
    sentences.push_back(fmt::format(
        "得分低的學生答對、得分高的學生答錯的情形偏多，題意或選項可能有問題 (注意指標 {})。",
        Format00(item.Caution)));
  }
  const ItemOptionCounts* counts = item.OptionCounts.Value();
  const int* key = item.KeyDigit.Value();
  if (counts && key) {
    const int key_column = KeyColumnOf(*key);
    if (key_column >= 0) {
      // The distractors the high group chose over the key, in one sentence.
      std::vector<int> above;
      for (int c = 0; c < kTraceColumns; ++c) {
        if (counts->AboveKeyInHighGroup[c]) above.push_back(c);
      }
      if (above.size() == 1) {
        const int c = above.front();
        sentences.push_back(fmt::format("高分組選「{}」的比例 ({}) 比選正確選項 {} ({}) 還高。",
                                        html::TraceColumnName(c), FormatPoint2(counts->HighRate[c]),
                                        *key, FormatPoint2(counts->HighRate[key_column])));
      } else if (above.size() > 1) {
        std::string choices;
        for (size_t i = 0; i < above.size(); ++i) {
          if (i > 0) choices += i + 1 == above.size() ? " 與" : "、";
          choices += fmt::format("「{}」({})", html::TraceColumnName(above[i]),
                                 FormatPoint2(counts->HighRate[above[i]]));
        }
        sentences.push_back(fmt::format("高分組選{} 的比例都比選正確選項 {} ({}) 還高。", choices,
                                        *key, FormatPoint2(counts->HighRate[key_column])));
      }
    }
    if (counts->Discrimination < 0) {
      sentences.push_back(fmt::format("鑑別度為負 ({})：低分組答對的比例比高分組高。",
                                      Format0000(counts->Discrimination)));
    }
  }
  return sentences;
}

void Attention(std::string& out, const RunResult& result) {
  const RunContext& run = *result.Context;
  out += "<section id=\"attention\"><h2>7. 需要注意</h2>\n";
  if (result.HasReached(Stage::kItemCaution)) {
    out += "<h3>試題</h3>\n<ul class=\"attention\">\n";
    int listed = 0;
    for (const Item& item : run.Items) {
      for (const std::string& sentence : ItemSentences(item)) {
        Put(out, "<li><a href=\"#item-{0}\">第 {0} 題</a>：{1}</li>\n", item.ItemNo,
            XmlEscaped(sentence));
        ++listed;
      }
    }
    if (listed == 0) out += "<li>沒有需要注意的試題。</li>\n";
    out += "</ul>\n";
  }
  out += "<h3>學生</h3>\n<ul class=\"attention\">\n";
  int listed = 0;
  for (const Student& s : run.Students) {
    if (s.Mark == CautionMark::kNone) continue;
    Put(out, "<li>學生 {} ({})：{}</li>\n", IdText(s.Id), MarkName(s.Mark),
        XmlEscaped(StudentSentence(s)));
    ++listed;
  }
  if (listed == 0) out += "<li>沒有需要注意的學生。</li>\n";
  out += "</ul>\n</section>\n";
}

// A figure in logits, a mean square or its standardized value, two decimals;
// a dash where there is none.
std::string Logits(double value) {
  return std::isfinite(value) ? FormatFixed(value, 2) : std::string("—");
}

std::string RaschProblemText(const RunContext& run) {
  const RaschFigures& rasch = run.Rasch;
  switch (rasch.Problem) {
    case RaschProblem::kTooFewItems:
      return "估計的試題不到兩題";
    case RaschProblem::kEveryItemExtreme:
      return fmt::format(
          "不是全部答對或全部答錯的 {} 位學生，每一題都是一起答對或一起答錯，看不出試題難易的差別",
          rasch.Examinees);
    case RaschProblem::kOneExamineeBetween:
      return "只有 1 位學生不是全部答對或全部答錯，一位學生的作答比不出試題的難易";
    case RaschProblem::kNoExamineeBetween:
      if (static_cast<size_t>(rasch.EstimatedItems) < run.Items.size()) {
        return fmt::format("扣除沒有區別作用的試題後，每位學生在其餘 {} 題都是全部答對或全部答錯",
                           rasch.EstimatedItems);
      }
      return "每位學生都是全部答對或全部答錯";
    case RaschProblem::kNoConvergence:
      return "估計在 100 次疊代內沒有收斂";
    case RaschProblem::kNone:
    case RaschProblem::kNotComputed:
      break;
  }
  return "分析沒有進行到這一步";
}

// Why the figures are rough, or empty when they are not: the class or the
// examinees that carry information, and the estimated items, against the
// minimums.
std::string RaschRoughText(const RunContext& run) {
  const RaschFigures& rasch = run.Rasch;
  std::string few;
  if (rasch.FewExaminees) {
    few = run.Students.size() < static_cast<size_t>(kRaschMinExaminees)
              ? fmt::format("全班只有 {} 人", run.Students.size())
              : fmt::format("不是全部答對或全部答錯的學生只有 {} 人", rasch.Examinees);
  }
  if (rasch.FewItems) {
    if (!few.empty()) few += "、";
    few += fmt::format("能估計難度的試題只有 {} 題", rasch.EstimatedItems);
  }
  if (few.empty()) return few;
  const char* what = rasch.FewExaminees && rasch.FewItems ? "人數與題數都太少"
                     : rasch.FewExaminees                 ? "人數太少"
                                                          : "題數太少";
  return fmt::format(
      "{}，{}，以下數字僅供參考 (Rasch 模型的估計一般要 {} 人、{} 題以上)；"
      "因此不列出適配度不佳的試題與學生。",
      few, what, kRaschMinExaminees, kRaschMinItems);
}

// The person reliability, or why there is none, or why it reads 0.
std::string ReliabilityText(const RaschFigures& rasch) {
  switch (rasch.PersonReliabilityNote) {
    case ReliabilityNote::kNoSpread:
      return "無法計算 (不是全部答對或全部答錯的學生分數都相同，能力估計值沒有差異)";
    case ReliabilityNote::kErrorAboveSpread:
      return "0.00 (測量誤差比學生能力的差異還大，公式算出負數，以 0 計)";
    case ReliabilityNote::kNone:
      break;
  }
  return Logits(rasch.PersonReliability);
}

// An item's or a student's two mean squares with their standardized values.
template <typename Figures>
std::string FitText(const Figures& figures) {
  return fmt::format("內適配均方 {} (標準化值 {})、外適配均方 {} (標準化值 {})",
                     Logits(figures.Infit), Logits(figures.InfitZstd), Logits(figures.Outfit),
                     Logits(figures.OutfitZstd));
}

void Rasch(std::string& out, const RunContext& run) {
  const RaschFigures& rasch = run.Rasch;
  out += "<section id=\"rasch\"><h2>8. Rasch 量尺</h2>\n";
  if (!rasch.Estimated()) {
    Put(out, "<p class=\"message\">無法估計 Rasch 模型：{}。</p>\n</section>\n",
        RaschProblemText(run));
    return;
  }
  const std::string rough = RaschRoughText(run);
  if (!rough.empty()) Put(out, "<p class=\"message\">{}</p>\n", rough);
  out += "<figure>";
  out += html::WrightMapSvg(WrightMapRows(run), kWrightRowLogits);
  Put(out,
      "<figcaption>左邊是學生的能力 (Warm 加權概似估計) 分布，右邊是試題的難度 (條件最大概似估計，"
      "平均為 0)，同一把 logit 尺；每列 {} logit。學生與試題在同一高度時，答對的機率約為一半；"
      "在試題上方的學生多半答對，在下方的多半答錯。這裡的難度越大越難，與試題分析的「難度」"
      "(答對的比例，越大越容易) 方向相反。</figcaption></figure>\n",
      FormatFixed(kWrightRowLogits, 1));
  Put(out,
      "<p class=\"reading\">學生量尺的信度 (分離信度) {}；估計經 {} 次牛頓法疊代。</p>\n"
      "<p class=\"reading\">適配度看作答是否合乎模型的預期。內適配均方 (infit MNSQ) 與外適配均方 "
      "(outfit MNSQ) 以 1 為完全符合模型，標準化值 (ZSTD) 說明與 1 的差距是否超出這麼多筆作答的"
      "偶然。均方大於 {} 而且標準化值在 {} 以上，表示意外的答對或答錯偏多，值得檢查，可與 S-P "
      "表的注意係數互相印證；均方小於 {} 而且標準化值在 -{} 以下，表示作答比模型預期的更整齊 "
      "(過度適配)，不是問題。適配度以 Warm 加權概似估計 (WLE) 的學生能力計算，用最大概似估計 "
      "(MLE) 的程式算出的數值會略有不同。</p>\n",
      ReliabilityText(rasch), rasch.Iterations, FormatFixed(kFitHigh, 1),
      static_cast<int>(kFitZstd), FormatFixed(kFitLow, 1), static_cast<int>(kFitZstd));
  if (rough.empty()) {
    out += "<h3>適配度不佳、值得檢查的試題</h3>\n<ul class=\"attention\">\n";
    std::string overfit;
    int listed = 0;
    for (size_t j = 0; j < rasch.Items.size(); ++j) {
      const RaschItemFigures& figures = rasch.Items[j];
      const Item& item = run.Items[j];
      if (figures.Overfit) overfit += (overfit.empty() ? "" : "、") + std::to_string(item.ItemNo);
      if (!figures.Underfit) continue;
      Put(out,
          "<li><a href=\"#item-{0}\">第 {0} 題</a>：{1}；問題注意指標 {2} "
          "<span class=\"whole\">({3} 類)</span></li>\n",
          item.ItemNo, FitText(figures), Format00(item.Caution), ClassName(item.Class));
      ++listed;
    }
    if (listed == 0) out += "<li>沒有適配度不佳的試題。</li>\n";
    out += "</ul>\n";
    if (!overfit.empty()) {
      Put(out,
          "<p class=\"reading\">作答比模型預期更整齊 (過度適配) 的試題：第 {} 題；"
          "這不是問題，這樣的題目通常鑑別度高。</p>\n",
          overfit);
    }
    out += "<h3>適配度不佳、值得檢查的學生</h3>\n<ul class=\"attention\">\n";
    overfit.clear();
    listed = 0;
    for (size_t s = 0; s < rasch.Students.size(); ++s) {
      const RaschStudentFigures& figures = rasch.Students[s];
      const Student& student = run.Students[s];
      const std::string id = IdText(student.Id);
      if (figures.Overfit) overfit += (overfit.empty() ? "" : "、") + id;
      if (!figures.Underfit) continue;
      Put(out, "<li>學生 {}：{}；學生注意指標 {} <span class=\"whole\">({} 類)</span></li>\n", id,
          FitText(figures), Format00(student.Caution), ClassName(student.Class));
      ++listed;
    }
    if (listed == 0) out += "<li>沒有適配度不佳的學生。</li>\n";
    out += "</ul>\n";
    if (!overfit.empty()) {
      Put(out,
          "<p class=\"reading\">作答比模型預期更整齊 (過度適配) 的學生：{}；這不是問題。</p>\n",
          overfit);
    }
  }
  out +=
      "<details><summary>數據表：試題的 Rasch 量尺</summary><table><thead><tr>"
      "<th rowspan=\"2\">題號</th><th rowspan=\"2\">難度 (logit)</th><th rowspan=\"2\">標準誤</th>"
      "<th colspan=\"2\">內適配</th><th colspan=\"2\">外適配</th></tr>\n"
      "<tr><th>均方</th><th>標準化值</th><th>均方</th><th>標準化值</th></tr></thead>\n";
  for (size_t j = 0; j < rasch.Items.size(); ++j) {
    const RaschItemFigures& figures = rasch.Items[j];
    if (figures.Extreme) {
      Put(out,
          "<tr><td>{}</td><td colspan=\"6\" class=\"text\">全部答對或全部答錯，不估計</td></tr>\n",
          run.Items[j].ItemNo);
      continue;
    }
    Put(out,
        "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
        run.Items[j].ItemNo, Logits(figures.Difficulty), Logits(figures.Se), Logits(figures.Infit),
        Logits(figures.InfitZstd), Logits(figures.Outfit), Logits(figures.OutfitZstd));
  }
  out += "</table></details>\n</section>\n";
}

}  // namespace

std::string ItemList(const std::vector<int32_t>& items) {
  std::string text;
  for (const int32_t item : items) {
    if (!text.empty()) text += "、";
    text += std::to_string(item);
  }
  return text;
}

namespace {

// A cell of the blueprint's grid shaded by its percent right: white for none,
// a light blue for all, so that its black figures stay readable and the
// shade only repeats them.
std::string GridShade(Extended percent) {
  double t = static_cast<double>(percent) / 100;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  auto mix = [t](int from, int to) {
    return static_cast<int>(std::lround(from + (to - from) * t));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", mix(0xff, 0x6b), mix(0xff, 0xae), mix(0xff, 0xd6));
}

// A cell of the grid, or of its totals: the items and the percent right.
void GridCell(std::string& out, size_t items, Extended percent) {
  if (items == 0) {
    out += "<td>—</td>";
    return;
  }
  Put(out, "<td style=\"background:{}\">{} 題<br>{}%</td>", GridShade(percent), items,
      Format00(percent));
}

void Objectives(std::string& out, const RunContext& run) {
  const ObjectiveFigures& figures = run.Objectives;
  const std::string mastery = fmt::format("{}", figures.Mastery);  // 60, 62.5
  out += "<section id=\"objectives\"><h2>9. 學習目標</h2>\n";
  std::string dimensions;
  for (const std::string& d : figures.Dimensions) {
    dimensions += (dimensions.empty() ? "" : "、") + ("「" + XmlEscaped(d) + "」");
  }
  Put(out,
      "<p>依細目表的{}，每一類是一個學習目標；細目表沒有列入的題目歸為「{}"
      "」。一位學生答對某一目標的"
      "題目達 {}% 即達精熟標準。</p>\n",
      dimensions, kUnclassified, mastery);

  if (figures.Dimensions.size() == 2) {
    std::vector<size_t> contents, levels;
    for (size_t o = 0; o < figures.Objectives.size(); ++o) {
      (figures.Objectives[o].Dimension == 0 ? contents : levels).push_back(o);
    }
    Put(out, "<h3>雙向細目表</h3>\n<table class=\"blueprint\"><tr><th>{} ＼ {}</th>",
        XmlEscaped(figures.Dimensions[0]), XmlEscaped(figures.Dimensions[1]));
    for (const size_t l : levels) Put(out, "<th>{}</th>", XmlEscaped(figures.Objectives[l].Name));
    out += "<th>合計</th></tr>\n";
    size_t cell = 0;
    for (const size_t c : contents) {
      const Objective& content = figures.Objectives[c];
      Put(out, "<tr><th>{}</th>", XmlEscaped(content.Name));
      for (size_t l = 0; l < levels.size(); ++l, ++cell) {
        GridCell(out, figures.Grid[cell].Items.size(), figures.Grid[cell].PercentRight);
      }
      GridCell(out, content.Items.size(), content.PercentRight);
      out += "</tr>\n";
    }
    out += "<tr><th>合計</th>";
    for (const size_t l : levels) {
      GridCell(out, figures.Objectives[l].Items.size(), figures.Objectives[l].PercentRight);
    }
    GridCell(out, run.Items.size(), run.Summary.MeanProportion * 100);
    out +=
        "</tr></table>\n<p class=\"reading\">每格是該單元與層次的題數與全班答對率，"
        "底色越深答對率越高。</p>\n";
  }

  out += "<h3>各目標的答對率</h3>\n<figure>";
  std::vector<html::ObjectiveBar> bars;
  for (size_t o = 0; o < figures.Objectives.size(); ++o) {
    const Objective& objective = figures.Objectives[o];
    bars.push_back({objective.Name, static_cast<double>(objective.PercentRight),
                    objective.ReachedCount,
                    o > 0 && objective.Dimension != figures.Objectives[o - 1].Dimension});
  }
  out += html::ObjectiveBarsSvg(bars, figures.Mastery, run.N());
  Put(out,
      "<figcaption>每一長條是一個學習目標的全班答對率 (全班在這些題目的答對次數 ÷ (人數 × 題數))，"
      "虛線是精熟標準 {}%；右邊是答對率與達到精熟標準的人數。</figcaption></figure>\n",
      mastery);
  out +=
      "<details><summary>數據表：學習目標</summary><table><tr><th>分類</th><th>學習目標</th>"
      "<th>題號</th><th>答對率</th><th>達標人數</th><th>KR-20</th><th>平均問題注意指標</th>"
      "</tr>\n";
  for (const Objective& objective : figures.Objectives) {
    Put(out,
        "<tr><td class=\"text name\">{}</td><td class=\"text name\">{}</td><td "
        "class=\"text\">{}</td>"
        "<td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
        XmlEscaped(figures.Dimensions[static_cast<size_t>(objective.Dimension)]),
        XmlEscaped(objective.Name), ItemList(objective.Items), Format00(objective.PercentRight),
        objective.ReachedCount,
        std::isfinite(objective.Kr20) ? Format00(objective.Kr20) : std::string("—"),
        Format00(objective.MeanCaution));
  }
  out += "</table></details>\n";

  // The blueprint itself, when it describes its items.
  const bool described = std::any_of(figures.Descriptions.begin(), figures.Descriptions.end(),
                                     [](const std::string& d) { return !d.empty(); });
  if (described) {
    out += "<details><summary>細目表：各題的目標與說明</summary><table><tr><th>題號</th>";
    for (const std::string& d : figures.Dimensions) Put(out, "<th>{}</th>", XmlEscaped(d));
    out += "<th>說明</th></tr>\n";
    for (const Item& item : run.Items) {
      Put(out, "<tr><td>{}</td>", item.ItemNo);
      for (const Objective& objective : figures.Objectives) {
        if (std::binary_search(objective.Items.begin(), objective.Items.end(), item.ItemNo)) {
          Put(out, "<td class=\"text name\">{}</td>", XmlEscaped(objective.Name));
        }
      }
      Put(out, "<td class=\"text\">{}</td></tr>\n",
          XmlEscaped(figures.Descriptions[static_cast<size_t>(item.ItemNo) - 1]));
    }
    out += "</table></details>\n";
  }

  Put(out,
      "<h3>補救教學分組</h3>\n<p class=\"lead\">每一個學習目標下列出尚未達到精熟標準 ({}%) "
      "的學生，可依此分組進行補救教學；未達的人超過全班一半時，建議全班重教，改列出已達到的學生。"
      "</p>\n<ul class=\"groups\">\n",
      mastery);
  for (size_t o = 0; o < figures.Objectives.size(); ++o) {
    const Objective& objective = figures.Objectives[o];
    Put(out, "<li><strong>{} {}</strong> (第 {} 題；達標：{} 題中至少答對 {} 題)：",
        XmlEscaped(figures.Dimensions[static_cast<size_t>(objective.Dimension)]),
        XmlEscaped(objective.Name), ItemList(objective.Items), objective.Items.size(),
        objective.RightToReach);
    const int32_t not_reached = run.N() - objective.ReachedCount;
    if (not_reached == 0) {
      out += "全班都已達到。</li>\n";
      continue;
    }
    // More than half the class not reached: the class is taught again, and
    // the few who reached it are the ones to name.
    const bool whole_class = 2 * static_cast<int64_t>(not_reached) > run.N();
    if (whole_class && objective.ReachedCount == 0) {
      Put(out, "全班重教：{} 人都未達。</li>\n", not_reached);
      continue;
    }
    if (whole_class) {
      Put(out, "全班重教：{} 人中 {} 人未達；已達到的 {} 人：", run.N(), not_reached,
          objective.ReachedCount);
    } else {
      Put(out, "{} 人未達：", not_reached);
    }
    bool first = true;
    for (size_t s = 0; s < run.Students.size(); ++s) {
      if (figures.Students[s].Objectives[o].Reached != whole_class) continue;
      if (!first) out += "、";
      first = false;
      out += IdText(run.Students[s].Id);
    }
    out += "</li>\n";
  }
  out += "</ul>\n</section>\n";
}

}  // namespace

std::optional<std::string> RunOutcomeMessage(const RunResult& result) {
  std::string reason;
  if (result.Error) {
    reason = result.Error->ChineseMessage();
    if (reason.empty()) reason = result.Error->EnglishMessage();
  }
  if (reason.empty()) reason = result.Detail;
  switch (result.Outcome) {
    case RunOutcome::kCompleted:
    case RunOutcome::kCancelled:
      return std::nullopt;
    case RunOutcome::kStoppedAtLimit:
      return "分析在限制處停止：" + reason + "。以下只列出停止前已知的部分。";
    case RunOutcome::kFailed:
      return "分析未完成，程式執行有錯：" + reason + "。以下只列出出錯前計算到的部分。";
    case RunOutcome::kUnreadable:
      return "無法讀取分析資料檔：" + reason;
  }
  return std::nullopt;
}

std::string HtmlReport(const RunResult& result, std::string_view date_time_text) {
  const RunContext* run = result.Context.get();
  std::string label;
  if (run && run->DataLines.size() > 3) label = ToUtf8(run->DataLines[3]);
  const bool objectives = result.HasReached(Stage::kItemCaution) && run->Objectives.Given();
  std::string out;
  out.reserve(1 << 20);
  Put(out,
      "<!DOCTYPE html>\n<html lang=\"zh-Hant\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>VODEZA 分析報告{}{}</title>\n<style>{}{}</style>\n</head>\n<body>\n",
      label.empty() ? "" : "：", XmlEscaped(label), kStyle, objectives ? kObjectivesStyle : "");
  Put(out, "<header><h1>S-P 表與試題分析報告</h1></header>\n<main>\n");
  Overview(out, result, date_time_text);
  if (result.HasReached(Stage::kScoreFrequencies)) Histogram(out, result);
  if (result.HasReached(Stage::kStudentCaution)) {
    SpChart(out, *run);
    StudentPlot(out, *run);
  }
  if (result.HasReached(Stage::kGroups)) {
    ItemMaps(out, result);
    Items(out, *run);
  }
  if (result.HasReached(Stage::kStudentCaution)) {
    Attention(out, result);
    Rasch(out, *run);
  }
  if (objectives) Objectives(out, *run);
  // The sections the text report also prints, and those it has not.
  out +=
      "</main>\n<footer><p>VODEZA 製作。總覽、學生與試題的注意係數及選項表的數字與文字報告相同；"
      "得分分布、五組的選答比例、Rasch 量尺與學習目標不在文字報告中。</p></footer>\n"
      "</body>\n</html>\n";
  return out;
}

}  // namespace vodeza
