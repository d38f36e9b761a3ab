#include "export/school_tables.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "base/format.h"
#include "base/text.h"

namespace vodeza {
namespace {

constexpr const char* kCautionClassNames[kCautionClasses] = {"A", "A'", "B", "B'", "C", "C'"};

// A figure as the tables write it: the shortest decimal that reads back as
// the value, the number being what that text reads back as; empty where the
// figure could not be computed.
TableCell Cell(double value, std::string text) {
  if (!std::isfinite(value)) return {};
  const double number = std::strtod(text.c_str(), nullptr);
  return TableCell::Of(number, std::move(text));
}
TableCell Cell(float value) { return Cell(value, ShortestText(value)); }
TableCell Cell(double value) { return Cell(value, ShortestText(value)); }
TableCell Cell(Extended value) { return Cell(static_cast<double>(value)); }
TableCell Cell(const Checked<Extended>& figure) {
  return figure.Ok() ? Cell(figure.Get()) : TableCell{};
}
TableCell Whole(int32_t value) { return TableCell::Of(value, std::to_string(value)); }

// A figure as the page shows it: two decimals, rounded as the report rounds;
// "—" for one that could not be computed (the page says why below its table).
std::string Shown(Extended value) {
  return std::isfinite(static_cast<double>(value)) ? Format00(value) : "—";
}
std::string Shown(const Checked<Extended>& figure) {
  return figure.Ok() ? Shown(figure.Get()) : "—";
}
// A proportion as the page shows it: in percent, as the report's percent right.
std::string Percent(Extended p) { return Format00(p * 100) + "%"; }

struct Rgb {
  double r, g, b;
};

// The heat map's colour of a proportion correct: red for none, yellow for
// half, green for all, in between by straight lines.
Rgb ColourOf(Extended p) {
  constexpr Rgb kLow{215, 48, 39}, kMiddle{254, 224, 139}, kHigh{26, 152, 80};
  double t = std::isfinite(static_cast<double>(p)) ? static_cast<double>(p) : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const Rgb& from = t < 0.5 ? kLow : kMiddle;
  const Rgb& to = t < 0.5 ? kMiddle : kHigh;
  const double s = t < 0.5 ? t * 2 : (t - 0.5) * 2;
  auto mix = [&](double a, double b) { return static_cast<double>(std::lround(a + (b - a) * s)); };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
}

std::string Colour(Extended p) {
  const Rgb c = ColourOf(p);
  return fmt::format("#{:02x}{:02x}{:02x}", static_cast<int>(c.r), static_cast<int>(c.g),
                     static_cast<int>(c.b));
}

// The text colour that reads best on the heat map's colour of `p`: white or
// near-black, whichever has the higher contrast (by relative luminance).
std::string_view TextColour(Extended p) {
  const Rgb c = ColourOf(p);
  auto linear = [](double v) {
    v /= 255;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double luminance = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  // (1 + 0.05) / (L + 0.05) against (L + 0.05) / (0 + 0.05): equal at L = 0.179.
  return luminance < 0.179 ? "#fff" : "#1a1a1a";
}

// Sizes of the heat map, in pixels.
constexpr int kCell = 18;
constexpr int kNameWidth = 120;
constexpr int kHeadHeight = 40;
constexpr int kLegendWidth = 200;
constexpr int kLegendHeight = 12;
// The legend's picture: under the gradient the scale's names, and room for
// "100%" past its end.
constexpr int kLegendTotalHeight = 40;
constexpr int kLegendRightRoom = 30;

// The scale of a heat map's colours, from 0% to 100% of the proportion
// correct, as a picture of its own, which keeps its size when a wide map is
// made smaller to fit the paper: the gradient, its ends and its middle named
// below it.
void AppendLegend(std::string& page, std::string_view gradient_id) {
  constexpr int x = kNameWidth;
  constexpr int y = 4;
  fmt::format_to(
      std::back_inserter(page),
      "<svg class=\"legend\" xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" "
      "height=\"{1}\" viewBox=\"0 0 {0} {1}\" role=\"img\" aria-label=\"顏色與答對率\">\n"
      "<defs><linearGradient id=\"{2}\"><stop offset=\"0\" stop-color=\"{3}\"/>"
      "<stop offset=\"0.5\" stop-color=\"{4}\"/><stop offset=\"1\" stop-color=\"{5}\"/>"
      "</linearGradient></defs>\n"
      "<text x=\"{6}\" y=\"{7}\" text-anchor=\"end\">答對率</text>\n"
      "<rect x=\"{8}\" y=\"{9}\" width=\"{10}\" height=\"{11}\" fill=\"url(#{2})\"/>\n",
      x + kLegendWidth + kLegendRightRoom, kLegendTotalHeight, gradient_id, Colour(0), Colour(0.5L),
      Colour(1), x - 6, y + kLegendHeight - 1, x, y, kLegendWidth, kLegendHeight);
  for (const int percent : {0, 50, 100}) {
    const int at = x + kLegendWidth * percent / 100;
    fmt::format_to(std::back_inserter(page),
                   "<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#222\"/>"
                   "<text x=\"{0}\" y=\"{3}\" text-anchor=\"middle\">{4}%</text>\n",
                   at, y + kLegendHeight, y + kLegendHeight + 4, y + kLegendHeight + 16, percent);
  }
  page += "</svg>\n";
}

// The items' heat map: a column per item, a row per class, each cell the
// class's proportion correct, with its standard error in the cell's title.
void AppendItemsHeatMap(std::string& page, const School& school) {
  const int columns = static_cast<int>(school.Items.size());
  const int rows = static_cast<int>(school.Classes.size());
  const int width = kNameWidth + columns * kCell + 10;
  const int height = kHeadHeight + rows * kCell + 6;
  fmt::format_to(std::back_inserter(page),
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
                 "viewBox=\"0 0 {0} {1}\" role=\"img\" aria-label=\"各班各題答對率\">\n",
                 width, height);
  for (int j = 0; j < columns; ++j) {
    // Item numbers written upwards above their column.
    const int x = kNameWidth + j * kCell + kCell / 2 + 4;
    fmt::format_to(std::back_inserter(page),
                   "<text x=\"{}\" y=\"{}\" transform=\"rotate(-90 {} {})\">{}{}</text>\n", x,
                   kHeadHeight - 4, x, kHeadHeight - 4, school.Items[j].ItemNo,
                   school.Items[j].LikelyMiskeyedIn.empty() ? "" : "※");
  }
  for (int c = 0; c < rows; ++c) {
    const ClassFigures& figures = school.Classes[c];
    const int y = kHeadHeight + c * kCell;
    fmt::format_to(std::back_inserter(page),
                   "<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", kNameWidth - 6,
                   y + kCell - 5, XmlEscaped(figures.Name));
    for (int j = 0; j < columns; ++j) {
      fmt::format_to(std::back_inserter(page),
                     "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\">"
                     "<title>{} 第 {} 題：答對率 {}，標準誤 {} 個百分點</title></rect>\n",
                     kNameWidth + j * kCell, y, kCell - 1, kCell - 1, Colour(figures.P[j]),
                     XmlEscaped(figures.Name), school.Items[j].ItemNo, Percent(figures.P[j]),
                     Shown(school.StandardErrors[c][j] * 100));
    }
  }
  page += "</svg>\n";
  AppendLegend(page, "scale");
}

// The objectives' heat map as a table, a row per class and a column per
// objective under its dimension: the names stand upright and whole, and each
// cell shows the class's percent right on its colour.
void AppendObjectivesHeatMap(std::string& page, const School& school) {
  page += "<table class=\"heat\">\n<thead>\n<tr><th rowspan=\"2\">班級</th>";
  for (size_t o = 0; o < school.Objectives.size();) {
    size_t end = o + 1;
    while (end < school.Objectives.size() &&
           school.Objectives[end].Dimension == school.Objectives[o].Dimension) {
      ++end;
    }
    fmt::format_to(std::back_inserter(page), "<th colspan=\"{}\">{}</th>", end - o,
                   XmlEscaped(school.Objectives[o].Dimension));
    o = end;
  }
  page += "</tr>\n<tr>";
  for (const SchoolObjective& objective : school.Objectives) {
    page += "<th>" + XmlEscaped(objective.Name) + "</th>";
  }
  page += "</tr>\n</thead>\n<tbody>\n";
  for (const ClassFigures& c : school.Classes) {
    page += "<tr><th>" + XmlEscaped(c.Name) + "</th>";
    for (size_t o = 0; o < school.Objectives.size(); ++o) {
      const Extended percent = c.Objectives[o].PercentRight;
      fmt::format_to(std::back_inserter(page),
                     "<td style=\"background:{};color:{}\" title=\"{} {} {}：{}%\">{}%</td>",
                     Colour(percent / 100), TextColour(percent / 100), XmlEscaped(c.Name),
                     XmlEscaped(school.Objectives[o].Dimension),
                     XmlEscaped(school.Objectives[o].Name), Shown(percent), Shown(percent));
    }
    page += "</tr>\n";
  }
  page += "</tbody>\n</table>\n";
  AppendLegend(page, "objective-scale");
}

// The classes whose `figure` could not be computed, as "甲、乙"; empty when
// every class has it.
template <typename Missing>
std::string ClassesWithout(const School& school, Missing missing) {
  std::string names;
  for (const ClassFigures& c : school.Classes) {
    if (missing(c)) names += (names.empty() ? "" : "、") + XmlEscaped(c.Name);
  }
  return names;
}

bool Finite(Extended value) { return std::isfinite(static_cast<double>(value)); }

// The items whose key some class's answers make likely wrong, marked ※ in the
// heat map and the table: one note naming them and the classes.
void AppendLikelyMiskeyed(std::string& page, const School& school) {
  std::string items;
  for (const SchoolItem& item : school.Items) {
    if (item.LikelyMiskeyedIn.empty()) continue;
    std::string classes;
    for (const size_t c : item.LikelyMiskeyedIn) {
      classes += (classes.empty() ? "" : "、") + XmlEscaped(school.Classes[c].Name);
    }
    fmt::format_to(std::back_inserter(items), "<li>第 {} 題 (正答 {})：{}</li>\n", item.ItemNo,
                   XmlEscaped(ToUtf8(item.Key)), classes);
  }
  if (items.empty()) return;
  page +=
      "<p>※ 下列試題在所列的班級幾乎沒有人答對，高分組卻多半選同一個錯誤選項："
      "請檢查正確答案是否有誤。</p>\n<ul>\n" +
      items + "</ul>\n";
}

}  // namespace

CellTable ClassesTable(const School& school) {
  CellTable table;
  table.Columns = {"class", "examinees", "mean", "sd", "kr20", "disparity"};
  for (const char* name : kCautionClassNames) table.Columns.emplace_back(name);
  for (const ClassFigures& c : school.Classes) {
    std::vector<TableCell> row = {
        TableCell::OfText(c.Name), Whole(c.Examinees), Cell(c.Mean), Cell(c.Sd), Cell(c.Kr20),
        Cell(c.Disparity)};
    for (const int32_t count : c.CautionCounts) row.push_back(Whole(count));
    table.Rows.push_back(std::move(row));
  }
  return table;
}

CellTable SchoolItemsTable(const School& school) {
  CellTable table;
  table.Columns = {"item", "key", "all"};
  for (const ClassFigures& c : school.Classes) table.Columns.push_back(c.Name);
  for (size_t j = 0; j < school.Items.size(); ++j) {
    const SchoolItem& item = school.Items[j];
    std::vector<TableCell> row = {Whole(item.ItemNo), TableCell::OfText(ToUtf8(item.Key)),
                                  Cell(item.All)};
    for (const ClassFigures& c : school.Classes) row.push_back(Cell(c.P[j]));
    table.Rows.push_back(std::move(row));
  }
  return table;
}

CellTable SchoolObjectivesTable(const School& school) {
  CellTable table;
  table.Columns = {"dimension", "objective", "items", "all"};
  for (const ClassFigures& c : school.Classes) table.Columns.push_back(c.Name);
  for (size_t o = 0; o < school.Objectives.size(); ++o) {
    const SchoolObjective& objective = school.Objectives[o];
    std::string items;
    for (const int32_t item : objective.Items) {
      items += (items.empty() ? "" : " ") + std::to_string(item);
    }
    std::vector<TableCell> row = {TableCell::OfText(objective.Dimension),
                                  TableCell::OfText(objective.Name), TableCell::OfText(items),
                                  Cell(objective.All)};
    for (const ClassFigures& c : school.Classes) row.push_back(Cell(c.Objectives[o].PercentRight));
    table.Rows.push_back(std::move(row));
  }
  return table;
}

std::string ClassesCsv(const School& school) { return CsvOf(ClassesTable(school)); }

std::string SchoolObjectivesCsv(const School& school) {
  return CsvOf(SchoolObjectivesTable(school));
}

std::string SchoolItemsCsv(const School& school) { return CsvOf(SchoolItemsTable(school)); }

std::string SchoolHtml(const School& school) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-Hant\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>全校試題分析</title>\n<style>\n"
      "body{font-family:sans-serif;margin:1.5em;color:#222}\n"
      "h1,h2,h2+p{break-after:avoid;page-break-after:avoid}\n"
      "p{max-width:52em}\n"
      "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
      "tr,svg,table.summary,table.heat,table.differences"
      "{break-inside:avoid;page-break-inside:avoid}\n"
      "th,td{border:1px solid #bbb;padding:.2em .5em;text-align:right}\n"
      "th{white-space:nowrap}\n"
      "th:first-child,td:first-child{text-align:left;white-space:nowrap}\n"
      "table.heat th{text-align:center;word-break:keep-all}\n"
      "table.heat tbody th{text-align:left}\n"
      "table.heat td{text-align:center;white-space:nowrap;min-width:4.5em;"
      "-webkit-print-color-adjust:exact;print-color-adjust:exact}\n"
      "svg{display:block}\n"
      "@media print{svg{max-width:100%;height:auto}}\n"
      "svg text{font-size:11px;fill:#222}\n"
      ".note{font-size:.9em;color:#444}\n"
      "</style>\n</head>\n<body>\n<h1>全校試題分析</h1>\n";
  fmt::format_to(std::back_inserter(page), "<p>{} 班，{} 題。</p>\n", school.Classes.size(),
                 school.Items.size());
  // hand-computed: 2 sqrt(0.5 x 0.5 x (1/30 + 1/30)) = 0.258
  page +=
      "<p>各班人數有限，答對率會隨來考的學生而起伏。一班答對率 p (n 人) 的標準誤是 "
      "√(p(1 − p) / n)。兩班相比時，以兩班合起來的答對率 p̄ 估計相差的標準誤 "
      "√(p̄(1 − p̄)(1/n₁ + 1/n₂))；相差不到約兩個標準誤時，差異在機率範圍內，"
      "不能當成兩班真的不同。例如兩班各 30 人、答對率都在 50% 左右時，相差不到約 26 個百分點"
      "都屬機率範圍。</p>\n";

