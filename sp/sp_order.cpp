#include "sp/sp_order.h"

#include <algorithm>

namespace vodeza {

void SortStudentsByScore(RunContext& run) {
  std::stable_sort(run.Students.begin(), run.Students.end(),
                   [](const TStudent& a, const TStudent& b) { return a.Score > b.Score; });
}

void SortItemsSp(RunContext& run) {
  std::stable_sort(run.Items.begin(), run.Items.end(), [](const TItem& a, const TItem& b) {
    if (a.NumRight != b.NumRight) return a.NumRight > b.NumRight;
    return a.ItemNo < b.ItemNo;
  });
}

void AssignSpRanks(RunContext& run) {
  for (size_t j = 0; j < run.Items.size(); ++j) run.Items[j].SpRank = static_cast<int32_t>(j + 1);
}

void ReorderScored(RunContext& run) {
  const size_t k = run.Items.size();
  std::string reordered(k, '0');
  for (TStudent& student : run.Students) {
    for (size_t j = 0; j < k; ++j) reordered[j] = student.Scored[run.Items[j].ItemNo - 1];
    student.Scored.swap(reordered);
  }
}

void SortStudentsBySeqNo(RunContext& run) {
  std::stable_sort(run.Students.begin(), run.Students.end(),
                   [](const TStudent& a, const TStudent& b) { return a.SeqNo < b.SeqNo; });
}

void SortItemsByItemNo(RunContext& run) {
  std::stable_sort(run.Items.begin(), run.Items.end(),
                   [](const TItem& a, const TItem& b) { return a.ItemNo < b.ItemNo; });
}

}  // namespace vodeza
