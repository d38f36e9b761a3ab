#include "report/summary_block.h"

#include "base/format.h"
#include "base/text.h"

namespace vodeza {

void WriteSummaryBlock(const RunContext& run) {
  const RunTotals& t = run.Totals;
  const SummaryFigures& s = run.Summary;
  const Moments& moments = s.ScoreMoments.Get();
  auto line = [&](const char* label, Extended value) {
    run.Append(Big5(label) + PadLeft(Format00(value), 8));
  };
  line("總        和(Sum)     :", t.SumScore);
  line("平均每人得分(Average) :", t.MeanScore);
  line("最   小   值(Minimum) :", t.MinScore);
  line("最   大   值(Maximum) :", t.MaxScore);
  line("全        距(Range)   :", t.MaxScore - t.MinScore);
  line("變   異   數(Variance):", t.VarianceSample);
  line("變   異   數(樣本)    :", t.VariancePopulation);
  line("標   準   差(SD)      :", Sqrt(t.VarianceSample));
  line("標   準   差(樣本)    :", Sqrt(t.VariancePopulation));
  line("偏        態(Skewness):", moments.Skewness);
  line("峰        度(Kurtosis):", moments.Kurtosis);
  line("平均答對人數          :", s.MeanNumberRight);
  line("受試者總數(N)         :", run.N());
  line("平均答對率(P)         :", s.MeanProportion);
  line("問題總數(K)           :", run.K());
  if (run.HasCriterion()) line("效標關聯係數          :", s.CriterionValidity.Get());
  line("內部一致性係數        :", s.InternalConsistency.Get());
  line("差異係數              :", run.DisparityCoefficient);
  run.Append(std::string(61, '-'));
}

}  // namespace vodeza