  page += "<h2>各班各題答對率</h2>\n";
  AppendItemsHeatMap(page, school);
  AppendLikelyMiskeyed(page, school);
  page +=
      "<p class=\"note\">滑鼠停在格子上可看到該班該題的答對率與標準誤；兩格顏色不同，"
      "差異也可能只在機率範圍內。</p>\n"
      "<details>\n<summary>答對率表 (%)</summary>\n<table>\n<tr><th>題號</th><th>正答</th>"
      "<th>全校</th>";
  for (const ClassFigures& c : school.Classes) page += "<th>" + XmlEscaped(c.Name) + "</th>";
  page += "</tr>\n";
  for (size_t j = 0; j < school.Items.size(); ++j) {
    const SchoolItem& item = school.Items[j];
    fmt::format_to(std::back_inserter(page), "<tr><td>{}{}</td><td>{}</td><td>{}</td>", item.ItemNo,
                   item.LikelyMiskeyedIn.empty() ? "" : "※", XmlEscaped(ToUtf8(item.Key)),
                   Shown(item.All * 100));
    for (const ClassFigures& c : school.Classes) page += "<td>" + Shown(c.P[j] * 100) + "</td>";
    page += "</tr>\n";
  }
  page += "</table>\n</details>\n";

  if (!school.Objectives.empty()) {
    page += "<h2>各班各學習目標答對率</h2>\n";
    AppendObjectivesHeatMap(page, school);
    page +=
        "<details>\n<summary>學習目標答對率表 (%)</summary>\n<table>\n<tr><th>分類</th>"
        "<th>學習目標</th><th>題號</th><th>全校</th>";
    for (const ClassFigures& c : school.Classes) page += "<th>" + XmlEscaped(c.Name) + "</th>";
    page += "</tr>\n";
    const CellTable table = SchoolObjectivesTable(school);
    for (size_t o = 0; o < school.Objectives.size(); ++o) {
      const SchoolObjective& objective = school.Objectives[o];
      fmt::format_to(std::back_inserter(page), "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td>",
                     XmlEscaped(objective.Dimension), XmlEscaped(objective.Name),
                     table.Rows[o][2].Text, Shown(objective.All));
      for (const ClassFigures& c : school.Classes) {
        page += "<td>" + Shown(c.Objectives[o].PercentRight) + "</td>";
      }
      page += "</tr>\n";
    }
    page += "</table>\n</details>\n";
  }

