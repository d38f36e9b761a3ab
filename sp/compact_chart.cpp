#include "sp/compact_chart.h"

#include <algorithm>
#include <string_view>

namespace vodeza {

int CompactSpChart::RowSize(int r, int examinees) const {
  const int first = r * StudentsPerRow;
  return std::min(examinees, first + StudentsPerRow) - first;
}

CompactSpChart CompactSpChartOf(const RunContext& run, int max_rows) {
  CompactSpChart chart;
  const int n = static_cast<int>(run.SpStudents.size());
  const int k = run.K();
  if (n == 0 || k == 0) return chart;
  chart.StudentsPerRow = (n + max_rows - 1) / max_rows;
  chart.Rows = (n + chart.StudentsPerRow - 1) / chart.StudentsPerRow;
  chart.Columns = k;
  chart.Right.resize(static_cast<size_t>(chart.Rows) * static_cast<size_t>(k));
  // Each row's students counted in item order, which runs along their
  // scored answers; then put in S-P item order once for the row.
  std::vector<int32_t> by_item(static_cast<size_t>(k));
  for (int row = 0; row < chart.Rows; ++row) {
    std::fill(by_item.begin(), by_item.end(), 0);
    const int first = row * chart.StudentsPerRow;
    const int last = std::min(n, first + chart.StudentsPerRow);
    for (int p = first; p < last; ++p) {
      const std::string_view scored = run.Scored(run.Students[run.SpStudents[p]]);
      for (int i = 0; i < k; ++i) by_item[i] += scored[i] == '1';
    }
    int32_t* right = chart.Right.data() + static_cast<size_t>(row) * k;
    for (int j = 0; j < k; ++j) right[j] = by_item[run.SpItems[j]];
  }
  return chart;
}

}  // namespace vodeza
