// The test-level figures of the summary block that the running totals do not
// hold: means, the criterion validity, the moments and KR-20.
#pragma once

#include "input/records.h"

namespace vodeza {

// The mean number right, the mean proportion right and, with a criterion,
// the criterion validity; from the totals.
void ComputeTestFigures(RunContext& run);

// Skewness, kurtosis and KR-20; the students in S-P order, the items' numbers
// right known.
void ComputeMomentsAndReliability(RunContext& run);

}  // namespace vodeza
