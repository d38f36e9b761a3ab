// Student and item caution indices, with their marks and classes.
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

// The bounds of the classes and marks. A student is of class A from 0.75
// right, B from 0.5, else C; an item A from 0.5, else B; either is primed
// from a caution index of 0.5. A student's index takes one star from 0.5 and
// two from 0.75; an item's one from 0.5 and two above 0.75. Every bound but
// the item's two stars belongs to the class or mark above it.
inline constexpr float kStudentClassA = 0.75f;
inline constexpr float kStudentClassB = 0.5f;
inline constexpr float kItemClassA = 0.5f;
inline constexpr float kPrimedCaution = 0.5f;
inline constexpr float kOneStarCaution = 0.5f;
inline constexpr float kTwoStarCaution = 0.75f;

// Mark and class of a student index C with proportion right p; every bound
// is inclusive.
CautionMark StudentCautionMark(float caution);
CautionClass StudentCautionClass(float caution, float proportion);

// Mark and class of an item index; the top bound of the mark is strict.
CautionMark ItemCautionMark(float caution);
CautionClass ItemCautionClass(float caution, float proportion);

// Caution, Mark, Class and ModifiedCaution of every student; the items'
// RightScoreSum and ModifiedCaution.
void ComputeStudentCaution(RunContext& run);

// Caution, Mark and Class of every item, from its RightScoreSum.
void ComputeItemCaution(RunContext& run);

}  // namespace vodeza
