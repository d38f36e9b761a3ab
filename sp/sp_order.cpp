#include "sp/sp_order.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "input/run_result.h"

namespace vodeza {
namespace {

// The indices 0..size-1 stably sorted by `less` on them.
template <typename Less>
std::vector<int32_t> StableOrder(size_t size, Less less) {
  std::vector<int32_t> order(size);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), less);
  return order;
}

}  // namespace

void OrderStudentsSp(RunContext& run) {
  std::vector<Student>& students = run.Students;
  // Scores lie in 0..K: a counting sort by score, stable in input order.
  int32_t top = 0;
  for (const Student& s : students) top = std::max(top, s.Score);
  std::vector<size_t> start(static_cast<size_t>(top) + 2, 0);
  for (const Student& s : students) ++start[static_cast<size_t>(top - s.Score) + 1];
  for (size_t v = 1; v < start.size(); ++v) start[v] += start[v - 1];
  run.SpStudents.assign(students.size(), 0);
  for (size_t i = 0; i < students.size(); ++i) {
    run.SpStudents[start[static_cast<size_t>(top - students[i].Score)]++] = static_cast<int32_t>(i);
  }
  int32_t rank = 0;
  for (size_t p = 0; p < run.SpStudents.size(); ++p) {
    Student& student = run.Students[run.SpStudents[p]];
    student.SpPosition = static_cast<int32_t>(p + 1);
    if (p == 0 || student.Score != run.Students[run.SpStudents[p - 1]].Score) {
      rank = student.SpPosition;
    }
    student.Rank = rank;
  }
}

void OrderItemsSp(RunContext& run) {
  const std::vector<Item>& items = run.Items;
  run.SpItems = StableOrder(items.size(), [&](int32_t a, int32_t b) {
    if (items[a].NumRight != items[b].NumRight) return items[a].NumRight > items[b].NumRight;
    return items[a].ItemNo < items[b].ItemNo;
  });
}

void AssignSpRanks(RunContext& run) {
  for (size_t j = 0; j < run.SpItems.size(); ++j) {
    run.Items[run.SpItems[j]].SpRank = static_cast<int32_t>(j + 1);
  }
}

std::string SpChartRows(const RunContext& run) {
  const size_t k = run.SpItems.size();
  const int32_t* from = run.SpItems.data();
  std::string chart(run.SpStudents.size() * k, '0');
  // Plain pointers: a char store may alias anything, the strings included.
  char* to = chart.data();
  for (const int32_t i : run.SpStudents) {
    const char* scored = run.Scored(run.Students[i]).data();
    for (size_t j = 0; j < k; ++j) to[j] = scored[from[j]];
    to += k;
  }
  return chart;
}

void LayOutSpChart(RunContext& run) {
  if (HasTwoWayTable(run)) run.SpChart = SpChartRows(run);
}

}  // namespace vodeza
