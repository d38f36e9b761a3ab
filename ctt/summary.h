// The summary block: the test-level statistics in one column of labelled
// values, each "0.00" right-aligned in 8 columns and never cut.
#pragma once

#include "input/records.h"

namespace vodeza {

// Appends the 17 value lines (18 with a criterion) and the closing rule. A
// line whose value raises the run's arithmetic error is not appended.
void WriteSummaryBlock(const RunContext& run);

}  // namespace vodeza
