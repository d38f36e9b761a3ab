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

TEST(ReportGoldenTest, ClassWithCriterionAndTwoWayTable) {
  const auto out = RunFile(VODEZA_EXAMPLES "/class40.txt");
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_TRUE(MatchesGolden(out.Report, "class40.out"));
}

TEST(ReportGoldenTest, HeaderOfASmallFile) {
  const auto out = RunFile(VODEZA_EXAMPLES "/unit5.txt");
  ASSERT_GE(out.Report.size(), 40u);
  EXPECT_TRUE(MatchesGolden(Lines(out.Report.begin(), out.Report.begin() + 40), "unit5-head.out"));
}

TEST(ReportGoldenTest, SixtyItemsHaveNoTwoWayTable) {
  const auto out = RunFile(VODEZA_TEST_DATA "/wide60.txt");
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_TRUE(out.GraphData.empty());
  EXPECT_TRUE(MatchesGolden(out.Report, "wide60.out"));
}

// 700 examinees, 120 items of three to six options, answers over all ten
// digits, a criterion: the many-row paths of every step, ties included.
TEST(ReportGoldenTest, AGeneratedSchoolYear) {
  const auto out = RunFile(VODEZA_TEST_DATA "/gen700.txt");
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_TRUE(MatchesGolden(out.Report, "gen700.out"));
}

TEST(ReportGoldenTest, ErrorInTheItemAnalysisKeepsEveryLineBefore) {
  const auto out = RunFile(VODEZA_TEST_DATA "/letter.txt");
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kFailed);
  EXPECT_TRUE(MatchesGolden(out.Report, "letter.out"));
}

}  // namespace
}  // namespace vodeza
