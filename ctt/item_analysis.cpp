#include "ctt/item_analysis.h"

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

    // whole, high and low counts; index 0 unused. high_key and low_key count
    // the answers equal to the key, for keys without a column of their own.
    std::array<int, 6> whole{}, high{}, low{};
    const size_t position = static_cast<size_t>(item.ItemNo) - 1;
    std::vector<int> answers;
    answers.reserve(run.Students.size());
    for (const TStudent& student : run.Students) {
      const int answer =
          Digit(position < student.Responses.size() ? student.Responses.substr(position, 1) : "");
      answers.push_back(answer);
      ++whole[ColumnOf(answer)];
    }
    const int key = Digit(item.Key);
    int high_key = 0, low_key = 0;
    for (size_t i = 0; i < run.Students.size(); ++i) {
      const std::string& group = run.Students[i].Group;
      const int column = ColumnOf(answers[i]);
      if (group == "2") {
        ++high[column];
        high_key += answers[i] == key;
      } else if (group == "0") {
        ++low[column];
        low_key += answers[i] == key;
      }
    }
    // Keys 1 to 5 take their column (5 holds every other digit); keys 0 and
    // 6 to 9 count the group members whose answer is the key itself.
    const bool has_column = key >= 1 && key <= 5;
    const float high_p = Single(Divide(has_column ? high[key] : high_key, g));
    const float low_p = Single(Divide(has_column ? low[key] : low_key, g));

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
