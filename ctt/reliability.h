// Reliability and validity: KR-20 of the test and of the test without each
// item, the item-criterion and test-criterion correlations.
//
// No denominator is guarded: zero over zero gives NaN, a non-zero value over
// zero raises the run's arithmetic error (K = 2 for the item-deleted value,
// K = 1 for the test's KR-20).
#pragma once

#include "base/numeric.h"
#include "input/records.h"

namespace vodeza {

// OtherPq, RestVar and ReliabilityIfDeleted of every item.
void ComputeReliabilityIfDeleted(RunContext& run);

// CriterionR of every item (point-biserial); only with a criterion.
void ComputeItemCriterion(RunContext& run);

// KR-20 of the K - 1 items left when `item` is deleted.
Extended ReliabilityIfDeleted(const RunContext& run, const Item& item);

// KR-20 of the whole test; the variance sums the students in S-P order.
Extended InternalConsistency(const RunContext& run);

// Correlation of Score with Criterion.
Extended CriterionValidity(const RunContext& run);

}  // namespace vodeza
