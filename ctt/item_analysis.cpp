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
int KeyDigitOf(const Item& item) {
  try {
    return Digit(item.Key);
  } catch (const RunError& e) {
    e.RaiseAt({.Line = 2, .Column = item.ItemNo, .Item = item.ItemNo},
              "第 2 行第 " + std::to_string(item.ItemNo) + " 題的答案不是數字");
  }
}

// The tally's slots of the groups.
constexpr size_t kLow = 0, kMiddle = 1, kHigh = 2;

}  // namespace

namespace {

// Where the processor compares many bytes at once, the tally counts in bytes
// slot by slot; elsewhere it adds each answer to its counts.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__wasm_simd128__)
constexpr bool kByteVectors = true;
#else
constexpr bool kByteVectors = false;
#endif

// The counts of an item in one group: the answers 1 to 4, every answer that
// is a digit, and the answers equal to the item's key. The fifth column (0
// and 5 to 9) is the digits less the first four; a key outside 1 to 5 reads
// its own count.
constexpr size_t kDigitSlots = 4, kDigits = 4, kKeyed = 5, kSlots = 6;

// Students a byte counter takes before it is emptied into the tally.
constexpr int kByteCounterLimit = 255;

// Adds one line of answers to byte counters [slot][item] and marks the items
// whose answer is no digit. One pass per slot over the line compares many
// answers at once where the processor has vector instructions.
void CountAnswers(const char* __restrict answers, const char* __restrict key, size_t given,
                  size_t k, uint8_t* __restrict counts, uint8_t* __restrict not_digit) {
  for (size_t slot = 0; slot < kDigitSlots; ++slot) {
    uint8_t* column = counts + slot * k;
    const char c = static_cast<char>('1' + slot);
    for (size_t item = 0; item < given; ++item) column[item] += answers[item] == c;
  }
  uint8_t* digits = counts + kDigits * k;
  uint8_t* keyed = counts + kKeyed * k;
  for (size_t item = 0; item < given; ++item) {
    const bool digit = static_cast<unsigned char>(answers[item] - '0') <= 9;
    digits[item] += digit;
    not_digit[item] |= static_cast<uint8_t>(!digit);
    keyed[item] += answers[item] == key[item];
  }
}

}  // namespace

OptionTally::OptionTally(const RunContext& run)
    : run_(&run), group_size_(static_cast<float>(GroupSizeOf(run.N()))) {
  const size_t k = run.Items.size();
  std::string keys;  // the items' keys, one character each
  for (const Item& item : run.Items) keys += item.Key.empty() ? '\0' : item.Key[0];
  const char* key = keys.data();
  counts_.assign(k * 3 * kSlots, 0);
  std::vector<unsigned char> not_digit(k, 0);
  auto group_of = [](const Student& student) {
    return student.ScoreGroup == Group::kHigh  ? kHigh
           : student.ScoreGroup == Group::kLow ? kLow
                                               : kMiddle;
  };
  if constexpr (kByteVectors) {
    // Per group, byte counters [slot][item], emptied into the tally before
    // they can wrap.
    std::vector<uint8_t> bytes(3 * kSlots * k, 0);
    std::array<int, 3> pending{};
    auto empty_into_tally = [&](size_t group) {
      const uint8_t* from = bytes.data() + group * kSlots * k;
      for (size_t slot = 0; slot < kSlots; ++slot) {
        for (size_t item = 0; item < k; ++item) {
          counts_[(item * 3 + group) * kSlots + slot] += from[slot * k + item];
        }
      }
      std::fill_n(bytes.data() + group * kSlots * k, kSlots * k, 0);
      pending[group] = 0;
    };
    for (const Student& student : run.Students) {
      const size_t group = group_of(student);
      const std::string_view answers = run.Responses(student);
      const size_t given = std::min(answers.size(), k);
      CountAnswers(answers.data(), key, given, k, bytes.data() + group * kSlots * k,
                   not_digit.data());
      for (size_t item = given; item < k; ++item) not_digit[item] = 1;
      if (++pending[group] == kByteCounterLimit) empty_into_tally(group);
    }
    for (size_t group = 0; group < 3; ++group) empty_into_tally(group);
  } else {
    for (const Student& student : run.Students) {
      const size_t group = group_of(student);
      const std::string_view answers = run.Responses(student);
      const size_t given = std::min(answers.size(), k);
      for (size_t item = 0; item < given; ++item) {
        int* tallies = counts_.data() + (item * 3 + group) * kSlots;
        const auto digit = static_cast<unsigned char>(answers[item] - '0');
        if (digit > 9) {
          not_digit[item] = 1;
          continue;
        }
        if (digit >= 1 && digit <= 4) ++tallies[digit - 1];
        ++tallies[kDigits];
        tallies[kKeyed] += answers[item] == key[item];
      }
      for (size_t item = given; item < k; ++item) not_digit[item] = 1;
    }
  }
  not_digit_.assign(not_digit.begin(), not_digit.end());
}

