// The analysis run as a whole: its outcomes, limits, error path, progress,
// the order of every table and the end-of-run offer.
#include "engine/run.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/files.h"
#include "base/text.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::RunOn;
using testing::ScriptedHost;
using testing::TempDir;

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

TEST(RunTest, CancellingTheFileChoiceLeavesAnEmptyReport) {
  ScriptedHost host;
  Lines report = {"old"}, graph_data = {"old"};
  const RunResult result = RunAnalysis(host, report, graph_data);
  EXPECT_EQ(result.Outcome, RunOutcome::kCancelled);
  EXPECT_TRUE(report.empty());
  EXPECT_TRUE(graph_data.empty());
  EXPECT_EQ(host.BeginRunCalls, 0);
}

TEST(RunTest, AnUnreadableFileShowsTheSystemsReason) {
  ScriptedHost host;
  host.DataFile = "/nonexistent/folder/data.txt";
  Lines report, graph_data;
  const RunResult result = RunAnalysis(host, report, graph_data);
  EXPECT_EQ(result.Outcome, RunOutcome::kUnreadable);
  ASSERT_EQ(host.SystemErrors.size(), 1u);
  EXPECT_NE(host.SystemErrors[0].find("No such file"), std::string::npos);
  EXPECT_EQ(report.size(), 27u);  // the header stays, as after a limit
  EXPECT_TRUE(host.Errors.empty());
}

TEST(RunTest, ExamineeLimitStopsAfterTheControlEcho) {
  const auto at_limit = RunOn(Generated(3, 10000));  // 10004 lines
  EXPECT_EQ(at_limit.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(at_limit.Host.Messages, std::vector<std::string>{"計算完畢，請按鍵後離開"});

  const auto over = RunOn(Generated(3, 10001));  // 10005 lines
  EXPECT_EQ(over.Result.Outcome, RunOutcome::kStoppedAtLimit);
  EXPECT_EQ(over.Host.Messages, std::vector<std::string>{"受試人數超過10000請聯絡系統設計者"});
  ASSERT_EQ(over.Report.size(), 35u);
  EXPECT_EQ(ToUtf8(over.Report.back()), "測驗別:label");
  EXPECT_EQ(over.Host.Progress, std::vector<int>{1});
  EXPECT_TRUE(over.Host.Errors.empty());
}

TEST(RunTest, ItemLimitStopsAfterTheSpTitle) {
  const auto at_limit = RunOn(Generated(250, 30));
  EXPECT_EQ(at_limit.Result.Outcome, RunOutcome::kCompleted);

  const auto over = RunOn(Generated(251, 30));
  EXPECT_EQ(over.Result.Outcome, RunOutcome::kStoppedAtLimit);
  EXPECT_EQ(over.Host.Messages, std::vector<std::string>{"題數超過250請聯絡系統設計者"});
  ASSERT_EQ(over.Report.size(), 40u);
  EXPECT_EQ(ToUtf8(over.Report[36]), "學生 - 問題表分析");
  EXPECT_EQ(over.Report[39], std::string(56, '-'));
  EXPECT_EQ(over.Host.Progress, std::vector<int>{1});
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
    EXPECT_EQ(out.Host.Errors, std::vector<std::string>{RunErrorMessage()}) << c.why;
    EXPECT_TRUE(out.Host.Messages.empty()) << c.why;
    EXPECT_TRUE(out.Host.Questions.empty()) << c.why;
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

TEST(RunTest, ProgressAdvancesAtTheFixedPoints) {
  const auto out = RunOn(Generated(5, 12));
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(out.Host.Progress, (std::vector<int>{1, 10, 20, 25, 30, 35, 40, 45, 50, 60, 65, 70, 75,
                                                 80, 85, 90, 95, 97, 100}));
  EXPECT_EQ(out.Host.BeginRunCalls, 1);
}

TEST(RunTest, TheOfferToSaveTheTwoWayTable) {
  TempDir dir;
  const auto gds = dir.path() / "chart";  // saved under the name as chosen
  const auto yes = RunOn(Generated(50, 50), [&](ScriptedHost& host) {
    host.AnswerYes = true;
    host.GraphDataFile = gds;
  });
  EXPECT_EQ(yes.Host.Questions, std::vector<std::string>{"Dialog|是否要儲存學生與試題雙向表"});
  EXPECT_TRUE(yes.Host.Messages.empty());
  EXPECT_EQ(yes.Host.Repaints, 1);
  ASSERT_EQ(yes.Result.GraphDataFile, gds);
  std::ifstream in(gds, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), JoinCrLf(yes.GraphData));
  EXPECT_EQ(yes.GraphData.size(), 53u);

  const auto cancelled =
      RunOn(Generated(50, 50), [](ScriptedHost& host) { host.AnswerYes = true; });
  EXPECT_EQ(cancelled.Host.SaveDialogs, 1);
  EXPECT_FALSE(cancelled.Result.GraphDataFile.has_value());
  EXPECT_TRUE(cancelled.Host.Messages.empty());
  EXPECT_EQ(cancelled.Host.Repaints, 1);

  const auto no = RunOn(Generated(50, 50));
  EXPECT_EQ(no.Host.Questions.size(), 1u);
  EXPECT_EQ(no.Host.SaveDialogs, 0);
  EXPECT_EQ(no.Host.Repaints, 0);
}

TEST(RunTest, LargerRunsEndWithTheCompletionMessage) {
  // Between 51 and 80 items there is no two-way table to save, so there is
  // no offer either.
  for (const auto& [k, n] : {std::pair{50, 51}, {81, 10}, {51, 10}, {80, 50}}) {
    const auto out = RunOn(Generated(k, n));
    EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
    EXPECT_EQ(out.Host.Messages, std::vector<std::string>{"計算完畢，請按鍵後離開"})
        << k << "x" << n;
    EXPECT_TRUE(out.Host.Questions.empty()) << k << "x" << n;
    EXPECT_EQ(out.GraphData.empty(), k > 50);
  }
}

TEST(RunTest, AFailedGraphDataWriteTakesTheErrorPath) {
  const auto out = RunOn(Generated(5, 10), [](ScriptedHost& host) {
    host.AnswerYes = true;
    host.GraphDataFile = "/nonexistent/folder/chart.gds";
  });
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kFailed);
  EXPECT_EQ(out.Host.Errors.size(), 1u);
  EXPECT_EQ(out.Host.Repaints, 0);
  EXPECT_EQ(out.Report.back(), std::string(61, '-'));  // the report is whole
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
