#include "ctt/item_analysis.h"

#include <algorithm>
#include <array>

#include "analysis/data_file.h"
#include "analysis/format.h"
#include "analysis/numeric.h"
#include "analysis/text.h"

namespace vodeza {
namespace {

const std::string kRule(61, '-');

// An answer or key read as one decimal digit.
int Digit(std::string_view text) { return ReadIntegerField(text.substr(0, 1)); }

// Column 1..4 for the options 1 to 4, 5 for every other digit.
int ColumnOf(int answer) { return answer >= 1 && answer <= 4 ? answer : 5; }

enum Tally { kLow = 0, kMiddle = 1, kHigh = 2, kWhole = 3 };

// How often each digit was answered to each item by each group, gathered in
// one pass over the students; and which items have an answer that is no digit.
struct DigitCounts {
  std::vector<int> Counts;  // [item][group][digit], groups low, middle, high
  std::vector<bool> NotDigit;

  int Of(size_t item, Tally tally, int digit) const {
    const size_t base = item * 30 + static_cast<size_t>(digit);
    if (tally == kWhole) return Counts[base] + Counts[base + 10] + Counts[base + 20];
    return Counts[base + static_cast<size_t>(tally) * 10];
  }
  // Counts of the five columns, index 1 to 5 (0 unused).
  std::array<int, 6> Columns(size_t item, Tally tally) const {
    std::array<int, 6> columns{};
    for (int digit = 0; digit <= 9; ++digit) columns[ColumnOf(digit)] += Of(item, tally, digit);
    return columns;
  }
};

DigitCounts CountAnswers(const RunContext& run) {
  const size_t k = run.Items.size();
  DigitCounts counts;
  counts.Counts.assign(k * 30, 0);
  std::vector<unsigned char> not_digit(k, 0);
  for (const TStudent& student : run.Students) {
    const size_t group = student.Group == "2" ? kHigh : student.Group == "0" ? kLow : kMiddle;
    const char* answers = student.Responses.data();
    const size_t given = std::min(student.Responses.size(), k);
    // Mostly every answer is a digit: check the row at once, then count.
    bool all_digits = given == k;
    for (size_t item = 0; item < given; ++item) {
      all_digits &= static_cast<unsigned char>(answers[item] - '0') <= 9;
    }
    int* tallies = counts.Counts.data() + group * 10;
    if (all_digits) {
      for (size_t item = 0; item < k; ++item) ++tallies[item * 30 + (answers[item] - '0')];
      continue;
    }
    for (size_t item = 0; item < k; ++item) {
      const auto digit = item < given ? static_cast<unsigned char>(answers[item] - '0')
                                      : static_cast<unsigned char>(10);
      if (digit > 9) {
        not_digit[item] = 1;
      } else {
        ++tallies[item * 30 + digit];
      }
    }
  }
  counts.NotDigit.assign(not_digit.begin(), not_digit.end());
  return counts;
}

std::string ValueFields(const std::array<int, 6>& counts, Extended denominator) {
  std::string fields;
  for (int c = 1; c <= 5; ++c) fields += PadLeft(FormatPoint2(Divide(counts[c], denominator)), 6);
  return fields;
}

}  // namespace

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
  const DigitCounts counts = CountAnswers(run);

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

    const size_t position = static_cast<size_t>(item.ItemNo) - 1;
    if (counts.NotDigit[position]) {
      throw InputError("item " + std::to_string(item.ItemNo) + ": an answer is not a digit");
    }
    const auto whole = counts.Columns(position, kWhole);
    const auto high = counts.Columns(position, kHigh);
    const auto low = counts.Columns(position, kLow);
    // Keys 1 to 5 take their column (5 holds every other digit); keys 0 and
    // 6 to 9 count the group members whose answer is the key itself.
    const int key = Digit(item.Key);
    const bool has_column = key >= 1 && key <= 5;
    const float high_p =
        Single(Divide(has_column ? high[key] : counts.Of(position, kHigh, key), g));
    const float low_p = Single(Divide(has_column ? low[key] : counts.Of(position, kLow, key), g));

    run.Append(kRateLabel + ValueFields(whole, n) + kPassCaption +
               Format000(Divide(item.NumRight, n) * 100));
    run.Append(kRule);
    run.Append(kHighLabel + ValueFields(high, g) + kDifficultyCaption +
               Format0000((static_cast<Extended>(high_p) + low_p) * 0.5L));
    run.Append(kLowLabel + ValueFields(low, g) + kDiscriminationCaption +
               Format0000(static_cast<Extended>(high_p) - low_p));
    run.Append(kRule);
  }
}

}  // namespace vodeza
