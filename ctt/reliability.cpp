#include "ctt/reliability.h"

namespace vodeza {

void ComputeItemDeletionInputs(RunContext& run) {
  const int k = run.K();
  for (TItem& item : run.Items) {
    item.OtherPq = Single(static_cast<Extended>(run.Totals.SumPq) - item.Pq);
  }
  for (int i = 0; i < k; ++i) {
    float s = 0, ss = 0;
    for (TStudent& student : run.Students) {
      const int u = student.Scored[i] - '0';
      student.RestScore = student.Score - u;
      ss = Single(static_cast<Extended>(student.RestScore * student.RestScore) + ss);
      s = Single(static_cast<Extended>(student.RestScore) + s);
    }
    run.Items[i].RestVar = Single(Divide(ss - Divide(Power(s, 2), run.N()), run.N()));
  }
}

void ComputeItemCriterion(RunContext& run) {
  const RunTotals& totals = run.Totals;
  const Extended n = run.N();
  const double b = Sqrt(totals.SumCriterionSq - Divide(Power(totals.SumCriterion, 2), n));
  for (size_t i = 0; i < run.Items.size(); ++i) {
    TItem& item = run.Items[i];
    float t = 0;
    for (const TStudent& student : run.Students) {
      const int u = student.Scored[i] - '0';
      t = Single(static_cast<Extended>(u) * student.Criterion + t);
    }
    const Extended r = item.NumRight;
    const double a = Sqrt(r - Divide(Power(r, 2), n));
    const Extended numerator = t - Divide(r * totals.SumCriterion, n);
    item.CriterionR = Single(Divide(numerator, static_cast<Extended>(b) * a));
  }
}

Extended ReliabilityIfDeleted(const RunContext& run, const TItem& item) {
  const Extended k = run.K();
  const Extended factor = Divide(k - 1, k - 2);
  return factor * (1 - Divide(item.OtherPq, item.RestVar));
}

Extended InternalConsistency(const RunContext& run) {
  const Extended n = run.N();
  float t = 0;
  for (const TItem& item : run.Items) {
    const Extended p = Divide(item.NumRight, n);
    t = Single(p * (1 - p) + t);
  }
  float v = 0;
  for (const TStudent& student : run.Students) {
    const Extended d = static_cast<Extended>(student.Score) - run.Totals.MeanScore;
    v = Single(d * d + v);
  }
  v = Single(Divide(v, n));
  const Extended k = run.K();
  const Extended factor = Divide(k, k - 1);
  return factor * (1 - Divide(t, v));
}

Extended CriterionValidity(const RunContext& run) {
  const RunTotals& t = run.Totals;
  const Extended n = run.N();
  const double a = Sqrt(t.SumScoreSq - Divide(Power(t.SumScore, 2), n));
  const double b = Sqrt(t.SumCriterionSq - Divide(Power(t.SumCriterion, 2), n));
  const Extended numerator =
      t.SumScoreCriterion - Divide(static_cast<Extended>(t.SumScore) * t.SumCriterion, n);
  return Divide(numerator, static_cast<Extended>(b) * a);
}

}  // namespace vodeza
