// Whole reports of small data files against golden copies, byte for byte
// (the file name and date lines masked). Each file shows one layout.
#include <gtest/gtest.h>

#include "testdata/generated_data.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::MatchesGolden;
using testing::RunFile;

// A generated school year: 700 examinees, 120 items of three to six options,
// wrong answers over all ten digits, a criterion.
std::string SchoolYear() {
  testing::GeneratedDataOptions options;
  options.Items = 120;
  options.Examinees = 700;
  options.Criterion = true;
  options.MinOptions = 3;
  options.MaxOptions = 6;
  options.AnyDigit = true;
  options.Label = "gen";
  return testing::GeneratedDataFile(700, options);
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

// The many-row paths of every step, ties too, on a generated file whose bytes
// are the same wherever the test runs.
TEST(ReportGoldenTest, GeneratedSchoolYear) {
  const auto out = testing::RunOn(SchoolYear());
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_TRUE(out.GraphData.empty());
  EXPECT_TRUE(MatchesGolden(out.Report, "gen700.out"));
}

// A difference is told by its section, so one changed figure reads as that
// figure and not as a whole report rewritten.
TEST(ReportGoldenTest, ADifferenceNamesItsSectionAndLine) {
  const auto out = RunFile(VODEZA_EXAMPLES "/sp4.txt");
  const Lines golden = testing::Masked(out.Report);
  struct Case {
    std::string starts;  // the changed line starts so (UTF-8)
    std::string told;
  };
  const Case cases[] = {
      {"*  設計", "section \"banner\", its line 4 (line 6 of the report)"},
      {"S00003 1 0 1 0", "section \"two-way table\", its line 7"},
      {"平均每人得分", "section \"summary block\", its line 2"},
      {"低分組      1.00", "section \"item analysis, 題號:2\", its line 8"},
  };
  for (const Case& c : cases) {
    Lines changed = golden;
    size_t at = 0;
    while (at < changed.size() && ToUtf8(changed[at]).rfind(c.starts, 0) != 0) ++at;
    ASSERT_LT(at, changed.size()) << c.starts;
    changed[at] += " ";
    const auto result = testing::SameReport(golden, changed, "sp4.out");
    ASSERT_FALSE(result) << c.starts;
    EXPECT_NE(std::string(result.message()).find(c.told), std::string::npos) << result.message();
  }
  EXPECT_TRUE(testing::SameReport(golden, golden, "sp4.out"));
}

// The generator is part of the golden copy: its bytes must not drift. Its
// FNV-1a hash and length pin them; a change of the generator needs a new
// golden report.
TEST(ReportGoldenTest, TheGeneratorGivesTheSameBytesForTheSameSeed) {
  const std::string data = SchoolYear();
  uint64_t hash = 0xCBF29CE484222325ull;
  for (const char c : data) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  EXPECT_EQ(data.size(), 96163u);
  EXPECT_EQ(hash, 0x2F49F2D97245DC9Aull);
  EXPECT_EQ(data.substr(0, 14), "120 0 9 09 Y\r\n");
  EXPECT_NE(testing::GeneratedDataFile(701, {}), testing::GeneratedDataFile(700, {}));
}

}  // namespace
}  // namespace vodeza
