// The item option analysis: groups, the nine-line item blocks, and the
// error path on answers that are no digit.
#include "ctt/item_analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>

#include "base/format.h"
#include "testdata/generated_data.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::RunOn;
using testing::TestRun;

// The nine lines of the block of item `number`, as UTF-8.
std::vector<std::string> Block(const TestRun& out, int number) {
  const size_t title = out.Find("試題分析");
  return out.Utf8(title + 3 + 9 * static_cast<size_t>(number - 1), 9);
}

TEST(ItemAnalysisTest, GroupSizes) {
  const std::pair<int, int> cases[] = {{39, 13}, {40, 10}, {5, 1}, {3, 1}, {2, 0}, {41, 10}};
  for (const auto& [n, g] : cases) EXPECT_EQ(GroupSizeOf(n), g) << n;
}

TEST(ItemAnalysisTest, WorkedBlock) {
  const auto out =
      RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b124", "c131", "d412"}));
  const std::string rule(61, '-');
  EXPECT_EQ(out.Utf8(out.Find("試題分析"), 3),
            (std::vector<std::string>{"試題分析", rule, "註:「 * 」代表正確選項"}));
  EXPECT_EQ(Block(out, 1), (std::vector<std::string>{
                               "題號:1",
                               rule,
                               "選  項        1*    2     3     4     其他",
                               rule,
                               "選項率       .75   .00   .00   .25   .00      通過率:75.000",
                               rule,
                               "高分組      1.00   .00   .00   .00   .00      難  度:0.5000",
                               "低分組       .00   .00   .00  1.00   .00      鑑別度:1.0000",
                               rule,
                           }));
  EXPECT_EQ(out.Report.back(), Big5(rule));
  EXPECT_EQ(out.Report.size(), out.Find("試題分析") + 3 + 9 * 3);
}

TEST(ItemAnalysisTest, TheTallyHoldsTheWorkedBlocksCounts) {
  const auto out =
      RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b124", "c131", "d412"}));
  ASSERT_TRUE(out.Result.Context);
  const RunContext& run = *out.Result.Context;
  const ItemOptionCounts item1 = OptionTally(run).Of(run.Items[0]);
  EXPECT_EQ(item1.Whole, (std::array<int, 5>{3, 0, 0, 1, 0}));
  EXPECT_EQ(item1.High, (std::array<int, 5>{1, 0, 0, 0, 0}));
  EXPECT_EQ(item1.Low, (std::array<int, 5>{0, 0, 0, 1, 0}));
  EXPECT_EQ(item1.Difficulty, 0.5L);
  EXPECT_EQ(item1.Discrimination, 1.0L);
}

TEST(ItemAnalysisTest, OptionsKeysAndTheOtherColumn) {
  // Item 1: five options, key 5; item 2: three options, key 4 (no asterisk);
  // item 3: key 7, which has no column: difficulty from answers equal to it.
  const auto out = RunOn(DataFile(
      {"003 0 9 01 N", "547", "534", "x", "a547", "b047", "c512", "d641", "e932", "f548"}));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const auto item1 = Block(out, 1);
  EXPECT_EQ(item1[2], "選  項        1     2     3     4     5*    其他");
  // Column 5 holds the answers 5 and 0, 6 to 9 together: all six examinees.
  EXPECT_EQ(item1[4], "選項率       .00   .00   .00   .00  1.00      通過率:50.000");
  EXPECT_EQ(item1[6].substr(item1[6].find("難")), "難  度:1.0000");
  const auto item2 = Block(out, 2);
  EXPECT_EQ(item2[2], "選  項        1     2     3     其他");
  EXPECT_EQ(item2[4], "選項率       .17   .00   .17   .67   .00      通過率:66.667");
  const auto item3 = Block(out, 3);
  EXPECT_EQ(item3[2], "選  項        1     2     3     4     其他");
  // High group (g = 2): a (7) and b (7); low group: d (1) and e (2).
  EXPECT_EQ(item3[6].substr(item3[6].find("難")), "難  度:0.5000");
  EXPECT_EQ(item3[7].substr(item3[7].find("鑑")), "鑑別度:1.0000");
}

TEST(ItemAnalysisTest, TwoExamineesHaveNoGroups) {
  const auto out = RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b321"}));
  const auto block = Block(out, 1);
  EXPECT_EQ(block[6], "高分組       NAN   NAN   NAN   NAN   NAN      難  度:NAN");
  EXPECT_EQ(block[7], "低分組       NAN   NAN   NAN   NAN   NAN      鑑別度:NAN");
}

