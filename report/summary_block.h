// The summary block: the test-level statistics in one column of labelled
// values, each "0.00" right-aligned in 8 columns and never cut.
#pragma once

#include "input/records.h"

namespace vodeza {

// Appends the 17 value lines (18 with a criterion) and the closing rule. A
// figure whose computation raised the run's error raises it again at its
// line: the lines before it stay, the moments' failure leaves none.
void WriteSummaryBlock(const RunContext& run);

}  // namespace vodeza
