// The two-way S-P table of the report and the graph data lines that the
// chart window reads, both from the laid-out S-P chart (`RunContext::SpChart`).
#pragma once

#include "input/records.h"

namespace vodeza {

// The section "受試者與試題雙向表", only for a run that has the two-way table
// (`HasTwoWayTable`).
void WriteTwoWayTable(const RunContext& run);

// The graph data lines: students and items in S-P order. Only for a run that
// has the two-way table.
Lines GraphDataLines(const RunContext& run);

}  // namespace vodeza