// The rule of a likely wrong key, on an item's figures given whole: the
// proportion right, the options, the key and the high group's shares (1, 2,
// 3, 4, other). A high group of ten unless its shares are NaN.
TEST(ItemAnalysisTest, ALikelyMiskeyedItem) {
  const Extended nan = kNaN;
  const struct {
    const char* name;
    Extended p;
    int options;
    std::optional<int> key;  // none: the key is no digit
    std::array<Extended, 5> high;
    std::optional<int> choice;  // the column named, or none
  } cases[] = {
      {"nobody right, the high group on 3", 0, 4, 1, {0, .1L, .8L, .1L, 0}, 2},
      {"a tenth right is almost nobody", .1L, 4, 1, {.3L, .6L, .1L, 0, 0}, 1},
      {"more than a tenth right", .125L, 4, 1, {.3L, .6L, .1L, 0, 0}, std::nullopt},
      {"half the high group is enough", .05L, 4, 2, {.5L, .2L, .2L, .1L, 0}, 0},
      {"under half is no clear choice", 0, 4, 3, {.4L, .3L, 0, .3L, 0}, std::nullopt},
      {"two options of half each", 0, 4, 3, {.5L, .5L, 0, 0, 0}, std::nullopt},
      {"the key the high group's choice", .1L, 4, 2, {.1L, .6L, .2L, .1L, 0}, std::nullopt},
      {"blanks and other digits are no option", 0, 4, 1, {0, .2L, .2L, 0, .6L}, std::nullopt},
      {"the fifth option of five is one", 0, 5, 1, {0, .2L, .2L, 0, .6L}, 4},
      {"a key without a column", 0, 4, 7, {0, .9L, .1L, 0, 0}, std::nullopt},
      {"a key that is no digit", 0, 4, std::nullopt, {0, .9L, .1L, 0, 0}, std::nullopt},
      {"no high group (two examinees)", 0, 4, 1, {nan, nan, nan, nan, nan}, std::nullopt},
  };
  for (const auto& c : cases) {
    Item item;
    item.P = c.p;
    item.Options = c.options;
    if (c.key) {
      item.KeyDigit = *c.key;
    } else {
      item.KeyDigit = Checked<int>::Of(
          []() -> int { throw RunError::Input("the key is not a digit", {}, "答案不是數字"); });
    }
    ItemOptionCounts counts;
    counts.HighRate = c.high;
    item.OptionCounts = counts;
    EXPECT_EQ(LikelyMiskeyedChoice(item), c.choice) << c.name;
  }
  // Counts that could not be read name nothing.
  Item failed;
  failed.KeyDigit = 1;
  failed.OptionCounts = Checked<ItemOptionCounts>::Of([]() -> ItemOptionCounts {
    throw RunError::Input("an answer is not a digit", {}, "作答不是數字");
  });
  EXPECT_EQ(LikelyMiskeyedChoice(failed), std::nullopt);
}

TEST(ItemAnalysisTest, ALetterAmongTheAnswersEndsTheRunInItsBlock) {
  const auto out =
      RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1A3", "c321", "d111"}));
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kFailed);
  EXPECT_TRUE(out.Result.Error.has_value());
  // Item 1 is whole; item 2 stops after its first four lines.
  EXPECT_EQ(out.Report.size(), out.Find("試題分析") + 3 + 9 + 4);
  EXPECT_EQ(Block(out, 2)[0], "題號:2");
  // A short line fails the same way; a letter key fails before its header.
  const auto short_line =
      RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b12", "c321"}));
  EXPECT_EQ(short_line.Report.size(), short_line.Find("試題分析") + 3 + 9 + 9 + 4);
  const auto letter_key =
      RunOn(DataFile({"003 0 9 01 N", "12A", "444", "x", "a12A", "b21A", "c113"}));
  EXPECT_EQ(letter_key.Report.size(), letter_key.Find("試題分析") + 3 + 9 + 9 + 2);
}

