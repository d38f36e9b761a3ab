// The analysis run as a whole: its outcomes, limits, error path, progress,
// the order of every table and whether it offers the two-way table.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/files.h"
#include "base/text.h"
#include "engine/engine.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::RunOn;

// A data file of n examinees on k items of key "1", IDs of 5 digits; the
// examinee i answers right the first (i mod (k + 1)) items.
std::string Generated(int k, int n, const std::string& flag = "N") {
  char control[32];
  std::snprintf(control, sizeof control, "%03d 0 9 05 %s", k, flag.c_str());
  std::vector<std::string> lines = {control, std::string(k, '1'), std::string(k, '4'), "label"};
  for (int i = 0; i < n; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%05d", i + 1);
    const int right = (i * 7 + 3) % (k + 1);
    std::string line = id + std::string(right, '1') + std::string(k - right, '2');
    if (flag == "Y") line += " " + std::to_string(50 + i % 37);
    lines.push_back(line);
  }
  return DataFile(lines);
}

TEST(RunTest, ExamineeLimitStopsAfterTheControlEcho) {
  const auto at_limit = RunOn(Generated(3, 10000));  // 10004 lines
  EXPECT_EQ(at_limit.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_FALSE(OffersGraphData(*at_limit.Result.Context));

  const auto over = RunOn(Generated(3, 10001));  // 10005 lines
  EXPECT_EQ(over.Result.Outcome, RunOutcome::kStoppedAtLimit);
  ASSERT_TRUE(over.Result.Error.has_value());
  EXPECT_EQ(over.Result.Error->Kind(), ErrorKind::kLimit);
  EXPECT_EQ(over.Result.Error->ChineseMessage(), "受試人數超過10000請聯絡系統設計者");
  ASSERT_EQ(over.Report.size(), 35u);
  EXPECT_EQ(ToUtf8(over.Report.back()), "測驗別:label");
  EXPECT_TRUE(over.Stages.empty());
}

TEST(RunTest, ItemLimitStopsAfterTheSpTitle) {
  const auto at_limit = RunOn(Generated(250, 30));
  EXPECT_EQ(at_limit.Result.Outcome, RunOutcome::kCompleted);

  const auto over = RunOn(Generated(251, 30));
  EXPECT_EQ(over.Result.Outcome, RunOutcome::kStoppedAtLimit);
  ASSERT_TRUE(over.Result.Error.has_value());
  EXPECT_EQ(over.Result.Error->ChineseMessage(), "題數超過250請聯絡系統設計者");
  ASSERT_EQ(over.Report.size(), 40u);
  EXPECT_EQ(ToUtf8(over.Report[36]), "學生 - 問題表分析");
  EXPECT_EQ(over.Report[39], std::string(56, '-'));
  EXPECT_TRUE(over.Stages.empty());
}

TEST(RunTest, TheErrorPathKeepsThePartialReport) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    size_t report_lines;  // lines kept before the failure
  };
  const Case cases[] = {
      {"item count with a trailing blank", {"20  0 9 04 N", "1", "4", "x", "A0011"}, 28},
      {"ID length not a number", {"001 0 9 0x N", "1", "4", "x", "A0011"}, 31},
      {"a file of one line", {"001 0 9 04 N"}, 32},
      {"criterion missing", {"001 0 9 04 Y", "1", "4", "x", "A0011"}, 40},
      {"an empty last examinee line", {"001 0 9 04 Y", "1", "4", "x", "A0011 5", ""}, 40},
      {"no examinee lines", {"001 0 9 04 N", "1", "4", "x"}, 40},
  };
  for (const auto& c : cases) {
    const auto out = RunOn(DataFile(c.lines));
    EXPECT_EQ(out.Result.Outcome, RunOutcome::kFailed) << c.why;
    EXPECT_EQ(out.Report.size(), c.report_lines) << c.why;
    ASSERT_TRUE(out.Result.Error.has_value()) << c.why;
    EXPECT_NE(out.Result.Error->Kind(), ErrorKind::kLimit) << c.why;
  }
  EXPECT_EQ(RunErrorMessage(),
            "程式執行有錯，請檢查分析資料檔\n若無法解決，請將分析資料檔\n"
            "Email至support@vodeza.example\n將會有專人為您解決，祝使用愉快");
}

TEST(RunTest, ControlLineIsEchoedAsItStands) {
  const auto out = RunOn(DataFile({"020 0 9 04 y", std::string(20, '1'), std::string(20, '4'),
                                   "期中考", "A001" + std::string(20, '1') + " 1",
                                   "A002" + std::string(10, '1') + std::string(10, '2') + " 2",
                                   "A003" + std::string(20, '2') + " 3"}));
  EXPECT_EQ(out.Utf8(27, 8), (std::vector<std::string>{
                                 "總題數:020", "空白題代碼:0", "未答題代碼:9", "身分代碼長度:04",
                                 "是否有效標:Y", "答  案:" + std::string(20, '1'),
                                 "選項數:" + std::string(20, '4'), "測驗別:期中考"}));
  // A blank column 3 or a short control line: no criterion.
  const auto short_control = RunOn(DataFile({"001 0 9 04", "1", "4", "x", "A0011", "A0022"}));
  EXPECT_EQ(short_control.Utf8(31, 1), std::vector<std::string>{"是否有效標:N"});
}

