// The S-P orders of students and items, and the sorts that establish and undo them.
//
// S-P student order: Score descending, equal scores in input order (SeqNo).
// S-P item order: NumRight descending, equal counts by ascending ItemNo.
// All sorts are stable and move whole records.
#pragma once

#include "input/records.h"

namespace vodeza {

// Students into S-P order; stable, so a call on input order gives S-P order.
void SortStudentsByScore(RunContext& run);

// Items into S-P order (first stage), then SpRank = position (second stage).
// The score-indexed counts live outside the item records and need no repair.
void SortItemsSp(RunContext& run);
void AssignSpRanks(RunContext& run);

// Rewrites every Scored string from item-number order into S-P item order.
void ReorderScored(RunContext& run);

// Students back into input order; items back into item-number order.
void SortStudentsBySeqNo(RunContext& run);
void SortItemsByItemNo(RunContext& run);

}  // namespace vodeza