int OptionTally::Count(size_t item, size_t group, size_t slot) const {
  return counts_[(item * 3 + group) * kSlots + slot];
}

ItemOptionCounts OptionTally::Of(const Item& item) const {
  const size_t position = static_cast<size_t>(item.ItemNo) - 1;
  if (not_digit_[position]) {
    const std::string number = std::to_string(item.ItemNo);
    throw RunError::Input(
        "item " + number + ": an answer is not a digit", FirstNonDigit(item),
        "第 " + std::to_string(FirstNonDigit(item).Line) + " 行第 " + number + " 題的作答不是數字");
  }
  ItemOptionCounts counts;
  // Columns 1 to 4 are their answers, the fifth every other digit.
  auto columns = [&](size_t group) {
    std::array<int, 5> row{};
    row[4] = Count(position, group, kDigits);
    for (size_t slot = 0; slot < kDigitSlots; ++slot) {
      row[slot] = Count(position, group, slot);
      row[4] -= row[slot];
    }
    return row;
  };
  counts.High = columns(kHigh);
  counts.Low = columns(kLow);
  const std::array<int, 5> middle = columns(kMiddle);
  for (size_t c = 0; c < 5; ++c) counts.Whole[c] = counts.Low[c] + middle[c] + counts.High[c];
  const int key = KeyDigitOf(item);
  const bool has_column = key >= 1 && key <= 5;
  counts.HighP = Single(
      Divide(has_column ? counts.High[key - 1] : Count(position, kHigh, kKeyed), group_size_));
  counts.LowP =
      Single(Divide(has_column ? counts.Low[key - 1] : Count(position, kLow, kKeyed), group_size_));
  auto rates = [](const std::array<int, 5>& columns, Extended denominator) {
    std::array<Extended, 5> shares{};
    for (size_t c = 0; c < columns.size(); ++c) shares[c] = Divide(columns[c], denominator);
    return shares;
  };
  counts.WholeRate = rates(counts.Whole, run_->N());
  counts.HighRate = rates(counts.High, group_size_);
  counts.LowRate = rates(counts.Low, group_size_);
  counts.Difficulty = (static_cast<Extended>(counts.HighP) + counts.LowP) * 0.5L;
  counts.Discrimination = static_cast<Extended>(counts.HighP) - counts.LowP;
  if (has_column) {
    for (size_t c = 0; c < counts.HighRate.size(); ++c) {
      counts.AboveKeyInHighGroup[c] = counts.HighRate[c] > counts.HighRate[key - 1];
    }
  }
  return counts;
}

ErrorPlace OptionTally::FirstNonDigit(const Item& item) const {
  const auto position = static_cast<size_t>(item.ItemNo) - 1;
  for (const Student& student : run_->Students) {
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

std::optional<int> LikelyMiskeyedChoice(const Item& item) {
  const ItemOptionCounts* counts = item.OptionCounts.Value();
  const int* key = item.KeyDigit.Value();
  if (!counts || !key || !(item.P <= kMiskeyMostRight)) return std::nullopt;
  const int key_column = KeyColumnOf(*key);
  if (key_column < 0) return std::nullopt;
  // The high group's one most chosen column: a tie names no option.
  int most = 0;
  for (int c = 1; c < 5; ++c) {
    if (counts->HighRate[c] > counts->HighRate[most]) most = c;
  }
  for (int c = 0; c < 5; ++c) {
    if (c != most && !(counts->HighRate[c] < counts->HighRate[most])) return std::nullopt;
  }
  // NaN shares (no high group) compare false.
  const bool an_option = most < std::min(item.Options, 5);
  if (most == key_column || !an_option || !(counts->HighRate[most] >= kMiskeyHighShare)) {
    return std::nullopt;
  }
  return most;
}

int KeyColumnOf(int key_digit) { return key_digit >= 1 && key_digit <= 5 ? key_digit - 1 : -1; }

int GroupSizeOf(int examinees) { return examinees < 40 ? examinees / 3 : examinees / 4; }

void MarkMiddleGroup(RunContext& run) {
  for (Student& student : run.Students) student.ScoreGroup = Group::kMiddle;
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
  const OptionTally tally(run);
  for (Item& item : run.Items) {
    item.KeyDigit = Checked<int>::Of([&] { return KeyDigitOf(item); });
    item.OptionCounts = Checked<ItemOptionCounts>::Of([&] { return tally.Of(item); });
  }
}

}  // namespace vodeza
