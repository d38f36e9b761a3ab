// The item option analysis: high, middle and low groups, and for every item
// the option distribution of the whole group and of the two outer groups with
// its difficulty and discrimination.
#pragma once

#include "analysis/records.h"

namespace vodeza {

// g: N div 3 below 40 examinees, N div 4 from 40 on.
int GroupSizeOf(int examinees);

// Group marks, in three stages, on students in S-P order: everybody middle;
// the first g high; the last g low (ties cut by the order).
void MarkMiddleGroup(RunContext& run);
void MarkHighGroup(RunContext& run);
void MarkLowGroup(RunContext& run);
inline void MarkGroups(RunContext& run) {
  MarkMiddleGroup(run);
  MarkHighGroup(run);
  MarkLowGroup(run);
}

// The section "試題分析": three heading lines and nine lines per item, items
// in the order they stand. An answer or key that is not a digit raises
// InputError after the lines built so far.
void WriteItemAnalysis(const RunContext& run);

}  // namespace vodeza
