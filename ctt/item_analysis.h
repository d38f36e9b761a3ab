// The item option analysis: high, middle and low groups, and for every item
// the option distribution of the whole group and of the two outer groups with
// its difficulty and discrimination.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/numeric.h"
#include "input/records.h"

namespace vodeza {

// The column of the option table that holds the key (0 to 4), or -1 for a
// key without one (0 and 6 to 9).
int KeyColumnOf(int key_digit);

// g: N div 3 below 40 examinees, N div 4 from 40 on.
int GroupSizeOf(int examinees);

// Group marks, in three stages, by the S-P student order: everybody middle;
// the first g high; the last g low (ties cut by the order).
void MarkMiddleGroup(RunContext& run);
void MarkHighGroup(RunContext& run);
void MarkLowGroup(RunContext& run);
inline void MarkGroups(RunContext& run) {
  MarkMiddleGroup(run);
  MarkHighGroup(run);
  MarkLowGroup(run);
}

// The answers of every student to every item, gathered in one pass over
// students whose groups are marked.
class OptionTally {
 public:
  explicit OptionTally(const RunContext& run);

  // The distribution of `item`. Raises an input error when an answer to it is no
  // digit (or missing), then when its key is no digit. Keys 1 to 5 take their
  // column; keys 0 and 6 to 9 count the group members whose answer is the key.
  ItemOptionCounts Of(const Item& item) const;

 private:
  int Count(size_t item, size_t group, size_t slot) const;
  // Where the first answer to `item` that is no digit stands.
  ErrorPlace FirstNonDigit(const Item& item) const;

  const RunContext* run_;

  std::vector<int> counts_;  // [item][group][slot], groups low, middle, high
  std::vector<bool> not_digit_;
  float group_size_;
};

// A likely miskeyed item: at most kMiskeyMostRight of the class answered it
// right, while at least kMiskeyHighShare of the high group chose one other
// option, more of them than chose any other answer (the key among them). Such an item is not hard
// but keyed wrong, more often than not: its teacher is asked to check the key
// before the item's other figures are read.
inline constexpr double kMiskeyMostRight = 0.1;  // proportion right, of N
inline constexpr double kMiskeyHighShare = 0.5;  // of the high group
// The column (0 to 4) of the option the high group chose over the key of a
// likely miskeyed item; none for any other item, for one whose counts or key
// could not be read, whose key has no column of its own, or without groups.
// The fifth column counts as an option only on an item of five or more.
std::optional<int> LikelyMiskeyedChoice(const Item& item);

// KeyDigit and OptionCounts of every item (with its shares, difficulty,
// discrimination and the distractors above the key), once the groups are
// marked. An
// answer or key that is not a digit leaves the item's input error in them.
void ComputeOptionCounts(RunContext& run);

}  // namespace vodeza
