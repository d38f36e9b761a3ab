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
  chart.Right.assign(static_cast<size_t>(chart.Rows) * static_cast<size_t>(k), 0);
  for (int p = 0; p < n; ++p) {
    // The row of S-P position p, its columns in S-P item order.
    const std::string_view scored = run.Scored(run.Students[run.SpStudents[p]]);
    int32_t* right = chart.Right.data() + static_cast<size_t>(p / chart.StudentsPerRow) * k;
    for (int j = 0; j < k; ++j) right[j] += scored[run.SpItems[j]] == '1';
  }
  return chart;
}

}  // namespace vodeza