// Groups of far more than 255 students and every digit as answer and key:
// the tally's counts are those of counting every answer one by one.
TEST(ItemAnalysisTest, TheTallyCountsLargeGroupsExactly) {
  std::mt19937 random(11);
  RunContext run;
  const int n = 2000, k = 37;
  run.ExamineeCount = n;
  run.ItemCount = k;
  for (int j = 0; j < k; ++j) {
    Item item;
    item.ItemNo = j + 1;
    item.Key = std::string(1, static_cast<char>('0' + j % 10));
    run.Items.push_back(item);
  }
  // Header lines, then one line of answers per student (no IDs).
  Lines lines(4);
  for (int i = 0; i < n; ++i) {
    Student student;
    student.SeqNo = i + 1;
    // Most students high or low, so that each outer group passes 255 many times.
    const int g = static_cast<int>(random() % 8);
    student.ScoreGroup = g < 3 ? Group::kHigh : g < 6 ? Group::kLow : Group::kMiddle;
    // Even items take mostly one answer, so its counts pass 255 in every group.
    std::string& answers = lines.emplace_back();
    for (int j = 0; j < k; ++j) {
      const bool usual = j % 2 == 0 && random() % 20 != 0;
      answers += static_cast<char>('0' + (usual ? j % 10 : random() % 10));
    }
    run.Students.push_back(student);
  }
  run.DataLines = DataText(lines);
  const OptionTally tally(run);
  for (const Item& item : run.Items) {
    std::array<int, 10> whole{}, high{}, low{};
    for (const Student& student : run.Students) {
      const int digit = run.Responses(student)[item.ItemNo - 1] - '0';
      ++whole[digit];
      if (student.ScoreGroup == Group::kHigh) ++high[digit];
      if (student.ScoreGroup == Group::kLow) ++low[digit];
    }
    auto columns = [](const std::array<int, 10>& digits) {
      return std::array<int, 5>{
          digits[1], digits[2], digits[3], digits[4],
          digits[0] + digits[5] + digits[6] + digits[7] + digits[8] + digits[9]};
    };
    const ItemOptionCounts counts = tally.Of(item);
    EXPECT_EQ(counts.Whole, columns(whole)) << item.ItemNo;
    EXPECT_EQ(counts.High, columns(high)) << item.ItemNo;
    EXPECT_EQ(counts.Low, columns(low)) << item.ItemNo;
    const int key = item.Key[0] - '0';
    const float g = static_cast<float>(GroupSizeOf(n));
    const int high_right = key >= 1 && key <= 5 ? columns(high)[key - 1] : high[key];
    EXPECT_EQ(counts.HighP, Single(Divide(high_right, g))) << item.ItemNo;
  }
}

// On a generated class: the rates of each row add up to 1, NumRight matches
// the scored strings, and a perfectly regular pattern has no caution.
TEST(ItemAnalysisTest, InvariantsOnAGeneratedClass) {
  testing::GeneratedDataOptions options;
  options.Items = 20;
  options.Examinees = 45;
  options.IdLength = 3;
  options.AnyDigit = true;
  RunContext last;
  const auto out = RunOn(testing::GeneratedDataFile(7, options), [&](testing::RunSettings& host) {
    host.OnStage = [&](Stage, const RunContext& run) { last = run; };
  });
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const size_t title = out.Find("試題分析");
  for (int item = 1; item <= 20; ++item) {
    for (int row : {4, 6, 7}) {
      // Fields in bytes of code page 950: a 10-byte label, five 6-byte values.
      const std::string& line = out.Report[title + 3 + 9 * (item - 1) + row];
      double sum = 0;
      for (int c = 0; c < 5; ++c) sum += std::stod(line.substr(10 + 6 * c, 6));
      EXPECT_NEAR(sum, 1.0, 0.025) << "item " << item << " row " << row;
    }
  }
  for (const Item& item : last.Items) {
    int ones = 0;
    for (const Student& s : last.Students) ones += last.Scored(s)[item.ItemNo - 1] == '1';
    EXPECT_EQ(item.NumRight, ones) << "item " << item.ItemNo;
  }

  RunContext regular;
  std::vector<std::string> staircase = {"006 0 9 02 N", "111111", "444444", "x"};
  for (int s = 0; s <= 6; ++s) {
    staircase.push_back("s" + std::to_string(s) + std::string(s, '1') + std::string(6 - s, '2'));
  }
  RunOn(DataFile(staircase), [&](testing::RunSettings& host) {
    host.OnStage = [&](Stage, const RunContext& run) { regular = run; };
  });
  for (const Student& s : regular.Students) EXPECT_EQ(s.Caution, 0.0f) << s.Id;
  for (const Item& item : regular.Items) EXPECT_EQ(item.Caution, 0.0f) << item.ItemNo;
}

}  // namespace
}  // namespace vodeza
