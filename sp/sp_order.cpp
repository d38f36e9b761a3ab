#include "sp/sp_order.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vodeza {
namespace {

// A stable sort of whole records that moves each record at most once: the
// order is found on positions, then applied. An array already in order is
// left alone.
template <typename Record, typename Less>
void StableSortRecords(std::vector<Record>& records, Less less) {
  if (std::is_sorted(records.begin(), records.end(), less)) return;
  std::vector<uint32_t> order(records.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return less(records[a], records[b]); });
  std::vector<Record> sorted;
  sorted.reserve(records.size());
  for (const uint32_t i : order) sorted.push_back(std::move(records[i]));
  records.swap(sorted);
}

}  // namespace

void SortStudentsByScore(RunContext& run) {
  StableSortRecords(run.Students,
                    [](const TStudent& a, const TStudent& b) { return a.Score > b.Score; });
}

void SortItemsSp(RunContext& run) {
  StableSortRecords(run.Items, [](const TItem& a, const TItem& b) {
    if (a.NumRight != b.NumRight) return a.NumRight > b.NumRight;
    return a.ItemNo < b.ItemNo;
  });
}

void AssignSpRanks(RunContext& run) {
  for (size_t j = 0; j < run.Items.size(); ++j) run.Items[j].SpRank = static_cast<int32_t>(j + 1);
}

void ReorderScored(RunContext& run) {
  const size_t k = run.Items.size();
  std::vector<size_t> source(k);  // the item-number position of S-P position j
  for (size_t j = 0; j < k; ++j) source[j] = static_cast<size_t>(run.Items[j].ItemNo) - 1;
  const size_t* from = source.data();
  std::string reordered(k, '0');
  for (TStudent& student : run.Students) {
    // Plain pointers: a char store may alias anything, the strings included.
    const char* scored = student.Scored.data();
    char* to = reordered.data();
    for (size_t j = 0; j < k; ++j) to[j] = scored[from[j]];
    student.Scored.swap(reordered);
  }
}

void SortStudentsBySeqNo(RunContext& run) {
  StableSortRecords(run.Students,
                    [](const TStudent& a, const TStudent& b) { return a.SeqNo < b.SeqNo; });
}

void SortItemsByItemNo(RunContext& run) {
  StableSortRecords(run.Items, [](const TItem& a, const TItem& b) { return a.ItemNo < b.ItemNo; });
}

}  // namespace vodeza
