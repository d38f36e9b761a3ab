// The section "試題分析" of the report.
#pragma once

#include "input/records.h"

namespace vodeza {

// Three heading lines and nine lines per item, items in item-number order.
// An item whose key or answers are no digits raises its input error after
// the lines built so far.
void WriteItemAnalysis(const RunContext& run);

}  // namespace vodeza
