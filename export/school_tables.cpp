#include "export/school_tables.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <functional>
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

// A figure as the page shows it: two decimals, rounded as the report rounds.
std::string Shown(Extended value) { return Format00(value); }

// The heat map's colour of a proportion correct: red for none, yellow for
// half, green for all, in between by straight lines.
std::string Colour(Extended p) {
  struct Rgb {
    double r, g, b;
  };
  constexpr Rgb kLow{215, 48, 39}, kMiddle{254, 224, 139}, kHigh{26, 152, 80};
  double t = std::isfinite(static_cast<double>(p)) ? static_cast<double>(p) : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const Rgb& from = t < 0.5 ? kLow : kMiddle;
  const Rgb& to = t < 0.5 ? kMiddle : kHigh;
  const double s = t < 0.5 ? t * 2 : (t - 0.5) * 2;
  auto mix = [&](double a, double b) { return static_cast<int>(std::lround(a + (b - a) * s)); };
  return fmt::format("#{:02x}{:02x}{:02x}", mix(from.r, to.r), mix(from.g, to.g),
                     mix(from.b, to.b));
}

// Sizes of the heat map, in pixels.
constexpr int kCell = 18;
constexpr int kNameWidth = 120;
constexpr int kHeadHeight = 40;
constexpr int kLegendWidth = 200;
constexpr int kLegendHeight = 12;
// The objectives' names stand above their columns, longer than item numbers.
constexpr int kObjectiveHeadHeight = 110;
constexpr int kObjectiveCell = 24;

// What a heat map shows: a column per item or objective, a row per class,
// each cell a proportion correct.
struct HeatMap {
  std::string_view Label;          // the picture's aria-label
  std::string_view GradientId;     // the legend's gradient, one per page
  std::vector<std::string> Heads;  // the columns' heads (UTF-8)
  std::vector<std::string> Names;  // the columns as a cell's title names them (UTF-8)
  int HeadHeight = kHeadHeight;
  int Cell = kCell;
  // The proportion correct of class c in column j, and its text.
  std::function<Extended(size_t c, size_t j)> Share;
  std::function<std::string(size_t c, size_t j)> Shown;
};

