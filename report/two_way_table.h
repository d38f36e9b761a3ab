// The two-way S-P table of the report and, built in the same step, the graph
// data lines that the chart window reads.
#pragma once

#include "input/records.h"

namespace vodeza {

inline constexpr int kMaxTwoWayItems = 50;

// The section "受試者與試題雙向表" and the graph data lines, only for at most
// 50 items; the students are sorted into S-P order first and stay so.
void WriteTwoWayTable(RunContext& run);

// The graph data lines for students and items in S-P order.
Lines BuildGraphDataLines(const RunContext& run);

}  // namespace vodeza
