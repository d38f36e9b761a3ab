// The S-P orders of students and items, as permutations of the records.
//
// S-P student order: Score descending, equal scores in input order (SeqNo).
// S-P item order: NumRight descending, equal counts by ascending ItemNo.
// The records themselves never move; the orders are lists of their indices.
#pragma once

#include "input/records.h"

namespace vodeza {

// SpStudents: the students' record indices in S-P order, and every
// student's SpPosition in it and Rank (equal scores share the rank of the
// first of them).
void OrderStudentsSp(RunContext& run);

// SpItems: the items' record indices in S-P order (first stage), then every
// item's SpRank, its 1-based position in that order (second stage).
void OrderItemsSp(RunContext& run);
void AssignSpRanks(RunContext& run);

// The S-P chart: every student's scored answers, rows in S-P student order
// and columns in S-P item order, K bytes a row, row after row. Made for
// whoever prints or draws the chart; the analyses read the scored answers
// where they lie, through the orders.
std::string SpChartRows(const RunContext& run);

// SpChart: the S-P chart laid out, for a run that prints the two-way table.
void LayOutSpChart(RunContext& run);

}  // namespace vodeza
