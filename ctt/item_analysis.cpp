#include "ctt/item_analysis.h"

#include <algorithm>
#include <array>

#include "input/data_file.h"
#include "base/format.h"
#include "base/numeric.h"
#include "base/text.h"

namespace vodeza {
namespace {

const std::string kRule(61, '-');

// An answer or key read as one decimal digit.
int Digit(std::string_view text) { return ReadIntegerField(text.substr(0, 1)); }

// Column 1..4 for the options 1 to 4, 5 for every other digit.
int ColumnOf(int answer) { return answer >= 1 && answer <= 4 ? answer : 5; }

enum Group { kLow = 0, kMiddle = 1, kHigh = 2 };

std::string ValueFields(const std::array<int, 5>& counts, Extended denominator) {
  std::string fields;
  for (const int count : counts) fields += PadLeft(FormatPoint2(Divide(count, denominator)), 6);
  return fields;
}

}  // namespace

OptionTally::OptionTally(const RunContext& run)
    : group_size_(static_cast<float>(GroupSizeOf(run.N()))) {
  const size_t k = run.Items.size();
  counts_.assign(k * 30, 0);
  std::vector<unsigned char> not_digit(k, 0);
  for (const TStudent& student : run.Students) {
    const size_t group = student.Group == "2" ? kHigh : student.Group == "0" ? kLow : kMiddle;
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

int OptionTally::Count(size_t item, int group, int digit) const {
  return counts_[item * 30 + static_cast<size_t>(group) * 10 + static_cast<size_t>(digit)];
}

ItemOptionCounts OptionTally::Of(const TItem& item) const {
  const size_t position = static_cast<size_t>(item.ItemNo) - 1;
  if (not_digit_[position]) {
    throw InputError("item " + std::to_string(item.ItemNo) + ": an answer is not a digit");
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
  const int key = Digit(item.Key);
  const bool has_column = key >= 1 && key <= 5;
  counts.HighP =
      Single(Divide(has_column ? counts.High[key - 1] : Count(position, kHigh, key), group_size_));
  counts.LowP =
      Single(Divide(has_column ? counts.Low[key - 1] : Count(position, kLow, key), group_size_));
  return counts;
}

int GroupSizeOf(int examinees) { return examinees < 40 ? examinees / 3 : examinees / 4; }

void MarkMiddleGroup(RunContext& run) {
  for (TStudent& student : run.Students) student.Group = "1";
}

void MarkHighGroup(RunContext& run) {
  const int g = GroupSizeOf(run.N());
  for (int i = 0; i < g; ++i) run.Students[i].Group = "2";
}

void MarkLowGroup(RunContext& run) {
  const int g = GroupSizeOf(run.N());
  for (int i = run.N() - g; i < run.N(); ++i) run.Students[i].Group = "0";
}

void WriteItemAnalysis(const RunContext& run) {
  static const std::string kTitle = Big5("試題分析");
  static const std::string kNote = Big5("註:「 * 」代表正確選項");
  static const std::string kItemNo = Big5("題號:");
  static const std::string kOptions = Big5("選  項       ");
  static const std::string kOther = Big5("其他");
  static const std::string kRateLabel = Big5("選項率    ");
  static const std::string kHighLabel = Big5("高分組    ");
  static const std::string kLowLabel = Big5("低分組    ");
  static const std::string kPassCaption = Big5("      通過率:");
  static const std::string kDifficultyCaption = Big5("      難  度:");
  static const std::string kDiscriminationCaption = Big5("      鑑別度:");

  run.Append(kTitle);
  run.Append(kRule);
  run.Append(kNote);
  const auto g = static_cast<float>(GroupSizeOf(run.N()));
  const Extended n = run.N();
  const OptionTally tally(run);

  for (const TItem& item : run.Items) {
    run.Append(kItemNo + std::to_string(item.ItemNo));
    run.Append(kRule);
    std::string header = " ";
    for (int option = 1; option <= item.Options; ++option) {
      header += std::to_string(option);
      header += option == Digit(item.Key) ? "*    " : "     ";
    }
    run.Append(kOptions + header + kOther);
    run.Append(kRule);

    const ItemOptionCounts counts = tally.Of(item);
    run.Append(kRateLabel + ValueFields(counts.Whole, n) + kPassCaption +
               Format000(Divide(item.NumRight, n) * 100));
    run.Append(kRule);
    run.Append(kHighLabel + ValueFields(counts.High, g) + kDifficultyCaption +
               Format0000(counts.Difficulty()));
    run.Append(kLowLabel + ValueFields(counts.Low, g) + kDiscriminationCaption +
               Format0000(counts.Discrimination()));
    run.Append(kRule);
  }
}

}  // namespace vodeza