// The stages only move forward and the last comes with the last line of the
// report; a failed run ends at the last stage it passed, with the records of
// the steps before it. The progress bar follows the stages.
TEST(RunTest, StagesMoveForwardAndStopWhereTheRunFailed) {
  const auto complete = RunOn(Generated(5, 12));
  ASSERT_EQ(complete.Result.Outcome, RunOutcome::kCompleted);
  ASSERT_FALSE(complete.Stages.empty());
  EXPECT_TRUE(std::is_sorted(complete.Stages.begin(), complete.Stages.end()));
  EXPECT_EQ(std::adjacent_find(complete.Stages.begin(), complete.Stages.end()),
            complete.Stages.end());
  EXPECT_EQ(complete.Stages.back(), Stage::kComplete);
  EXPECT_EQ(complete.Result.LastStage, Stage::kComplete);
  std::vector<int> bar;
  for (const Stage stage : complete.Stages) bar.push_back(ProgressOf(stage));
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_EQ(std::adjacent_find(bar.begin(), bar.end()), bar.end());
  EXPECT_GT(bar.front(), 1);  // 1 is the window's own, before the run
  EXPECT_EQ(bar.back(), 100);

  // A letter among the answers is found by the item analysis, the last step.
  const auto letter = RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1x3", "c321"}));
  ASSERT_EQ(letter.Result.Outcome, RunOutcome::kFailed);
  ASSERT_FALSE(letter.Stages.empty());
  EXPECT_EQ(letter.Result.LastStage, letter.Stages.back());
  EXPECT_EQ(letter.Result.LastStage, Stage::kSummary);  // every table before the item analysis
  ASSERT_TRUE(letter.Result.Context);
  EXPECT_EQ(letter.Result.Context->Students.size(), 3u);

  // No examinee lines: the loading, the first step, fails before any point.
  const auto empty = RunOn(DataFile({"001 0 9 04 N", "1", "4", "x"}));
  EXPECT_EQ(empty.Result.Outcome, RunOutcome::kFailed);
  EXPECT_TRUE(empty.Stages.empty());
  EXPECT_EQ(empty.Result.LastStage, Stage::kNone);
}

// Small tests offer the two-way table; between 51 and 80 items there are no
// graph data lines, and larger runs make no offer.
TEST(RunTest, OnlySmallRunsOfferTheTwoWayTable) {
  struct Case {
    int k, n;
    bool offer;
    size_t graph_data_lines;
  };
  const Case cases[] = {{50, 50, true, 53}, {5, 10, true, 13},  {50, 51, false, 54},
                        {81, 10, false, 0}, {51, 10, false, 0}, {80, 50, false, 0}};
  for (const Case& c : cases) {
    const auto out = RunOn(Generated(c.k, c.n));
    ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted) << c.k << "x" << c.n;
    EXPECT_EQ(OffersGraphData(*out.Result.Context), c.offer) << c.k << "x" << c.n;
    EXPECT_EQ(out.GraphData.size(), c.graph_data_lines) << c.k << "x" << c.n;
  }
}

// Students in a shuffled input order and items whose S-P order differs from
// their numbers: every table lists its rows in its own order.
TEST(RunTest, EveryTableStandsInItsOwnOrder) {
  // Scores: S1 2, S2 4, S3 1, S4 3; numbers right: item 1 2, 2 3, 3 2, 4 3.
  const auto out = RunOn(
      DataFile({"004 0 9 02 N", "1234", "4444", "x", "S11211", "S21234", "S32114", "S42234"}));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const size_t students = out.Find(
      "編號 "
      "   得分    答對率  注意指標 判定類別");
  ASSERT_NE(students, std::string::npos);
  const auto rows = out.Utf8(students + 2, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i].substr(0, 2), "S" + std::to_string(i + 1));

  const size_t two_way = out.Find("受試者與試題雙向表");
  ASSERT_NE(two_way, std::string::npos);
  EXPECT_EQ(out.Utf8(two_way + 2, 1)[0], "編號  2 4 1 3   得分");
  const auto sp_rows = out.Utf8(two_way + 4, 4);
  EXPECT_EQ(sp_rows, (std::vector<std::string>{"S2 1 1 1 1      4", "S4 1 1 0 1      3",
                                               "S1 1 0 1 0      2", "S3 0 1 0 0      1"}));

  const size_t problems = out.Find("問題注意係數表");
  const auto item_rows = out.Utf8(problems + 4, 4);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(item_rows[j].substr(0, 4), "000" + std::to_string(j + 1));

  const size_t items = out.Find("試題分析");
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(out.Utf8(items + 3 + 9 * j, 1)[0], "題號:" + std::to_string(j + 1));
  }
}

}  // namespace
}  // namespace vodeza