  page +=
      "<h2>各班摘要</h2>\n<table class=\"summary\">\n<tr><th>班級</th><th>人數</th><th>平均</th>"
      "<th>標準差 (分母 N−1)</th><th>KR-20</th><th>差異係數</th>";
  for (const char* name : kCautionClassNames) page += std::string("<th>") + name + "</th>";
  page += "</tr>\n";
  for (const ClassFigures& c : school.Classes) {
    fmt::format_to(std::back_inserter(page),
                   "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>",
                   XmlEscaped(c.Name), c.Examinees, Shown(c.Mean), Shown(c.Sd), Shown(c.Kr20),
                   Shown(c.Disparity));
    for (const int32_t count : c.CautionCounts) page += "<td>" + std::to_string(count) + "</td>";
    page += "</tr>\n";
  }
  page += "</table>\n";
  // Each figure that a class lacks, with why, once.
  const std::string without_sd =
      ClassesWithout(school, [](const ClassFigures& c) { return !Finite(c.Sd); });
  const std::string without_kr20 = ClassesWithout(
      school, [](const ClassFigures& c) { return !c.Kr20.Ok() || !Finite(c.Kr20.Get()); });
  const std::string without_disparity =
      ClassesWithout(school, [](const ClassFigures& c) { return !Finite(c.Disparity); });
  if (!without_sd.empty() || !without_kr20.empty() || !without_disparity.empty()) {
    page += "<p class=\"note\">— 表示無法計算：";
    std::string reasons;
    if (!without_sd.empty()) {
      reasons += "標準差以 N − 1 計算，只有一人時無法計算 (" + without_sd + ")";
    }
    if (!without_kr20.empty()) {
      reasons += (reasons.empty() ? "" : "；") +
                 ("KR-20 要兩題以上、而且全班得分不全相同才能計算 (" + without_kr20 + ")");
    }
    if (!without_disparity.empty()) {
      reasons += (reasons.empty() ? "" : "；") +
                 ("全班每一題都答對 (或都答錯) 時，差異係數無法計算 (" + without_disparity + ")");
    }
    page += reasons + "。</p>\n";
  }

