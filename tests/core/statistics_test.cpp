// Score statistics, reliability and validity, and the summary block.
#include <gtest/gtest.h>

#include <cmath>

#include "base/files.h"
#include "ctt/reliability.h"
#include "ctt/score_stats.h"
#include "testdata/generated_data.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::RunOn;
using testing::RunSettings;
using testing::TestRun;

// The run context at its last progress point, with the report.
struct Analysed {
  TestRun Out;
  RunContext Run;
};

Analysed AnalyseLines(const std::vector<std::string>& lines) {
  Analysed a;
  a.Out = RunOn(DataFile(lines), [&](RunSettings& host) {
    host.OnStage = [&](Stage, const RunContext& run) { a.Run = run; };
  });
  return a;
}

// Scores 3, 3, 1, 1 on four items.
const std::vector<std::string> kFourStudents = {"004 0 9 02 N", "1111",   "4444",   "x",
                                                "S11112",       "S22111", "S31222", "S42122"};

TEST(ScoreStatisticsTest, FourStudentsScoring3311) {
  const Analysed a = AnalyseLines(kFourStudents);
  const RunTotals& t = a.Run.Totals;
  EXPECT_EQ(t.SumScore, 8.0f);
  EXPECT_EQ(t.SumScoreSq, 20.0f);
  EXPECT_EQ(t.MeanScore, 2.0f);
  EXPECT_EQ(t.VarianceSample, static_cast<float>(4.0L / 3));
  EXPECT_EQ(t.VariancePopulation, 1.0f);
  EXPECT_EQ(a.Run.ScoreFreq, (std::vector<int32_t>{0, 2, 0, 2, 0}));
  EXPECT_EQ(a.Run.ScoreCum, (std::vector<int32_t>{0, 4, 2, 2, 0}));
  const Moments m = ComputeMoments(a.Run);
  EXPECT_EQ(m.Skewness, 0);
  EXPECT_EQ(m.Kurtosis, -2);

  // The summary block of the same data, line by line.
  const size_t first = a.Out.Find("總        和(Sum)     :    8.00");
  ASSERT_NE(first, std::string::npos);
  const std::vector<std::string> expected = {
      "總        和(Sum)     :    8.00", "平均每人得分(Average) :    2.00",
      "最   小   值(Minimum) :    1.00", "最   大   值(Maximum) :    3.00",
      "全        距(Range)   :    2.00", "變   異   數(Variance):    1.33",
      "變   異   數(樣本)    :    1.00", "標   準   差(SD)      :    1.15",
      "標   準   差(樣本)    :    1.00", "偏        態(Skewness):    0.00",
      "峰        度(Kurtosis):   -2.00", "平均答對人數          :    2.00",
      "受試者總數(N)         :    4.00", "平均答對率(P)         :    0.50",
      "問題總數(K)           :    4.00",
  };
  EXPECT_EQ(a.Out.Utf8(first, expected.size()), expected);
  EXPECT_EQ(ToUtf8(a.Out.Report[first + 17]), std::string(61, '-'));  // no criterion line
}

TEST(ReliabilityTest, KuderRichardsonOfTheStaircase) {
  // 0/1 rows 111, 110, 100, 000.
  const Analysed a =
      AnalyseLines({"003 0 9 01 N", "111", "444", "x", "a111", "b112", "c122", "d222"});
  EXPECT_EQ(a.Out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_NEAR(InternalConsistency(a.Run), 0.75, 1e-7);
  const double expected[] = {0.72727272, 0.5, 0.72727272};
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(ReliabilityIfDeleted(a.Run, a.Run.Items[j]), expected[j], 1e-6) << "item " << j + 1;
  }
  EXPECT_EQ(a.Run.Items[0].OtherPq, 0.4375f);
  EXPECT_EQ(a.Run.Items[0].RestVar, 0.6875f);
  EXPECT_NE(a.Out.Find("內部一致性係數        :    0.75"), std::string::npos);
  const size_t problems = a.Out.Find("問題注意係數表");
  EXPECT_EQ(a.Out.Utf8(problems + 4, 1)[0].substr(0, 36), "0001         3     75.00      0.7273");
}

