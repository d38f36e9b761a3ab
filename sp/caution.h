// Student and problem caution indices, with their marks and classes.
//
// A caution index compares a row (a student) or a column (a problem) of the
// S-P chart with the perfectly regular pattern of the same total: 0 for a
// regular pattern, larger the more it departs. Its numerator W - R is the
// sum of the row's (or column's) first `total` totals of the other dimension
// in S-P order, less those of its right answers; so both are read from the
// scored answers where they lie, with the S-P orders only for those sums.
#pragma once

#include "input/records.h"

namespace vodeza {

// Mark and class of a student index C with proportion right p; every bound
// is inclusive.
CautionMark StudentCautionMark(float caution);
CautionClass StudentCautionClass(float caution, float proportion);

// Mark and class of a problem index; the top bound of the mark is strict.
CautionMark ProblemCautionMark(float caution);
CautionClass ProblemCautionClass(float caution, float proportion);

// Caution, Mark, Class and ModifiedCaution of every student; the items'
// RightScoreSum and ModifiedCaution.
void ComputeStudentCaution(RunContext& run);

// Caution, Mark and Class of every item, from its RightScoreSum.
void ComputeProblemCaution(RunContext& run);

}  // namespace vodeza
