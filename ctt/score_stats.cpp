#include "ctt/score_stats.h"

namespace vodeza {

void FinishTotals(RunContext& run) {
  RunTotals& t = run.Totals;
  const Extended n = run.N();
  t.MeanScore = Single(Divide(t.SumScore, n));
  const Extended d = t.SumScoreSq - Divide(static_cast<Extended>(t.SumScore) * t.SumScore, n);
  t.VarianceSample = Single(Divide(d, n - 1));
  t.VariancePopulation = Single(Divide(d, n));
  t.SdSample = Sqrt(t.VarianceSample);
  t.SdPopulation = Sqrt(t.VariancePopulation);
  t.Range = t.MaxScore - t.MinScore;
  t.SumPq = 0;
}

ScoreSpread ScoreSpreadOf(const RunContext& run) {
  const RunTotals& t = run.Totals;
  if (run.N() == 1) return ScoreSpread::kOneExaminee;
  if (t.MinScore != t.MaxScore) return ScoreSpread::kSpread;
  if (t.MinScore == run.K()) return ScoreSpread::kAllFull;
  return t.MinScore == 0 ? ScoreSpread::kAllZero : ScoreSpread::kAllSame;
}

void ComputeItemDifficulties(RunContext& run) {
  const int k = run.K();
  std::vector<int32_t> right(static_cast<size_t>(k), 0);
  // NumRight counts exact matches of the key; scoring made the same
  // comparison, so it is the column count of "1" in Scored.
  for (const Student& student : run.Students) {
    const char* scored = run.Scored(student).data();
    for (int i = 0; i < k; ++i) right[i] += scored[i] == '1';
  }
  for (int i = 0; i < k; ++i) {
    Item& item = run.Items[i];
    item.NumRight = right[i];
    item.ItemNo = i + 1;
    const Extended p = Divide(item.NumRight, run.N());
    item.P = p;
    item.Percent = item.P * 100;
    item.Pq = Single(p * (1 - p));
    run.Totals.SumPq = Single(static_cast<Extended>(run.Totals.SumPq) + item.Pq);
  }
}

void CountScoreFrequencies(RunContext& run) {
  std::fill(run.ScoreFreq.begin(), run.ScoreFreq.end(), 0);
  for (const Student& student : run.Students) ++run.ScoreFreq[student.Score];
}

void AccumulateScoreCounts(RunContext& run) {
  const int k = run.K();
  run.ScoreCum[k] = run.ScoreFreq[k];
  for (int s = k - 1; s >= 1; --s) run.ScoreCum[s] = run.ScoreCum[s + 1] + run.ScoreFreq[s];
}

Moments ComputeMoments(const RunContext& run) {
  const RunTotals& t = run.Totals;
  float s3 = 0, s4 = 0;
  const double sd = t.SdPopulation;
  for (const int32_t i : run.SpStudents) {
    const Student& student = run.Students[i];
    const Extended z = Divide(static_cast<Extended>(student.Score) - t.MeanScore, sd);
    s3 = Single(Power(z, 3) + static_cast<Extended>(s3));
    s4 = Single(Power(z, 4) + static_cast<Extended>(s4));
  }
  Moments m;
  m.Skewness = Divide(s3, run.N());
  m.Kurtosis = Divide(s4, run.N()) - 3;
  return m;
}

}  // namespace vodeza