TEST(ReliabilityTest, ZeroDenominatorsGiveNanOrTheErrorPath) {
  // An item right for everybody has no criterion correlation.
  const Analysed all_right =
      AnalyseLines({"003 0 9 01 Y", "111", "444", "x", "a111 50", "b112 60", "c122 40"});
  EXPECT_EQ(all_right.Out.Result.Outcome, RunOutcome::kCompleted);
  const size_t problems = all_right.Out.Find("問題注意係數表");
  EXPECT_EQ(all_right.Out.Utf8(problems + 4, 1)[0].substr(55), "        NAN");
  EXPECT_EQ(all_right.Out.Utf8(problems + 1, 1)[0], std::string(66, '-'));

  // Equal criterion values: no correlation anywhere.
  const Analysed equal =
      AnalyseLines({"003 0 9 01 y", "111", "444", "x", "a111 7", "b112 7", "c122 7", "d221 7"});
  EXPECT_NE(equal.Out.Find("效標關聯係數          :     NAN"), std::string::npos);

  // K = 2: the first row of the problem table divides one by zero.
  const Analysed two = AnalyseLines({"002 0 9 01 N", "11", "44", "x", "a11", "b12", "c22"});
  EXPECT_EQ(two.Out.Result.Outcome, RunOutcome::kFailed);
  ASSERT_GE(two.Out.Report.size(), 2u);
  EXPECT_EQ(two.Out.Report.back(), std::string(61, '-'));
  EXPECT_EQ(ToUtf8(two.Out.Report[two.Out.Report.size() - 2]),
            "題號  答對人數    答對率  刪題後信度  注意指標   判定類別");

  // K = 1: the run ends while the internal consistency line is built.
  const Analysed one = AnalyseLines({"001 0 9 01 N", "1", "4", "x", "a1", "b2", "c1"});
  EXPECT_EQ(one.Out.Result.Outcome, RunOutcome::kFailed);
  EXPECT_EQ(ToUtf8(one.Out.Report.back()), "問題總數(K)           :    1.00");
  EXPECT_NE(one.Out.Find("0001         2     66.67         NAN      0.00       A "),
            std::string::npos);

  // One examinee: NaN variance and consistency, the run goes on.
  const Analysed single = AnalyseLines({"003 0 9 01 N", "123", "444", "x", "a124"});
  EXPECT_EQ(single.Out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_NE(single.Out.Find("變   異   數(Variance):     NAN"), std::string::npos);
  EXPECT_NE(single.Out.Find("內部一致性係數        :     NAN"), std::string::npos);
  EXPECT_NE(single.Out.Find("變   異   數(樣本)    :    0.00"), std::string::npos);
}

// Why the figures over the spread of the scores are NaN: each class of
// scores that do not vary, three items keyed 123.
TEST(ScoreStatisticsTest, TheSpreadOfTheScores) {
  const struct {
    const char* name;
    std::vector<std::string> students;
    ScoreSpread spread;
  } cases[] = {
      {"one student", {"a124"}, ScoreSpread::kOneExaminee},
      {"every score full", {"a123", "b123", "c123"}, ScoreSpread::kAllFull},
      {"every score zero", {"a444", "b311", "c211"}, ScoreSpread::kAllZero},
      {"every score 2 on the same items", {"a124", "b121", "c122"}, ScoreSpread::kAllSame},
      {"scores 3, 3 and 2", {"a123", "b123", "c124"}, ScoreSpread::kSpread},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"003 0 9 01 N", "123", "444", "x"};
    lines.insert(lines.end(), c.students.begin(), c.students.end());
    const Analysed a = AnalyseLines(lines);
    EXPECT_EQ(ScoreSpreadOf(a.Run), c.spread) << c.name;
  }
}

