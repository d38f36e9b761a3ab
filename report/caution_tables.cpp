#include "report/caution_tables.h"

#include <vector>

#include "base/format.h"
#include "base/text.h"

namespace vodeza {
namespace {

const std::string kEquals17(17, '=');
const std::string kHyphens56(56, '-');
const std::string kHyphens61(61, '-');
const std::string kHyphens66(66, '-');

}  // namespace

std::string_view CautionMarkText(CautionMark mark) {
  switch (mark) {
    case CautionMark::kTwo:
      return "**";
    case CautionMark::kOne:
      return "* ";
    case CautionMark::kNone:
      break;
  }
  return "  ";
}

std::string_view CautionClassText(CautionClass caution_class) {
  static constexpr std::string_view kTexts[] = {"A ", "A'", "B ", "B'", "C ", "C'"};
  return kTexts[static_cast<size_t>(caution_class)];
}

void WriteSpTitle(const RunContext& run) {
  run.Append(kEquals17);
  run.Append(Big5("學生 - 問題表分析"));
  run.Append(kEquals17);
  run.Append(Big5("學生注意係數表"));
  run.Append(kHyphens56);
}

void WriteStudentCautionTable(const RunContext& run) {
  run.Append(Big5("編號") + PadLeft(" ", run.IdLength - 4) +
             Big5("   得分    答對率  注意指標 判定類別"));
  run.Append(kHyphens56);
  // The percent right takes one of K + 1 values: each is formatted once.
  std::vector<std::string> percent(static_cast<size_t>(run.K()) + 1);
  for (const Student& student : run.Students) {
    std::string& field = percent[student.Score];
    if (field.empty()) field = PadLeft(Format00(student.Percent), 10);
    const std::string_view mark = CautionMarkText(student.Mark);
    std::string row;
    row.reserve(student.Id.size() + 1 + 6 + field.size() + 10 + mark.size() + 6);
    row += student.Id;
    row += ' ';
    AppendPadLeft(row, student.Score, 6);
    row += field;
    AppendPadLeft(row, Format00(student.Caution), 10);
    row += mark;
    AppendPadLeft(row, CautionClassText(student.Class), 6);
    run.Append(std::move(row));
  }
  run.Append(kHyphens56);
}

void WriteItemCautionTable(const RunContext& run) {
  const bool with_criterion = run.HasCriterion();
  const std::string& rule = with_criterion ? kHyphens66 : kHyphens61;
  run.Append(Big5("問題注意係數表"));
  run.Append(rule);
  run.Append(Big5(with_criterion
                      ? "題號  答對人數    答對率  刪題後信度  注意指標   判定類別 效標相關"
                      : "題號  答對人數    答對率  刪題後信度  注意指標   判定類別"));
  run.Append(rule);
  for (const Item& item : run.Items) {
    std::string row = PadLeft(item.ItemNo, 4, "0") + PadLeft(item.NumRight, 10) +
                      PadLeft(Format00(item.Percent), 10) +
                      PadLeft(Format0000(item.ReliabilityIfDeleted.Get()), 12) +
                      PadLeft(Format00(item.Caution), 10);
    row += CautionMarkText(item.Mark);
    row += " " + PadLeft(CautionClassText(item.Class), 6);
    if (with_criterion) row += PadLeft(Format0000(item.CriterionR), 11);
    run.Append(std::move(row));
  }
  run.Append(rule);
}

}  // namespace vodeza
