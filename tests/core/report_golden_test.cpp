// Whole reports of small data files against golden copies, byte for byte
// (the file name and date lines masked). Each file shows one layout.
#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::MatchesGolden;
using testing::ScriptedHost;

testing::RunOutput RunFile(const std::filesystem::path& path) {
  testing::RunOutput out;
  out.Host.DataFile = path;
  out.Result = RunAnalysis(out.Host, out.Report, out.GraphData);
  return out;
}

TEST(ReportGoldenTest, WorkedExampleWithoutCriterion) {
  const auto out = RunFile(VODEZA_EXAMPLES "/sp4.txt");
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_TRUE(MatchesGolden(out.Report, "sp4.out"));
  EXPECT_TRUE(MatchesGolden(out.GraphData, "sp4.gds"));
}

TEST(ReportGoldenTest, HeaderOfASmallFile) {
  const auto out = RunFile(VODEZA_EXAMPLES "/unit5.txt");
  ASSERT_GE(out.Report.size(), 40u);
  EXPECT_TRUE(MatchesGolden(Lines(out.Report.begin(), out.Report.begin() + 40), "unit5-head.out"));
}

TEST(ReportGoldenTest, EveryLayout) {
  struct Case {
    const char* data;
    const char* golden;
    RunOutcome outcome;
    bool graph_data;
  };
  const Case cases[] = {
      // A class of 40 with a criterion and the two-way table.
      {VODEZA_EXAMPLES "/class40.txt", "class40.out", RunOutcome::kCompleted, true},
      // Sixty items: no two-way table, no graph data.
      {VODEZA_TEST_DATA "/wide60.txt", "wide60.out", RunOutcome::kCompleted, false},
      // 700 examinees, 120 items of three to six options, answers over all
      // ten digits, a criterion: the many-row paths of every step, ties too.
      {VODEZA_TEST_DATA "/gen700.txt", "gen700.out", RunOutcome::kCompleted, false},
      // A letter among the answers: every line before the failing item stays.
      {VODEZA_TEST_DATA "/letter.txt", "letter.out", RunOutcome::kFailed, true},
  };
  for (const auto& c : cases) {
    const auto out = RunFile(c.data);
    EXPECT_EQ(out.Result.Outcome, c.outcome) << c.data;
    EXPECT_EQ(!out.GraphData.empty(), c.graph_data) << c.data;
    EXPECT_TRUE(MatchesGolden(out.Report, c.golden));
  }
}

}  // namespace
}  // namespace vodeza