TEST(ReliabilityTest, NegativeSkewnessAndCriterionFlagLowerCase) {
  // Scores 3, 3, 3, 0 give a negative skewness.
  const Analysed a =
      AnalyseLines({"003 0 9 01 y", "111", "444", "x", "a111 9", "b111 8", "c111 7", "d222 1"});
  EXPECT_NE(a.Out.Find("偏        態(Skewness):   -1.15"), std::string::npos);
  EXPECT_NE(a.Out.Find("是否有效標:Y"), std::string::npos);
  EXPECT_NE(a.Out.Find("效標關聯係數          :    0.97"), std::string::npos);
}

// KR-20, item-deleted KR-20, the point-biserial and the test-criterion
// correlation against a plain double-precision textbook computation.
TEST(ReliabilityTest, AgreesWithTextbookFormulasOnARealisticClass) {
  constexpr int kItems = 40, kStudents = 300, kIdLength = 4;
  testing::GeneratedDataOptions options;
  options.Items = kItems;
  options.Examinees = kStudents;
  options.IdLength = kIdLength;
  options.Criterion = true;
  options.CriterionDecimals = 1;
  options.Label = "cross-check";
  const Lines lines = SplitLines(testing::GeneratedDataFile(20261215, options));
  // The scored answers and the criteria, read from the file's text.
  std::vector<std::vector<int>> u(kStudents, std::vector<int>(kItems));
  std::vector<double> criterion(kStudents);
  for (int i = 0; i < kStudents; ++i) {
    const std::string& line = lines[4 + static_cast<size_t>(i)];
    for (int j = 0; j < kItems; ++j) u[i][j] = line[kIdLength + j] == lines[1][j];
    criterion[i] = std::stod(line.substr(kIdLength + kItems));
  }
  const Analysed a = AnalyseLines(lines);
  ASSERT_EQ(a.Out.Result.Outcome, RunOutcome::kCompleted);

  const double n = kStudents;
  std::vector<double> score(kStudents, 0);
  for (int i = 0; i < kStudents; ++i)
    for (int j = 0; j < kItems; ++j) score[i] += u[i][j];
  auto variance = [&](const std::vector<double>& x) {
    double mean = 0, ss = 0;
    for (double v : x) mean += v / n;
    for (double v : x) ss += (v - mean) * (v - mean);
    return ss / n;
  };
  auto correlation = [&](const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0, sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < kStudents; ++i) mx += x[i] / n, my += y[i] / n;
    for (int i = 0; i < kStudents; ++i) {
      sxy += (x[i] - mx) * (y[i] - my);
      sxx += (x[i] - mx) * (x[i] - mx);
      syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
  };
  auto kr20 = [&](int deleted) {
    double pq = 0;
    std::vector<double> total(kStudents, 0);
    int k = 0;
    for (int j = 0; j < kItems; ++j) {
      if (j == deleted) continue;
      ++k;
      double p = 0;
      for (int i = 0; i < kStudents; ++i) p += u[i][j] / n, total[i] += u[i][j];
      pq += p * (1 - p);
    }
    return k / (k - 1.0) * (1 - pq / variance(total));
  };

  EXPECT_NEAR(InternalConsistency(a.Run), kr20(-1), 1e-4);
  EXPECT_NEAR(CriterionValidity(a.Run), correlation(score, criterion), 1e-4);
  for (const Item& item : a.Run.Items) {
    const int j = item.ItemNo - 1;
    EXPECT_NEAR(ReliabilityIfDeleted(a.Run, item), kr20(j), 1e-4) << "item " << j + 1;
    std::vector<double> column(kStudents);
    for (int i = 0; i < kStudents; ++i) column[i] = u[i][j];
    EXPECT_NEAR(item.CriterionR, correlation(column, criterion), 1e-4) << "item " << j + 1;
  }
}

}  // namespace
}  // namespace vodeza