void AppendHeatMap(std::string& page, const School& school, const HeatMap& map) {
  const int columns = static_cast<int>(map.Heads.size());
  const int rows = static_cast<int>(school.Classes.size());
  const int cell = map.Cell;
  const int head = map.HeadHeight;
  const int width = kNameWidth + columns * cell + 10;
  const int height = head + rows * cell + 50;
  fmt::format_to(std::back_inserter(page),
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" "
                 "role=\"img\" aria-label=\"{}\">\n",
                 width, height, map.Label);
  for (int j = 0; j < columns; ++j) {
    // Heads written upwards above their column.
    const int x = kNameWidth + j * cell + cell / 2 + 4;
    fmt::format_to(std::back_inserter(page),
                   "<text x=\"{}\" y=\"{}\" transform=\"rotate(-90 {} {})\">{}</text>\n", x,
                   head - 4, x, head - 4, XmlEscaped(map.Heads[j]));
  }
  for (int c = 0; c < rows; ++c) {
    const ClassFigures& figures = school.Classes[c];
    const int y = head + c * cell;
    fmt::format_to(std::back_inserter(page),
                   "<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", kNameWidth - 6,
                   y + cell - 5, XmlEscaped(figures.Name));
    for (int j = 0; j < columns; ++j) {
      fmt::format_to(std::back_inserter(page),
                     "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\">"
                     "<title>{} {}: {}</title></rect>\n",
                     kNameWidth + j * cell, y, cell - 1, cell - 1, Colour(map.Share(c, j)),
                     XmlEscaped(figures.Name), XmlEscaped(map.Names[j]), map.Shown(c, j));
    }
  }
  // The legend: the scale from 0 to 1 under the map.
  const int legend_y = head + rows * cell + 12;
  page += "<defs><linearGradient id=\"" + std::string(map.GradientId) +
          "\"><stop offset=\"0\" stop-color=\"" + Colour(0) +
          "\"/><stop offset=\"0.5\" stop-color=\"" + Colour(0.5L) +
          "\"/><stop offset=\"1\" stop-color=\"" + Colour(1) + "\"/></linearGradient></defs>\n";
  fmt::format_to(std::back_inserter(page),
                 "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"url(#{})\"/>\n"
                 "<text x=\"{}\" y=\"{}\" text-anchor=\"end\">答對率 0</text>\n"
                 "<text x=\"{}\" y=\"{}\">1</text>\n",
                 kNameWidth, legend_y, kLegendWidth, kLegendHeight, map.GradientId, kNameWidth - 6,
                 legend_y + kLegendHeight, kNameWidth + kLegendWidth + 6, legend_y + kLegendHeight);
  page += "</svg>\n";
}

// The items' heat map: the proportions correct of each class.
HeatMap ItemsHeatMap(const School& school) {
  HeatMap map;
  map.Label = "proportion correct by class and item";
  map.GradientId = "scale";
  for (const SchoolItem& item : school.Items) {
    map.Heads.push_back(std::to_string(item.ItemNo) + (item.LikelyMiskeyedIn.empty() ? "" : "※"));
    map.Names.push_back("item " + std::to_string(item.ItemNo));
  }
  map.Share = [&school](size_t c, size_t j) { return school.Classes[c].P[j]; };
  map.Shown = [&school](size_t c, size_t j) { return Shown(school.Classes[c].P[j]); };
  return map;
}

// The objectives' heat map: each class's percent right, coloured as a
// proportion.
HeatMap ObjectivesHeatMap(const School& school) {
  HeatMap map;
  map.Label = "percent right by class and learning objective";
  map.GradientId = "objective-scale";
  map.HeadHeight = kObjectiveHeadHeight;
  map.Cell = kObjectiveCell;
  for (const SchoolObjective& objective : school.Objectives) {
    map.Heads.push_back(objective.Name);
    map.Names.push_back(objective.Dimension + " " + objective.Name);
  }
  map.Share = [&school](size_t c, size_t j) {
    return school.Classes[c].Objectives[j].PercentRight / 100;
  };
  map.Shown = [&school](size_t c, size_t j) {
    return Shown(school.Classes[c].Objectives[j].PercentRight) + "%";
  };
  return map;
}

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
      "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
      "th,td{border:1px solid #bbb;padding:.2em .5em;text-align:right}\n"
      "th:first-child,td:first-child{text-align:left}\n"
      "svg text{font-size:11px;fill:#222}\n"
      "</style>\n</head>\n<body>\n<h1>全校試題分析</h1>\n";
  fmt::format_to(std::back_inserter(page), "<p>{} 班，{} 題。</p>\n", school.Classes.size(),
                 school.Items.size());

  page += "<h2>各班各題答對率</h2>\n";
  AppendHeatMap(page, school, ItemsHeatMap(school));
  AppendLikelyMiskeyed(page, school);
  page +=
      "<details>\n<summary>答對率表</summary>\n<table>\n<tr><th>題號</th><th>正答</th>"
      "<th>全校</th>";
  for (const ClassFigures& c : school.Classes) page += "<th>" + XmlEscaped(c.Name) + "</th>";
  page += "</tr>\n";
  for (size_t j = 0; j < school.Items.size(); ++j) {
    const SchoolItem& item = school.Items[j];
    fmt::format_to(std::back_inserter(page), "<tr><td>{}{}</td><td>{}</td><td>{}</td>", item.ItemNo,
                   item.LikelyMiskeyedIn.empty() ? "" : "※", XmlEscaped(ToUtf8(item.Key)),
                   Shown(item.All));
    for (const ClassFigures& c : school.Classes) page += "<td>" + Shown(c.P[j]) + "</td>";
    page += "</tr>\n";
  }
  page += "</table>\n</details>\n";

  if (!school.Objectives.empty()) {
    page += "<h2>各班各學習目標答對率</h2>\n";
    AppendHeatMap(page, school, ObjectivesHeatMap(school));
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
      "<h2>各班摘要</h2>\n<table>\n<tr><th>班級</th><th>人數</th><th>平均</th>"
      "<th>標準差</th><th>KR-20</th><th>差異係數</th>";
  for (const char* name : kCautionClassNames) page += std::string("<th>") + name + "</th>";
  page += "</tr>\n";
  for (const ClassFigures& c : school.Classes) {
    fmt::format_to(std::back_inserter(page),
                   "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>",
                   XmlEscaped(c.Name), c.Examinees, Shown(c.Mean), Shown(c.Sd),
                   c.Kr20.Ok() ? Shown(c.Kr20.Get()) : "", Shown(c.Disparity));
    for (const int32_t count : c.CautionCounts) page += "<td>" + std::to_string(count) + "</td>";
    page += "</tr>\n";
  }
  page += "</table>\n";

  page +=
      "<h2>與全校差異最大的試題</h2>\n<table>\n<tr><th>班級</th><th>題號</th>"
      "<th>班級答對率</th><th>全校答對率</th><th>差</th></tr>\n";
  for (const ClassDifference& d : school.Differences) {
    const ClassFigures& c = school.Classes[d.Class];
    fmt::format_to(std::back_inserter(page),
                   "<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}{}</td></tr>\n",
                   XmlEscaped(c.Name), school.Items[d.Item].ItemNo, Shown(c.P[d.Item]),
                   Shown(school.Items[d.Item].All), d.Difference > 0 ? "+" : "",
                   Shown(d.Difference));
  }
  page += "</table>\n</body>\n</html>\n";
  return page;
}

}  // namespace vodeza
