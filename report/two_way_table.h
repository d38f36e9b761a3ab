// The two-way S-P table of the report and the graph data lines that the
// chart window reads, both from the S-P chart.
#pragma once

#include "input/records.h"

namespace vodeza {

inline constexpr int kMaxTwoWayItems = 50;

// The section "受試者與試題雙向表", only for at most 50 items.
void WriteTwoWayTable(const RunContext& run);

// The graph data lines: students and items in S-P order.
Lines BuildGraphDataLines(const RunContext& run);

}  // namespace vodeza
