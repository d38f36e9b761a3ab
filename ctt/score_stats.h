// Descriptive statistics of the total score and the per-item proportions.
//
// Sums stay single precision as they were gathered; each statistic is
// evaluated in extended precision and stored single. Zero denominators follow
// the run's rules: N = 1 gives a NaN sample variance.
#pragma once

#include "base/numeric.h"
#include "input/records.h"

namespace vodeza {

// MeanScore, the variances, their SDs and the range; clears SumPq.
void FinishTotals(RunContext& run);

// NumRight, ItemNo, P, Percent and Pq of every item (in item-number order) and SumPq.
void ComputeItemDifficulties(RunContext& run);

// ScoreFreq (first half) and ScoreCum (second half).
void CountScoreFrequencies(RunContext& run);
void AccumulateScoreCounts(RunContext& run);
inline void BuildScoreTables(RunContext& run) {
  CountScoreFrequencies(run);
  AccumulateScoreCounts(run);
}

// Skewness and kurtosis of the scores, standardised by the population SD;
// the sums run over the students in S-P order.
Moments ComputeMoments(const RunContext& run);

// Whether the scores vary, and if not, why: the figures that divide by their
// spread (the SD over N - 1, KR-20, the disparity coefficient) are NaN for a
// class without one. Read from the totals, once they are finished.
enum class ScoreSpread : uint8_t {
  kSpread,       // at least two different scores
  kOneExaminee,  // a single student
  kAllFull,      // every student answered every item right
  kAllZero,      // every student answered every item wrong
  kAllSame,      // every student has the same score between the two
};
ScoreSpread ScoreSpreadOf(const RunContext& run);

}  // namespace vodeza
