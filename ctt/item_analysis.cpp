#include "ctt/item_analysis.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

namespace {

// Where the processor compares many bytes at once, the tally counts in bytes
// digit by digit; elsewhere it adds each answer to its count.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
constexpr bool kByteVectors = true;
#else
constexpr bool kByteVectors = false;
#endif

// Students a byte counter takes before it is emptied into the tally.
constexpr int kByteCounterLimit = 255;

// Adds one line of answers to byte counters [digit][item] and marks the
// items whose answer is no digit. One pass per digit over the line compares
// many answers at once where the processor has vector instructions.
void CountAnswerDigits(const char* __restrict answers, size_t given, size_t k,
                       uint8_t* __restrict counts, uint8_t* __restrict not_digit) {
  for (int digit = 0; digit <= 9; ++digit) {
    uint8_t* column = counts + static_cast<size_t>(digit) * k;
    const char c = static_cast<char>('0' + digit);
    for (size_t item = 0; item < given; ++item) column[item] += answers[item] == c;
  }
  for (size_t item = 0; item < given; ++item) {
    not_digit[item] |= static_cast<uint8_t>(static_cast<unsigned char>(answers[item] - '0') > 9);
  }
}

}  // namespace

OptionTally::OptionTally(const RunContext& run)
    : run_(&run), group_size_(static_cast<float>(GroupSizeOf(run.N()))) {
  const size_t k = run.Items.size();
  counts_.assign(k * 30, 0);
  std::vector<unsigned char> not_digit(k, 0);
  auto group_of = [](const TStudent& student) {
    return student.ScoreGroup == Group::kHigh  ? kHigh
           : student.ScoreGroup == Group::kLow ? kLow
                                               : kMiddle;
  };
  if constexpr (kByteVectors) {
    // Per group, byte counters [digit][item], emptied into the tally before
    // they can wrap.
    std::vector<uint8_t> bytes(3 * 10 * k, 0);
    std::array<int, 3> pending{};
    auto empty_into_tally = [&](size_t group) {
      const uint8_t* from = bytes.data() + group * 10 * k;
      for (size_t digit = 0; digit < 10; ++digit) {
        for (size_t item = 0; item < k; ++item) {
          counts_[item * 30 + group * 10 + digit] += from[digit * k + item];
        }
      }
      std::fill_n(bytes.data() + group * 10 * k, 10 * k, 0);
      pending[group] = 0;
    };
    for (const TStudent& student : run.Students) {
      const size_t group = group_of(student);
      const std::string_view answers = run.Responses(student);
      const size_t given = std::min(answers.size(), k);
      CountAnswerDigits(answers.data(), given, k, bytes.data() + group * 10 * k, not_digit.data());
      for (size_t item = given; item < k; ++item) not_digit[item] = 1;
      if (++pending[group] == kByteCounterLimit) empty_into_tally(group);
    }
    for (size_t group = 0; group < 3; ++group) empty_into_tally(group);
  } else {
    for (const TStudent& student : run.Students) {
      const size_t group = group_of(student);
      const std::string_view answers = run.Responses(student);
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
  for (const TStudent& student : run_->Students) {
    const std::string_view answers = run_->Responses(student);
    if (position >= answers.size() || static_cast<unsigned char>(answers[position] - '0') > 9) {
      return {.Line = student.SeqNo + 4,
              .Column = run_->IdLength + item.ItemNo,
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
