#include "report/summary_block.h"

#include "base/format.h"
#include "base/text.h"

namespace vodeza {

void WriteSummaryBlock(const RunContext& run) {
  const RunTotals& totals = run.Totals;
  const SummaryFigures& summary = run.Summary;
  const Moments& moments = summary.ScoreMoments.Get();
  auto line = [&](const char* label, Extended value) {
    run.Append(Big5(label) + PadLeft(Format00(value), 8));
  };
  line("總        和(Sum)     :", totals.SumScore);
  line("平均每人得分(Average) :", totals.MeanScore);
  line("最   小   值(Minimum) :", totals.MinScore);
  line("最   大   值(Maximum) :", totals.MaxScore);
  line("全        距(Range)   :", totals.Range);
  line("變   異   數(Variance):", totals.VarianceSample);
  line("變   異   數(樣本)    :", totals.VariancePopulation);
  line("標   準   差(SD)      :", totals.SdSample);
  line("標   準   差(樣本)    :", totals.SdPopulation);
  line("偏        態(Skewness):", moments.Skewness);
  line("峰        度(Kurtosis):", moments.Kurtosis);
  line("平均答對人數          :", summary.MeanNumberRight);
  line("受試者總數(N)         :", run.N());
  line("平均答對率(P)         :", summary.MeanProportion);
  line("問題總數(K)           :", run.K());
  if (run.HasCriterion()) line("效標關聯係數          :", summary.CriterionValidity.Get());
  line("內部一致性係數        :", summary.InternalConsistency.Get());
  line("差異係數              :", run.DisparityCoefficient);
  run.Append(std::string(61, '-'));
}

}  // namespace vodeza
