#include "ctt/summary.h"

#include "ctt/reliability.h"
#include "ctt/score_stats.h"

namespace vodeza {

void ComputeTestFigures(RunContext& run) {
  SummaryFigures& s = run.Summary;
  const Extended k = run.K();
  const Extended n = run.N();
  s.MeanNumberRight = Divide(run.Totals.SumScore, k);
  s.MeanProportion = Divide(Divide(run.Totals.SumScore, k), n);
  if (run.HasCriterion()) {
    s.CriterionValidity = Checked<Extended>::Of([&] { return CriterionValidity(run); });
  }
}

void ComputeMomentsAndReliability(RunContext& run) {
  SummaryFigures& s = run.Summary;
  s.ScoreMoments = Checked<Moments>::Of([&] { return ComputeMoments(run); });
  s.InternalConsistency = Checked<Extended>::Of([&] {
    try {
      return InternalConsistency(run);
    } catch (const RunError& e) {
      e.RaiseAt({}, "內部一致性係數無法計算");
    }
  });
}

}  // namespace vodeza
