#include "report/two_way_table.h"

#include "base/format.h"
#include "base/numeric.h"
#include "base/text.h"
#include "sp/sp_order.h"

namespace vodeza {
namespace {

// L spaces (one space when L is 0 or less), then one 2-column field per item.
template <typename Field>
std::string ItemColumnsLine(const RunContext& run, Field field) {
  std::string line = PadLeft(" ", run.IdLength);
  for (const TItem& item : run.Items) line += PadLeft(field(item), 2);
  return line;
}

// The K scored characters, each followed by a space.
std::string ScoredCells(const TStudent& student) {
  std::string cells;
  cells.reserve(student.Scored.size() * 2);
  for (const char c : student.Scored) {
    cells.push_back(c);
    cells.push_back(' ');
  }
  return cells;
}

}  // namespace

Lines BuildGraphDataLines(const RunContext& run) {
  Lines lines;
  lines.push_back(PadLeft(run.K(), 3, "0") + " " + PadLeft(run.IdLength, 2));
  lines.push_back(ItemColumnsLine(run, [](const TItem& item) { return item.ItemNo; }));
  for (const TStudent& student : run.Students) {
    const Extended percent = Divide(student.Score, run.K()) * 100;
    lines.push_back(student.Id + " " + ScoredCells(student) + PadLeft(student.Score, 2) +
                    PadLeft(Format00(percent), 7) + PadLeft(Format00(student.Caution), 6) +
                    student.CautionMark + PadLeft(student.CautionClass, 3));
  }
  lines.push_back(ItemColumnsLine(run, [](const TItem& item) { return item.NumRight; }));
  return lines;
}

void WriteTwoWayTable(RunContext& run) {
  if (run.K() > kMaxTwoWayItems) return;
  SortStudentsByScore(run);
  const std::string rule(static_cast<size_t>(2 * run.K() + run.IdLength + 10), '-');
  run.Append(Big5("受試者與試題雙向表"));
  run.Append(rule);
  std::string header = Big5("編號") + PadLeft(" ", run.IdLength - 4);
  for (const TItem& item : run.Items) header += PadLeft(item.ItemNo, 2);
  run.Append(header + Big5("   得分"));
  run.Append(rule);
  for (const TStudent& student : run.Students) {
    run.Append(student.Id + " " + ScoredCells(student) + PadLeft(student.Score, 6));
  }
  *run.GraphData = BuildGraphDataLines(run);
  run.Append(rule);
}

}  // namespace vodeza
