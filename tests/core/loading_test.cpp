#include "input/loading.h"

#include <gtest/gtest.h>

#include "base/numeric.h"
#include "tests/support/raised_error.h"

namespace vodeza {
namespace {

using testing::KindRaised;

TEST(ScoreResponsesTest, ComparesEveryKeyCharacterExactly) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"1234", "1243", "11002"},
      {"12345", "123", "111003"},  // key characters past the responses never match
      {"A", "a", "00"},
      {"1 3", "1 3", "1113"},  // a blank compares as itself
      {"", "123", "0"},
      {"1111111111", "1111111111", "111111111110"},
  };
  for (const auto& [key, responses, expected] : cases) {
    EXPECT_EQ(ScoreResponses(key, responses), expected) << key << " / " << responses;
  }
}

RunContext Loaded(const Lines& lines, int k, int id_length, const std::string& flag) {
  RunContext run;
  run.DataLines = DataText(lines);
  run.ItemCount = k;
  run.IdLength = id_length;
  run.CriterionFlag = flag;
  run.ExamineeCount = static_cast<int32_t>(lines.size()) - 4;
  LoadExaminees(run);
  return run;
}

TEST(LoadingTest, CutsIdResponsesAndCriterion) {
  const RunContext run =
      Loaded({"005 0 9 04 Y", "21341", "44444", "Unit test 3", "A00121341 78", "A00221140 65.5"}, 5,
             4, "Y");
  ASSERT_EQ(run.Students.size(), 2u);
  EXPECT_EQ(run.Students[0].Id, "A001");
  EXPECT_EQ(run.Responses(run.Students[0]), "21341");
  EXPECT_EQ(run.Scored(run.Students[0]), "11111");
  EXPECT_EQ(run.Students[0].Score, 5);
  EXPECT_EQ(run.Students[0].Criterion, 78.0f);
  EXPECT_EQ(run.Scored(run.Students[1]), "11010");
  EXPECT_EQ(run.Students[1].Score, 3);
  EXPECT_EQ(run.Students[1].Criterion, 65.5f);
  EXPECT_EQ(run.Students[1].SeqNo, 2);
  EXPECT_EQ(run.Items[2].Key, "3");
  EXPECT_EQ(run.Items[2].Options, 4);

  const RunTotals& t = run.Totals;
  EXPECT_EQ(t.SumScore, 8.0f);
  EXPECT_EQ(t.SumScoreSq, 34.0f);
  EXPECT_EQ(t.MinScore, 3);
  EXPECT_EQ(t.MaxScore, 5);
  EXPECT_EQ(t.SumCriterion, 143.5f);
  EXPECT_EQ(t.SumCriterionSq, 78.0f * 78 + 65.5f * 65.5f);
  EXPECT_EQ(t.SumScoreCriterion, 5 * 78.0f + 3 * 65.5f);
}

TEST(LoadingTest, ShortLinesLongKeysAndExactComparison) {
  // Item 3 is missing on the short line; the key has two extra characters;
  // a lower-case answer is wrong against an upper-case key; an ID may hold
  // blanks and Chinese characters (two bytes each).
  const RunContext run = Loaded(
      {"003 0 9 04 N", "AB345", "444", "label", "\xC3\x44 1AB", "x y ab3", "zzzzAB3 trailing text"},
      3, 4, "N");
  EXPECT_EQ(run.Students[0].Id, "\xC3\x44 1");
  EXPECT_EQ(run.Responses(run.Students[0]), "AB");
  EXPECT_EQ(run.Scored(run.Students[0]), "110");
  EXPECT_EQ(run.Scored(run.Students[1]), "001");
  EXPECT_EQ(run.Scored(run.Students[2]), "111");
  EXPECT_EQ(run.Students[2].Score, 3);
  EXPECT_EQ(run.Totals.SumCriterion, 0.0f);  // no criterion flag: nothing read past responses
  EXPECT_EQ(run.Totals.MinScore, 1);
  EXPECT_EQ(run.Totals.MaxScore, 3);
}

TEST(LoadingTest, RefusesWhatItCannotAnalyse) {
  const Lines good = {"003 0 9 02 Y", "123", "444", "label", "AA123 85.5"};
  EXPECT_EQ(Loaded(good, 3, 2, "y").Students[0].Criterion, 85.5f);

  struct Case {
    const char* why;
    Lines lines;
    int k, id_length;
    std::string flag;
  };
  const Case cases[] = {
      {"criterion missing", {"", "123", "444", "", "AA123"}, 3, 2, "Y"},
      {"criterion followed by text", {"", "123", "444", "", "AA123 85 x"}, 3, 2, "Y"},
      {"options not a digit", {"", "123", "4 4", "", "AA123 1"}, 3, 2, "Y"},
      {"options line short", {"", "123", "44", "", "AA123 1"}, 3, 2, "Y"},
      {"key line short", {"", "12", "444", "", "AA123"}, 3, 2, "N"},
      {"no items", {"", "123", "444", "", "AA123"}, 0, 2, "N"},
      {"negative ID length", {"", "123", "444", "", "AA123"}, 3, -1, "N"},
      {"no examinees", {"", "123", "444", ""}, 3, 2, "N"},
      {"empty examinee line with criterion", {"", "123", "444", "", "AA123 1", ""}, 3, 2, "Y"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindRaised([&] { Loaded(c.lines, c.k, c.id_length, c.flag); }), ErrorKind::kInput)
        << c.why;
  }
}

TEST(LoadingTest, EqualScoresGiveEqualExtremes) {
  const RunContext run = Loaded({"", "12", "44", "", "a11", "b22", "c13"}, 2, 1, "N");
  EXPECT_EQ(run.Totals.MinScore, 1);
  EXPECT_EQ(run.Totals.MaxScore, 1);
}

}  // namespace
}  // namespace vodeza
