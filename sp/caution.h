// Student and problem caution indices, their marks and classes, and the two
// caution tables of the report.
//
// A caution index compares a row (a student) or a column (a problem) of the
// S-P chart with the perfectly regular pattern of the same total: 0 for a
// regular pattern, larger the more it departs. Both are computed with students
// and items in S-P order and `Scored` in S-P item order.
#pragma once

#include <string>

#include "input/records.h"

namespace vodeza {

// Mark and class of a student index C with proportion right p; every bound
// is inclusive.
std::string StudentCautionMark(float caution);
std::string StudentCautionClass(float caution, float proportion);

// Mark and class of a problem index; the top bound of the mark is strict.
std::string ProblemCautionMark(float caution);
std::string ProblemCautionClass(float caution, float proportion);

// The five title lines of the S-P section.
void WriteSpTitle(const RunContext& run);

// Caution, CautionMark and CautionClass of every student.
void ComputeStudentCaution(RunContext& run);

// The student caution table, students in the order they stand (input order).
void WriteStudentCautionTable(const RunContext& run);

// Caution, CautionMark and CautionClass of every item; students and items
// in S-P order.
void ComputeProblemCaution(RunContext& run);

// The problem caution table, items in the order they stand (item-number
// order). The item-deleted reliability may raise the run's arithmetic error
// while a row is built; the rows before it stay in the report.
void WriteProblemCautionTable(const RunContext& run);

}  // namespace vodeza
