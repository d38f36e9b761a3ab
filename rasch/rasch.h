// The dichotomous Rasch model of a run's scored answers: item difficulties by
// conditional maximum likelihood, examinee measures by Warm's weighted
// likelihood, the infit and outfit mean squares of both with their
// standardized values, and the person reliability.
//
// Difficulties are in logits, centred so that the estimated items average 0.
// Examinees whose score on the estimated items is 0 or all of them carry no
// information about the items and are left out of the estimation; items
// answered right by every examinee who carries information, or by none, are
// extreme and not estimated. The fit is taken at Warm's measures, so it
// differs a little from that of a program that takes it at the maximum
// likelihood ones. Every figure is a double; a figure that does not exist (an
// extreme item's difficulty, the fit of an examinee with score 0) is NaN.
#pragma once

#include <cstdint>
#include <vector>

#include "input/records.h"

namespace vodeza {

// Item difficulties of the conditional likelihood of `totals` (each item's
// right answers among the examinees that carry information) and
// `score_counts` (how many of them have each score 0..K; only 1..K-1 count).
// Every item must have a total strictly between 0 and the examinees counted.
struct CmlEstimate {
  bool Converged = false;
  int Iterations = 0;
  std::vector<double> Difficulties;  // centred: their mean is 0
  std::vector<double> Errors;        // standard errors under that centring
};
CmlEstimate EstimateDifficulties(const std::vector<int64_t>& totals,
                                 const std::vector<int64_t>& score_counts);

// Warm's weighted likelihood estimate for every score 0..K of a test of
// items of `difficulties`, with its standard error (1 / the square root of
// the test information there). Finite for 0 and K too.
struct WarmMeasures {
  std::vector<double> Measures;
  std::vector<double> Errors;
};
WarmMeasures WarmEstimates(const std::vector<double>& difficulties);

// Fit. A mean square is near 1 when the answers vary as the model expects;
// its standardized value (ZSTD) says whether its distance from 1 is more than
// chance among this many answers. An item or a student underfits (noise:
// unexpected right or wrong answers worth a look) when its infit or outfit is
// above kFitHigh and that mean square's standardized value is at least
// kFitZstd; it overfits (answers more regular than the model expects, a mild
// note) when one is below kFitLow with a standardized value of at most
// -kFitZstd, and it does not underfit. The bound alone would flag chance in a
// small class, and the test alone a trifle in a large one.
inline constexpr double kFitLow = 0.7;
inline constexpr double kFitHigh = 1.3;
inline constexpr double kFitZstd = 2;

// The mean square `mean_square` standardized by the Wilson-Hilferty cube
// root, given the model variance `variance` of the mean square: (MS^(1/3) -
// 1)(3 / q) + q / 3 with q the square root of the variance, held at most
// sqrt(2) (one degree of freedom: with fewer the cube root misleads). NaN
// when the variance is 0 or the mean square is none.
double StandardizedFit(double mean_square, double variance);

// Below these the model's figures are rough: fewer examinees that carry
// information, or fewer estimated items. The HTML report then says so and
// lists no misfits.
inline constexpr int32_t kRaschMinExaminees = 30;
inline constexpr int32_t kRaschMinItems = 5;

// Rasch: every item's and student's figures, or the problem that leaves the
// model out; from the scored answers.
void ComputeRaschMeasures(RunContext& run);

// The Wright map: the students' measures and the items' difficulties on one
// logit scale, in rows of `width` logits from the highest down; a row spans
// Low (included) to Low + width.
struct WrightRow {
  double Low = 0;
  int32_t Students = 0;
  std::vector<int32_t> Items;  // item numbers, ascending
};
inline constexpr double kWrightRowLogits = 0.5;
std::vector<WrightRow> WrightMapRows(const RunContext& run, double width = kWrightRowLogits);

}  // namespace vodeza