  page += "<h2>與其他班相差超過兩個標準誤的試題</h2>\n";
  if (school.Classes.size() < 2) {
    page += "<p>只有一班，沒有其他班可以比較。</p>\n";
  } else if (school.Differences.empty()) {
    page +=
        "<p>每一班的每一題，和其他各班合起來的答對率相差都不到兩個標準誤：各班的差異都在機率範圍"
        "內，沒有一題可以說某一班特別好或特別差。</p>\n";
  } else {
    fmt::format_to(std::back_inserter(page),
                   "<p>每一班的每一題都和其他各班合起來比較，相差超過兩個標準誤的才列在這裡 "
                   "(每班最多 {} 題，相差大的在前)；沒有列出的，差異都在機率範圍內。"
                   "人數很少的班級，這個估計只是大略。"
                   "</p>\n",
                   kDifferencesPerClass);
    page +=
        "<table class=\"differences\">\n<tr><th>班級</th><th>題號</th><th>該班答對率</th>"
        "<th>其他班答對率</th><th>相差 (百分點)</th><th>兩個標準誤 (百分點)</th></tr>\n";
    for (const ClassDifference& d : school.Differences) {
      const ClassFigures& c = school.Classes[d.Class];
      fmt::format_to(std::back_inserter(page),
                     "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}{}</td><td>{}</td>"
                     "</tr>\n",
                     XmlEscaped(c.Name), school.Items[d.Item].ItemNo, Percent(c.P[d.Item]),
                     Percent(d.Others), d.Difference > 0 ? "+" : "", Shown(d.Difference * 100),
                     Shown(d.Margin * 100));
    }
    page += "</table>\n";
    std::string quiet;
    for (size_t c = 0; c < school.Classes.size(); ++c) {
      const bool listed = std::any_of(school.Differences.begin(), school.Differences.end(),
                                      [c](const ClassDifference& d) { return d.Class == c; });
      if (!listed) quiet += (quiet.empty() ? "" : "、") + XmlEscaped(school.Classes[c].Name);
    }
    if (!quiet.empty()) {
      page += "<p>" + quiet + "：每一題和其他班的差異都在機率範圍內。</p>\n";
    }
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace vodeza
