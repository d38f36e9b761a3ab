#include "report/item_analysis_section.h"

#include <array>

#include "base/format.h"
#include "base/text.h"

namespace vodeza {
namespace {

const std::string kRule(61, '-');

std::string ValueFields(const std::array<Extended, 5>& rates) {
  std::string fields;
  for (const Extended rate : rates) fields += PadLeft(FormatPoint2(rate), 6);
  return fields;
}

}  // namespace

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
  for (const Item& item : run.Items) {
    run.Append(kItemNo + std::to_string(item.ItemNo));
    run.Append(kRule);
    std::string header = " ";
    for (int option = 1; option <= item.Options; ++option) {
      header += std::to_string(option);
      header += option == item.KeyDigit.Get() ? "*    " : "     ";
    }
    run.Append(kOptions + header + kOther);
    run.Append(kRule);

    const ItemOptionCounts& counts = item.OptionCounts.Get();
    run.Append(kRateLabel + ValueFields(counts.WholeRate) + kPassCaption + Format000(item.Percent));
    run.Append(kRule);
    run.Append(kHighLabel + ValueFields(counts.HighRate) + kDifficultyCaption +
               Format0000(counts.Difficulty));
    run.Append(kLowLabel + ValueFields(counts.LowRate) + kDiscriminationCaption +
               Format0000(counts.Discrimination));
    run.Append(kRule);
  }
}

}  // namespace vodeza
