// The disparity coefficient: the area between the S and P curves of the chart
// relative to 4 N K p(1 - p), scaled by a reference value D_B that depends
// only on the size of the chart.
#pragma once

#include "input/records.h"

namespace vodeza {

// D_B for a chart of size M (the rounded square root of N x K); 0.420 from 100 on.
float DbReference(int m);

// M = floor(sqrt(N x K) + 0.5).
int ChartSizeOf(long long n, long long k);

// SpArea from the S-P ordered items and the cumulative score counts.
void ComputeSpArea(RunContext& run);

// MeanP, ChartSize, DbValue and DisparityCoefficient; NaN when every answer
// is right or none is.
void ComputeDisparityCoefficient(RunContext& run);

// How regular the answers are, as a coefficient reads: below 0.5 the S and P
// curves lie close, from 0.6 on far apart (the coefficient is already scaled
// by the reference value of a chart of its size).
enum class DisparityLevel : uint8_t { kUndefined, kRegular, kFair, kIrregular };
inline constexpr double kRegularDisparity = 0.5;
inline constexpr double kIrregularDisparity = 0.6;
DisparityLevel DisparityLevelOf(float coefficient);

}  // namespace vodeza
