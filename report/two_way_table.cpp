#include "report/two_way_table.h"

#include "base/format.h"
#include "base/text.h"
#include "input/run_result.h"
#include "report/caution_tables.h"

namespace vodeza {
namespace {

// L spaces (one space when L is 0 or less), then one 2-column field per item
// in S-P order.
template <typename Field>
std::string ItemColumnsLine(const RunContext& run, Field field) {
  std::string line = PadLeft(" ", run.IdLength);
  for (const int32_t j : run.SpItems) line += PadLeft(field(run.Items[j]), 2);
  return line;
}

// The K scored characters of row `position` of the chart, each followed by a
// space.
std::string ScoredCells(std::string_view chart, size_t k, size_t position) {
  const std::string_view row = chart.substr(position * k, k);
  std::string cells;
  cells.reserve(row.size() * 2);
  for (const char c : row) {
    cells.push_back(c);
    cells.push_back(' ');
  }
  return cells;
}

}  // namespace

Lines GraphDataLines(const RunContext& run) {
  const std::string_view chart = run.SpChart;
  Lines lines;
  lines.push_back(PadLeft(run.K(), 3, "0") + " " + PadLeft(run.IdLength, 2));
  lines.push_back(ItemColumnsLine(run, [](const Item& item) { return item.ItemNo; }));
  const auto k = static_cast<size_t>(run.K());
  for (size_t position = 0; position < run.SpStudents.size(); ++position) {
    const Student& student = run.Students[run.SpStudents[position]];
    std::string line = student.Id + " " + ScoredCells(chart, k, position) +
                       PadLeft(student.Score, 2) + PadLeft(Format00(student.Percent), 7) +
                       PadLeft(Format00(student.Caution), 6);
    line += CautionMarkText(student.Mark);
    line += PadLeft(CautionClassText(student.Class), 3);
    lines.push_back(std::move(line));
  }
  lines.push_back(ItemColumnsLine(run, [](const Item& item) { return item.NumRight; }));
  return lines;
}

void WriteTwoWayTable(const RunContext& run) {
  if (!HasTwoWayTable(run)) return;
  const std::string rule(static_cast<size_t>(2 * run.K() + run.IdLength + 10), '-');
  run.Append(Big5("受試者與試題雙向表"));
  run.Append(rule);
  std::string header = Big5("編號") + PadLeft(" ", run.IdLength - 4);
  for (const int32_t j : run.SpItems) header += PadLeft(run.Items[j].ItemNo, 2);
  run.Append(header + Big5("   得分"));
  run.Append(rule);
  const std::string_view chart = run.SpChart;
  const auto k = static_cast<size_t>(run.K());
  for (size_t position = 0; position < run.SpStudents.size(); ++position) {
    const Student& student = run.Students[run.SpStudents[position]];
    run.Append(student.Id + " " + ScoredCells(chart, k, position) + PadLeft(student.Score, 6));
  }
  run.Append(rule);
}

}  // namespace vodeza
