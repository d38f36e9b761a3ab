#include "sp/disparity.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "base/numeric.h"

namespace vodeza {
namespace {

// D_B(1) .. D_B(99), as single-precision values of the three-decimal table.
constexpr std::array<float, 100> kDbTable{
    0.0f,   0.278f, 0.278f, 0.278f, 0.278f, 0.278f, 0.278f, 0.278f, 0.278f, 0.278f, 0.278f, 0.278f,
    0.285f, 0.291f, 0.296f, 0.302f, 0.307f, 0.312f, 0.317f, 0.321f, 0.326f, 0.330f, 0.334f, 0.337f,
    0.341f, 0.344f, 0.347f, 0.350f, 0.353f, 0.355f, 0.358f, 0.360f, 0.362f, 0.364f, 0.366f, 0.367f,
    0.369f, 0.370f, 0.372f, 0.373f, 0.375f, 0.377f, 0.378f, 0.380f, 0.381f, 0.382f, 0.383f, 0.384f,
    0.385f, 0.386f, 0.387f, 0.388f, 0.389f, 0.390f, 0.391f, 0.392f, 0.393f, 0.394f, 0.395f, 0.396f,
    0.397f, 0.398f, 0.399f, 0.400f, 0.401f, 0.402f, 0.403f, 0.404f, 0.404f, 0.405f, 0.405f, 0.406f,
    0.407f, 0.408f, 0.408f, 0.409f, 0.409f, 0.410f, 0.410f, 0.411f, 0.411f, 0.412f, 0.412f, 0.413f,
    0.413f, 0.414f, 0.414f, 0.415f, 0.415f, 0.416f, 0.416f, 0.417f, 0.417f, 0.418f, 0.418f, 0.419f,
    0.419f, 0.419f, 0.420f, 0.420f,
};

}  // namespace

float DbReference(int m) {
  if (m >= 100) return 0.420f;
  if (m < 1) m = 1;  // never reached: N and K are at least 1
  return kDbTable[static_cast<size_t>(m)];
}

int ChartSizeOf(long long n, long long k) {
  return static_cast<int>(std::floor(std::sqrt(static_cast<double>(n * k)) + 0.5));
}

void ComputeSpArea(RunContext& run) {
  float area = 0;
  for (int j = 1; j <= run.K(); ++j) {
    const int difference = std::abs(run.Items[run.SpItems[j - 1]].NumRight - run.ScoreCum[j]);
    area = Single(static_cast<Extended>(area) + difference);
  }
  run.SpArea = area;
}

void ComputeDisparityCoefficient(RunContext& run) {
  const long long n = run.N();
  const long long k = run.K();
  run.MeanP = Single(Divide(run.Totals.SumScore, static_cast<Extended>(n * k)));
  run.ChartSize = ChartSizeOf(n, k);
  run.DbValue = DbReference(run.ChartSize);
  const Extended denominator = static_cast<Extended>(4 * n * k) * run.MeanP *
                               (1 - static_cast<Extended>(run.MeanP)) * run.DbValue;
  run.DisparityCoefficient = Single(Divide(run.SpArea, denominator));
}

DisparityLevel DisparityLevelOf(float coefficient) {
  const double d = coefficient;
  if (!std::isfinite(d)) return DisparityLevel::kUndefined;
  if (d < kRegularDisparity) return DisparityLevel::kRegular;
  if (d < kIrregularDisparity) return DisparityLevel::kFair;
  return DisparityLevel::kIrregular;
}

}  // namespace vodeza
