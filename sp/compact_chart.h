// The S-P chart of a run too large to draw cell by cell: the students in S-P
// order taken in runs of equal size, each run one row that counts, for every
// item in S-P order, how many of its students answered it right.
#pragma once

#include <cstdint>
#include <vector>

#include "input/records.h"

namespace vodeza {

struct CompactSpChart {
  int StudentsPerRow = 1;  // the last row may hold fewer
  int Rows = 0;
  int Columns = 0;  // K
  // Right answers of row r to the item in S-P column j at [r * Columns + j].
  std::vector<int32_t> Right;
  // How many students row r holds.
  int RowSize(int r, int examinees) const;
};

// The chart in at most `max_rows` rows, once both S-P orders stand; empty
// (no rows) for a run without students or items.
CompactSpChart CompactSpChartOf(const RunContext& run, int max_rows);

}  // namespace vodeza
