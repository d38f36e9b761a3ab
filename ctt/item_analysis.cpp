#include "ctt/item_analysis.h"

#include <algorithm>
#include <array>

#include "base/numeric.h"
#include "input/data_file.h"

namespace vodeza {
namespace {

// An answer or key read as one decimal digit.
int Digit(std::string_view text) { return ReadIntegerField(text.substr(0, 1)); }

// The key of an item read as one digit; a key that is none is an input error
// at its column of the key line.
int KeyDigitOf(const TItem& item) {
  try {
    return Digit(item.Key);
  } catch (const RunError& e) {
    e.RaiseAt({.Line = 2, .Column = item.ItemNo, .Item = item.ItemNo},
              "第 2 行第 " + std::to_string(item.ItemNo) + " 題的答案不是數字");
  }
}

// Column 1..4 for the options 1 to 4, 5 for every other digit.
int ColumnOf(int answer) { return answer >= 1 && answer <= 4 ? answer : 5; }

// The tally's slots of the groups.
constexpr size_t kLow = 0, kMiddle = 1, kHigh = 2;

}  // namespace

OptionTally::OptionTally(const RunContext& run)
    : students_(&run.Students),
      id_length_(run.IdLength),
      group_size_(static_cast<float>(GroupSizeOf(run.N()))) {
  const size_t k = run.Items.size();
  counts_.assign(k * 30, 0);
  std::vector<unsigned char> not_digit(k, 0);
  for (const TStudent& student : run.Students) {
    const size_t group = student.ScoreGroup == Group::kHigh  ? kHigh
                         : student.ScoreGroup == Group::kLow ? kLow
                                                             : kMiddle;
    const std::string& answers = student.Responses;
    const size_t given = std::min(answers.size(), k);
    int* tallies = counts_.data() + group * 10;
    for (size_t item = 0; item < given; ++item) {
      const auto digit = static_cast<unsigned char>(answers[item] - '0');
      if (digit > 9) {
        not_digit[item] = 1;
      } else {
        ++tallies[item * 30 + digit];
      }
    }
    for (size_t item = given; item < k; ++item) not_digit[item] = 1;
  }
  not_digit_.assign(not_digit.begin(), not_digit.end());
}

int OptionTally::Count(size_t item, size_t group, int digit) const {
  return counts_[item * 30 + group * 10 + static_cast<size_t>(digit)];
}

ItemOptionCounts OptionTally::Of(const TItem& item) const {
  const size_t position = static_cast<size_t>(item.ItemNo) - 1;
  if (not_digit_[position]) {
    const std::string number = std::to_string(item.ItemNo);
    throw InputError(
        "item " + number + ": an answer is not a digit", FirstNonDigit(item),
        "第 " + std::to_string(FirstNonDigit(item).Line) + " 行第 " + number + " 題的作答不是數字");
  }
  ItemOptionCounts counts;
  for (int digit = 0; digit <= 9; ++digit) {
    const int column = ColumnOf(digit) - 1;
    const int low = Count(position, kLow, digit);
    const int high = Count(position, kHigh, digit);
    counts.Whole[column] += low + Count(position, kMiddle, digit) + high;
    counts.High[column] += high;
    counts.Low[column] += low;
  }
  const int key = KeyDigitOf(item);
  const bool has_column = key >= 1 && key <= 5;
  counts.HighP =
      Single(Divide(has_column ? counts.High[key - 1] : Count(position, kHigh, key), group_size_));
  counts.LowP =
      Single(Divide(has_column ? counts.Low[key - 1] : Count(position, kLow, key), group_size_));
  return counts;
}

ErrorPlace OptionTally::FirstNonDigit(const TItem& item) const {
  const auto position = static_cast<size_t>(item.ItemNo) - 1;
  for (const TStudent& student : *students_) {
    const std::string& answers = student.Responses;
    if (position >= answers.size() || static_cast<unsigned char>(answers[position] - '0') > 9) {
      return {.Line = student.SeqNo + 4,
              .Column = id_length_ + item.ItemNo,
              .Item = item.ItemNo,
              .Examinee = student.SeqNo};
    }
  }
  return {.Item = item.ItemNo};
}

int GroupSizeOf(int examinees) { return examinees < 40 ? examinees / 3 : examinees / 4; }

void MarkMiddleGroup(RunContext& run) {
  for (TStudent& student : run.Students) student.ScoreGroup = Group::kMiddle;
}

void MarkHighGroup(RunContext& run) {
  const int g = GroupSizeOf(run.N());
  for (int i = 0; i < g; ++i) run.Students[run.SpStudents[i]].ScoreGroup = Group::kHigh;
}

void MarkLowGroup(RunContext& run) {
  const int g = GroupSizeOf(run.N());
  for (int i = run.N() - g; i < run.N(); ++i) {
    run.Students[run.SpStudents[i]].ScoreGroup = Group::kLow;
  }
}

void ComputeOptionCounts(RunContext& run) {
  const auto g = static_cast<float>(GroupSizeOf(run.N()));
  const Extended n = run.N();
  const OptionTally tally(run);
  auto rates = [](const std::array<int, 5>& counts, Extended denominator) {
    std::array<Extended, 5> shares{};
    for (size_t c = 0; c < counts.size(); ++c) shares[c] = Divide(counts[c], denominator);
    return shares;
  };
  for (TItem& item : run.Items) {
    item.KeyDigit = Checked<int>::Of([&] { return KeyDigitOf(item); });
    item.OptionCounts = Checked<ItemOptionCounts>::Of([&] {
      ItemOptionCounts counts = tally.Of(item);
      counts.WholeRate = rates(counts.Whole, n);
      counts.HighRate = rates(counts.High, g);
      counts.LowRate = rates(counts.Low, g);
      return counts;
    });
  }
}

}  // namespace vodeza
