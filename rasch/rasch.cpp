#include "rasch/rasch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <string_view>

namespace vodeza {
namespace {

// The estimation stops when no difficulty moves by more than this, and gives
// up after this many steps.
constexpr double kConvergence = 1e-10;
constexpr int kMaxIterations = 100;
// Two items whose easiness differs by less than this share of it have their
// joint figures computed apart: the difference quotient would cancel.
constexpr double kCloseEasiness = 1e-5;

using Wide = long double;  // the symmetric functions run past the double range

// The sum of a[k] b[k], in four running sums that the compiler may keep in
// vector registers; the order of the additions is fixed, so every build
// adds alike.
double Dot(const double* a, const double* b, size_t n) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    s0 += a[k] * b[k];
    s1 += a[k + 1] * b[k + 1];
    s2 += a[k + 2] * b[k + 2];
    s3 += a[k + 3] * b[k + 3];
  }
  for (; k < n; ++k) s0 += a[k] * b[k];
  return (s0 + s1) + (s2 + s3);
}

// `value` when `taken`, else +0, without a branch that random answers would
// mispredict.
double OnlyIf(bool taken, double value) {
  // Through memcpy, not std::bit_cast, which the page's library (Debian's
  // emscripten) does not have; both come to the same moves.
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  bits &= 0 - static_cast<uint64_t>(taken);
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

// The elementary symmetric functions gamma_0 .. gamma_m of `easiness`, by the
// summation algorithm: every term is positive, so nothing cancels.
std::vector<Wide> SymmetricFunctions(const std::vector<Wide>& easiness) {
  std::vector<Wide> gamma(easiness.size() + 1, 0);
  gamma[0] = 1;
  for (size_t j = 0; j < easiness.size(); ++j) {
    for (size_t r = j + 1; r >= 1; --r) gamma[r] += easiness[j] * gamma[r - 1];
  }
  return gamma;
}

// The symmetric functions of all items but one of easiness `e`, from those of
// all items. Forward, gamma'_r = gamma_r - e gamma'_(r-1) loses nothing while
// e gamma'_(r-1) is at most half of gamma_r; backward, gamma'_(r-1) =
// (gamma_r - gamma'_r) / e while gamma'_r is at most half: each direction is
// taken where it is stable, and they meet where the item's chance passes 1/2.
std::vector<Wide> WithoutOne(const std::vector<Wide>& gamma, Wide e) {
  const size_t m = gamma.size() - 1;  // items, the one left out among them
  std::vector<Wide> without(m, 0);
  without[0] = 1;
  size_t forward = 0;  // the last order computed forward
  for (size_t r = 1; r < m; ++r) {
    const Wide taken = e * without[r - 1];
    if (taken > gamma[r] / 2) break;
    without[r] = gamma[r] - taken;
    forward = r;
  }
  if (forward + 1 < m) {
    without[m - 1] = gamma[m] / e;
    for (size_t r = m - 1; r > forward + 1; --r) without[r - 1] = (gamma[r] - without[r]) / e;
  }
  return without;
}

// The item figures of the conditional likelihood at one point: each item's
// chance of a right answer at each score that occurs, the expected totals,
// and the information matrix.
struct Likelihood {
  std::vector<double> Expected;     // per item
  std::vector<double> Information;  // m x m, row after row
};

Likelihood LikelihoodAt(const std::vector<double>& difficulties,
                        const std::vector<int64_t>& score_counts) {
  const size_t m = difficulties.size();
  std::vector<Wide> easiness(m);
  for (size_t i = 0; i < m; ++i) easiness[i] = std::exp(-static_cast<Wide>(difficulties[i]));
  const std::vector<Wide> gamma = SymmetricFunctions(easiness);
  // The scores that occur and carry information.
  std::vector<size_t> scores;
  std::vector<double> counts;
  for (size_t r = 1; r < m && r < score_counts.size(); ++r) {
    if (score_counts[r] > 0) {
      scores.push_back(r);
      counts.push_back(static_cast<double>(score_counts[r]));
    }
  }
  const size_t s_count = scores.size();
  // chance[i * s_count + k]: item i right at the k-th score; weighted[...]
  // the same times the examinees of that score. Rows past the last item, up
  // to a multiple of four, hold 0.
  const size_t padded = (m + 3) / 4 * 4;
  std::vector<double> chance(padded * s_count, 0), weighted(padded * s_count, 0);
  // by_score[k * padded + i]: the chances again, a score's items side by side.
  std::vector<double> by_score(s_count * padded, 0);
  std::vector<std::vector<Wide>> without(m);
  Likelihood at;
  at.Expected.assign(m, 0);
  for (size_t i = 0; i < m; ++i) {
    without[i] = WithoutOne(gamma, easiness[i]);
    double expected = 0;
    for (size_t k = 0; k < s_count; ++k) {
      const size_t r = scores[k];
      const auto p = static_cast<double>(easiness[i] * without[i][r - 1] / gamma[r]);
      chance[i * s_count + k] = p;
      by_score[k * padded + i] = p;
      weighted[i * s_count + k] = counts[k] * p;
      expected += counts[k] * p;
    }
    at.Expected[i] = expected;
  }
  // Information: the covariance of the items' right answers given the score,
  // summed over the examinees. Off the diagonal, the chance of two items both
  // right is (e_j p_i - e_i p_j) / (e_j - e_i) at every score, so its sum is
  // the same quotient of the expected totals; less the sum of p_i p_j, which
  // is taken for four items by four at a time, each chance read once for
  // four products.
  at.Information.assign(m * m, 0);
  for (size_t i0 = 0; i0 < m; i0 += 4) {
    for (size_t j0 = i0; j0 < m; j0 += 4) {
      const double* w0 = weighted.data() + i0 * s_count;
      const double* w1 = w0 + s_count;
      const double* w2 = w1 + s_count;
      const double* w3 = w2 + s_count;
      // Sixteen running sums, kept in registers: sums[a][b] for items i0 + a
      // and j0 + b.
      double s00 = 0, s01 = 0, s02 = 0, s03 = 0, s10 = 0, s11 = 0, s12 = 0, s13 = 0;
      double s20 = 0, s21 = 0, s22 = 0, s23 = 0, s30 = 0, s31 = 0, s32 = 0, s33 = 0;
      for (size_t k = 0; k < s_count; ++k) {
        const double* p = by_score.data() + k * padded + j0;
        const double p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
        const double a0 = w0[k], a1 = w1[k], a2 = w2[k], a3 = w3[k];
        s00 += a0 * p0, s01 += a0 * p1, s02 += a0 * p2, s03 += a0 * p3;
        s10 += a1 * p0, s11 += a1 * p1, s12 += a1 * p2, s13 += a1 * p3;
        s20 += a2 * p0, s21 += a2 * p1, s22 += a2 * p2, s23 += a2 * p3;
        s30 += a3 * p0, s31 += a3 * p1, s32 += a3 * p2, s33 += a3 * p3;
      }
      const double sums[4][4] = {
          {s00, s01, s02, s03}, {s10, s11, s12, s13}, {s20, s21, s22, s23}, {s30, s31, s32, s33}};
      for (size_t a = 0; a < 4 && i0 + a < m; ++a) {
        for (size_t b = 0; b < 4 && j0 + b < m; ++b) {
          if (i0 + a <= j0 + b) at.Information[(i0 + a) * m + j0 + b] -= sums[a][b];
        }
      }
    }
  }
  for (size_t i = 0; i < m; ++i) {
    at.Information[i * m + i] += at.Expected[i];  // p_i(1 - p_i) = p_i - p_i p_i
    for (size_t j = i + 1; j < m; ++j) {
      const Wide ei = easiness[i];
      const Wide ej = easiness[j];
      double both = 0;
      if (std::fabs(static_cast<double>(ej - ei)) >
          kCloseEasiness * static_cast<double>(std::max(ei, ej))) {
        both = static_cast<double>((ej * at.Expected[i] - ei * at.Expected[j]) / (ej - ei));
      } else {
        // Both right: e_i e_j gamma_(r-2) of the items but these two.
        const std::vector<Wide> neither = WithoutOne(without[i], ej);
        for (size_t k = 0; k < s_count; ++k) {
          const size_t r = scores[k];
          if (r < 2) continue;
          both += counts[k] * static_cast<double>(ei * ej * neither[r - 2] / gamma[r]);
        }
      }
      at.Information[i * m + j] += both;
    }
  }
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = 0; j < i; ++j) at.Information[i * m + j] = at.Information[j * m + i];
  }
  return at;
}

// The Cholesky factor of the symmetric positive definite `a` (n x n, row
// after row), in place as the upper triangle U with a = U^T U: each row, once
// final, is taken from the rows below it, so every inner loop runs along a
// row. False when `a` is not positive definite.
bool Cholesky(std::vector<double>& a, size_t n) {
  for (size_t j = 0; j < n; ++j) {
    double* row_j = a.data() + j * n;
    if (!(row_j[j] > 0)) return false;
    const double d = std::sqrt(row_j[j]);
    row_j[j] = d;
    for (size_t k = j + 1; k < n; ++k) row_j[k] /= d;
    for (size_t i = j + 1; i < n; ++i) {
      double* row_i = a.data() + i * n;
      const double f = row_j[i];
      for (size_t k = i; k < n; ++k) row_i[k] -= f * row_j[k];
    }
  }
  return true;
}

// Solves U^T U x = b in place.
void CholeskySolve(const std::vector<double>& u, size_t n, std::vector<double>& b) {
  for (size_t i = 0; i < n; ++i) {  // U^T y = b: column i of U is row i of U^T
    b[i] /= u[i * n + i];
    for (size_t k = i + 1; k < n; ++k) b[k] -= u[i * n + k] * b[i];
  }
  for (size_t i = n; i-- > 0;) {
    b[i] = (b[i] - Dot(u.data() + i * n + i + 1, b.data() + i + 1, n - i - 1)) / u[i * n + i];
  }
}

// The information matrix of the free difficulties: every item but the first,
// whose difficulty stays 0 while the others move.
std::vector<double> FreeInformation(const std::vector<double>& information, size_t m) {
  std::vector<double> free((m - 1) * (m - 1));
  for (size_t i = 1; i < m; ++i) {
    for (size_t j = 1; j < m; ++j) free[(i - 1) * (m - 1) + j - 1] = information[i * m + j];
  }
  return free;
}

}  // namespace

CmlEstimate EstimateDifficulties(const std::vector<int64_t>& totals,
                                 const std::vector<int64_t>& score_counts) {
  CmlEstimate estimate;
  const size_t m = totals.size();
  if (m < 2) return estimate;
  int64_t examinees = 0;
  for (size_t r = 1; r < m && r < score_counts.size(); ++r) examinees += score_counts[r];
  // Starting values: the log odds of a wrong answer, the first item at 0.
  std::vector<double> beta(m);
  for (size_t i = 0; i < m; ++i) {
    beta[i] = std::log(static_cast<double>(examinees - totals[i]) / static_cast<double>(totals[i]));
  }
  for (size_t i = m; i-- > 0;) beta[i] -= beta[0];
  Likelihood at;
  std::vector<double> l;  // the factor of the free information
  for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
    at = LikelihoodAt(beta, score_counts);
    l = FreeInformation(at.Information, m);
    if (!Cholesky(l, m - 1)) return estimate;
    // A Newton step: the information times the step is the gradient, the
    // expected totals less the observed.
    std::vector<double> step(m - 1);
    for (size_t i = 1; i < m; ++i) {
      step[i - 1] = at.Expected[i] - static_cast<double>(totals[i]);
    }
    CholeskySolve(l, m - 1, step);
    double largest = 0;
    for (size_t i = 1; i < m; ++i) {
      if (!std::isfinite(step[i - 1])) return estimate;
      beta[i] += step[i - 1];
      largest = std::max(largest, std::fabs(step[i - 1]));
    }
    estimate.Iterations = iteration;
    if (largest < kConvergence) {
      estimate.Converged = true;
      break;
    }
  }
  if (!estimate.Converged) return estimate;

  // The covariance of the free difficulties is the inverse of their
  // information at the estimate (the last step moved them by less than the
  // convergence bound: its information stands); the centred difficulties
  // are a fixed linear function of them, and so is their covariance. Of
  // that inverse only the diagonal and the row sums are needed.
  const size_t f = m - 1;
  // The covariance (U^T U)^-1 = U^-1 U^-T has on its diagonal the squared
  // lengths of the rows of U^-1; row j of U^-1 solves U^T y = e_j.
  std::vector<double> diagonal(m, 0);  // the first item's variance is 0
  std::vector<double> row(f);
  for (size_t j = 0; j < f; ++j) {
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(j), row.end(), 0);
    row[j] = 1;
    double length = 0;
    for (size_t i = j; i < f; ++i) {
      row[i] /= l[i * f + i];
      const double y = row[i];
      length += y * y;
      for (size_t k = i + 1; k < f; ++k) row[k] -= l[i * f + k] * y;
    }
    diagonal[j + 1] = length;
  }
  std::vector<double> row_sums(f, 1);
  CholeskySolve(l, f, row_sums);
  row_sums.insert(row_sums.begin(), 0);
  double total = 0;
  for (const double sum : row_sums) total += sum;
  const double mean = std::accumulate(beta.begin(), beta.end(), 0.0) / static_cast<double>(m);
  const double size = static_cast<double>(m);
  estimate.Difficulties.resize(m);
  estimate.Errors.resize(m);
  for (size_t i = 0; i < m; ++i) {
    estimate.Difficulties[i] = beta[i] - mean;
    const double variance = diagonal[i] - 2 * row_sums[i] / size + total / (size * size);
    estimate.Errors[i] = std::sqrt(variance);
  }
  return estimate;
}

namespace {

// What a test of easiness `easiness` tells at a measure whose exponential is
// `t`: the expected score, the information, and the sums the weighted
// likelihood's correction and its slope need.
struct TestAt {
  double Expected = 0;
  double Information = 0;  // sum of p(1 - p)
  double Skew = 0;         // sum of p(1 - p)(1 - 2p)
  double Curvature = 0;    // sum of p(1 - p)(1 - 6 p(1 - p))
};

TestAt TestAtMeasure(const std::vector<double>& easiness, double theta) {
  TestAt at;
  const double t = std::exp(theta);
  for (const double e : easiness) {
    const double p = t * e / (1 + t * e);
    const double w = p * (1 - p);
    at.Expected += p;
    at.Information += w;
    at.Skew += w * (1 - 2 * p);
    at.Curvature += w * (1 - 6 * w);
  }
  return at;
}

// Warm's estimating equation: score less the expected score, plus the
// correction; it falls as the measure rises.
double WarmEquation(const TestAt& at, double score) {
  return score - at.Expected + at.Skew / (2 * at.Information);
}

double WarmSlope(const TestAt& at) {
  return -at.Information + (at.Curvature * at.Information - at.Skew * at.Skew) /
                               (2 * at.Information * at.Information);
}

// The root of Warm's equation for `score`: Newton's steps kept inside a
// bracket that halves whenever a step would leave it.
double WarmRoot(const std::vector<double>& easiness, double score, double start) {
  double low = -40, high = 40;
  double theta = start;
  for (int step = 0; step < 200; ++step) {
    const TestAt at = TestAtMeasure(easiness, theta);
    const double f = WarmEquation(at, score);
    if (f > 0) {
      low = theta;
    } else {
      high = theta;
    }
    double next = theta - f / WarmSlope(at);
    if (!(next > low && next < high)) next = (low + high) / 2;
    if (std::fabs(next - theta) < 1e-12) return next;
    theta = next;
  }
  return theta;
}

}  // namespace

WarmMeasures WarmEstimates(const std::vector<double>& difficulties) {
  const size_t m = difficulties.size();
  std::vector<double> easiness(m);
  for (size_t i = 0; i < m; ++i) easiness[i] = std::exp(-difficulties[i]);
  WarmMeasures warm;
  warm.Measures.resize(m + 1);
  warm.Errors.resize(m + 1);
  double start = -std::log(static_cast<double>(m) + 1);
  for (size_t s = 0; s <= m; ++s) {
    const double theta = WarmRoot(easiness, static_cast<double>(s), start);
    warm.Measures[s] = theta;
    warm.Errors[s] = 1 / std::sqrt(TestAtMeasure(easiness, theta).Information);
    start = theta + 0.5;
  }
  return warm;
}

namespace {

// The cube root of a positive finite x by Newton's method in long double
// arithmetic alone: the C libraries' cbrt differ in the last place (glibc's
// and MinGW's do), and the standardized fit subtracts 1 from it, so that the
// figures the two command lines write would differ in their last digits.
// Scaled by a power of two to [0.5, 4), the root lies in [0.79, 1.59); from 1,
// eight steps reach the long double's precision, and the same fixed steps on
// every machine give the same value.
double CubeRoot(double x) {
  if (x == 0) return 0;
  int exponent = 0;
  const double fraction = std::frexp(x, &exponent);  // x = fraction 2^exponent
  int rest = exponent % 3;
  if (rest < 0) rest += 3;
  const long double m = std::ldexp(static_cast<long double>(fraction), rest);
  long double y = 1;
  for (int step = 0; step < 8; ++step) y -= (y * y * y - m) / (3 * y * y);
  return std::ldexp(static_cast<double>(y), (exponent - rest) / 3);
}

}  // namespace

double StandardizedFit(double mean_square, double variance) {
  if (!(variance > 0) || std::isnan(mean_square)) return kNoFigure;
  const double q = std::min(std::sqrt(variance), std::sqrt(2.0));
  return (CubeRoot(mean_square) - 1) * (3 / q) + q / 3;
}

namespace {

// Why both a bound and a test, and why this test: the standardized value
// weighs each answer by the model variance of its own part of the mean square
// (Wright and Masters' variance of the mean square, made near normal by
// Wilson and Hilferty's cube root): an answer given far from the item's
// difficulty, where one surprise lifts the outfit a long way, counts with the
// larger variance it has. A bound from the mean square's error alone,
// 1 + 2 sqrt(2 / n), takes every answer as a chi-square of one degree of
// freedom and flags such chance. Where one mean square underfits and the
// other overfits, the noise is what counts.
template <typename Figures>
void ClassifyFit(Figures& figures) {
  figures.Underfit = (figures.Infit > kFitHigh && figures.InfitZstd >= kFitZstd) ||
                     (figures.Outfit > kFitHigh && figures.OutfitZstd >= kFitZstd);
  figures.Overfit =
      !figures.Underfit && ((figures.Infit < kFitLow && figures.InfitZstd <= -kFitZstd) ||
                            (figures.Outfit < kFitLow && figures.OutfitZstd <= -kFitZstd));
}

}  // namespace

void ComputeRaschMeasures(RunContext& run) {
  RaschFigures& rasch = run.Rasch;
  rasch = RaschFigures{};
  const size_t k = run.Items.size();
  const size_t n = run.Students.size();
  if (k < 2) {
    rasch.Problem = RaschProblem::kTooFewItems;
    return;
  }
  // The estimated items: those some informative examinee answered right and
  // some wrong. Leaving an item out changes who is informative, so the two
  // are settled together.
  std::vector<char> estimated(k, 1);
  std::vector<int32_t> scores(n);  // on the estimated items
  std::vector<int64_t> totals(k);
  size_t items = k;
  for (bool first = true;; first = false) {
    int64_t informative = 0;
    if (first) {
      // With every item, the scores and numbers right of the records: only
      // the examinees with every item right take from the totals.
      int64_t all_right = 0;
      for (size_t s = 0; s < n; ++s) {
        scores[s] = run.Students[s].Score;
        informative += scores[s] != 0 && static_cast<size_t>(scores[s]) != k;
        all_right += static_cast<size_t>(scores[s]) == k;
      }
      for (size_t j = 0; j < k; ++j) totals[j] = run.Items[j].NumRight - all_right;
    } else {
      for (size_t s = 0; s < n; ++s) {
        const std::string_view row = run.Scored(run.Students[s]);
        int32_t score = 0;
        for (size_t j = 0; j < k; ++j) score += estimated[j] && row[j] == '1';
        scores[s] = score;
      }
      std::fill(totals.begin(), totals.end(), 0);
      for (size_t s = 0; s < n; ++s) {
        if (scores[s] == 0 || static_cast<size_t>(scores[s]) == items) continue;
        ++informative;
        const std::string_view row = run.Scored(run.Students[s]);
        for (size_t j = 0; j < k; ++j) totals[j] += row[j] == '1';
      }
    }
    rasch.Examinees = static_cast<int32_t>(informative);
    rasch.EstimatedItems = static_cast<int32_t>(items);
    if (informative == 0) {
      rasch.Problem = RaschProblem::kNoExamineeBetween;
      return;
    }
    // Every item would be extreme too, but the reason is that one examinee's
    // answers cannot tell the items apart.
    if (informative == 1) {
      rasch.Problem = RaschProblem::kOneExamineeBetween;
      return;
    }
    size_t extreme = 0;
    for (size_t j = 0; j < k; ++j) {
      if (estimated[j] && (totals[j] == 0 || totals[j] == informative)) {
        estimated[j] = 0;
        ++extreme;
      }
    }
    if (extreme == 0) break;
    items -= extreme;
    if (items == 0) {
      rasch.Problem = RaschProblem::kEveryItemExtreme;
      return;
    }
    if (items < 2) {
      rasch.Problem = RaschProblem::kTooFewItems;
      return;
    }
  }

  std::vector<size_t> kept;  // the estimated items' indices
  std::vector<int64_t> kept_totals;
  for (size_t j = 0; j < k; ++j) {
    if (estimated[j]) {
      kept.push_back(j);
      kept_totals.push_back(totals[j]);
    }
  }
  const size_t m = kept.size();
  std::vector<int64_t> score_counts(m + 1, 0);
  for (size_t s = 0; s < n; ++s) ++score_counts[static_cast<size_t>(scores[s])];
  const CmlEstimate cml = EstimateDifficulties(kept_totals, score_counts);
  rasch.Iterations = cml.Iterations;
  if (!cml.Converged) {
    rasch.Problem = RaschProblem::kNoConvergence;
    return;
  }
  rasch.Problem = RaschProblem::kNone;
  rasch.Items.assign(k, RaschItemFigures{});
  for (size_t j = 0; j < k; ++j) rasch.Items[j].Extreme = !estimated[j];
  for (size_t e = 0; e < m; ++e) {
    rasch.Items[kept[e]].Difficulty = cml.Difficulties[e];
    rasch.Items[kept[e]].Se = cml.Errors[e];
  }

  // Every examinee of one score has one measure. Of each score and item the
  // variance p(1 - p) and the squared standardised residuals of a wrong
  // answer, p / (1 - p), and of a right one, (1 - p) / p, are made once;
  // (x - p)^2 is the variance times the squared standardised residual.
  const WarmMeasures warm = WarmEstimates(cml.Difficulties);
  const size_t cells = (m + 1) * m;
  std::vector<double> variance(cells), wrong_z2(cells), right_more_z2(cells);
  std::vector<double> wrong_squares(cells), right_more_squares(cells);
  // The model variance of each answer's part of the mean squares: with
  // W = p(1 - p) and the fourth central moment C = W(1 - 3W), an outfit term
  // z^2 has variance C / W^2 - 1 and an infit term (x - p)^2 has C - W^2.
  std::vector<double> outfit_spread(cells), infit_spread(cells);
  std::vector<double> easiness(m);
  for (size_t e = 0; e < m; ++e) easiness[e] = std::exp(-cml.Difficulties[e]);
  for (size_t s = 0; s <= m; ++s) {
    const double t = std::exp(warm.Measures[s]);
    for (size_t e = 0; e < m; ++e) {
      const double te = t * easiness[e];
      const double p = te / (1 + te);
      const size_t at = s * m + e;
      variance[at] = p * (1 - p);
      wrong_z2[at] = p / (1 - p);
      right_more_z2[at] = (1 - p) / p - wrong_z2[at];
      wrong_squares[at] = p * p;
      right_more_squares[at] = (1 - p) * (1 - p) - p * p;
      const double w = variance[at];
      outfit_spread[at] = (1 - 3 * w) / w - 1;
      infit_spread[at] = w - 4 * w * w;
    }
  }
  // The same summed over the items, for each score.
  std::vector<double> score_variance(m + 1, 0), score_wrong_squares(m + 1, 0),
      score_wrong_z2(m + 1, 0), score_outfit_spread(m + 1, 0), score_infit_spread(m + 1, 0);
  for (size_t s = 0; s <= m; ++s) {
    for (size_t e = 0; e < m; ++e) {
      score_variance[s] += variance[s * m + e];
      score_wrong_squares[s] += wrong_squares[s * m + e];
      score_wrong_z2[s] += wrong_z2[s * m + e];
      score_outfit_spread[s] += outfit_spread[s * m + e];
      score_infit_spread[s] += infit_spread[s * m + e];
    }
  }
  // Per score: the examinees, and how many of them answered each item right.
  std::vector<int64_t> with_score(m + 1, 0);
  std::vector<int64_t> right_at_score(cells, 0);
  rasch.Students.assign(n, RaschStudentFigures{});
  double measure_sum = 0, measure_squares = 0, error_squares = 0;
  std::vector<size_t> between;  // the informative examinees, in input order
  between.reserve(n);
  for (size_t s = 0; s < n; ++s) {
    const auto score = static_cast<size_t>(scores[s]);
    RaschStudentFigures& student = rasch.Students[s];
    student.Measure = warm.Measures[score];
    student.Se = warm.Errors[score];
    if (score == 0 || score == m) continue;
    between.push_back(s);
    ++with_score[score];
    measure_sum += student.Measure;
    measure_squares += student.Measure * student.Measure;
    error_squares += student.Se * student.Se;
  }
  const auto informative = static_cast<int64_t>(between.size());
  const auto item_count = static_cast<double>(m);
  // Each examinee's sums run over the items in order, as if every answer
  // were wrong, then with what each right answer adds. Four examinees are
  // taken side by side, each with sums of its own, so that their additions
  // overlap; a group short of four is filled with rows of wrong answers that
  // add nothing and count into a spare row.
  constexpr size_t kLanes = 4;
  const bool every_item = m == k;
  std::vector<std::string> compact(every_item ? 0 : kLanes, std::string(m, '0'));
  const std::string no_answer(m, '0');
  std::vector<int64_t> spare_right(m, 0);
  for (size_t first = 0; first < between.size(); first += kLanes) {
    const char* row[kLanes];
    const double* more_squares[kLanes];
    const double* more_z2[kLanes];
    int64_t* right[kLanes];
    double squares[kLanes], z2[kLanes];
    for (size_t lane = 0; lane < kLanes; ++lane) {
      if (first + lane >= between.size()) {
        row[lane] = no_answer.data();
        more_squares[lane] = right_more_squares.data();
        more_z2[lane] = right_more_z2.data();
        right[lane] = spare_right.data();
        squares[lane] = z2[lane] = 0;
        continue;
      }
      const size_t s = between[first + lane];
      const auto score = static_cast<size_t>(scores[s]);
      std::string_view answers = run.Scored(run.Students[s]);
      if (!every_item) {
        for (size_t e = 0; e < m; ++e) compact[lane][e] = answers[kept[e]];
        answers = compact[lane];
      }
      row[lane] = answers.data();
      more_squares[lane] = right_more_squares.data() + score * m;
      more_z2[lane] = right_more_z2.data() + score * m;
      right[lane] = right_at_score.data() + score * m;
      squares[lane] = score_wrong_squares[score];
      z2[lane] = score_wrong_z2[score];
    }
    for (size_t e = 0; e < m; ++e) {
      for (size_t lane = 0; lane < kLanes; ++lane) {
        const bool x = row[lane][e] == '1';
        right[lane][e] += x;
        squares[lane] += OnlyIf(x, more_squares[lane][e]);
        z2[lane] += OnlyIf(x, more_z2[lane][e]);
      }
    }
    // Infit: the squared residuals over the variances, summed; outfit: the
    // mean squared standardised residual.
    for (size_t lane = 0; lane < kLanes && first + lane < between.size(); ++lane) {
      const size_t s = between[first + lane];
      const auto score = static_cast<size_t>(scores[s]);
      RaschStudentFigures& student = rasch.Students[s];
      student.Infit = squares[lane] / score_variance[score];
      student.Outfit = z2[lane] / item_count;
      student.InfitZstd =
          StandardizedFit(student.Infit, score_infit_spread[score] /
                                             (score_variance[score] * score_variance[score]));
      student.OutfitZstd =
          StandardizedFit(student.Outfit, score_outfit_spread[score] / (item_count * item_count));
      ClassifyFit(student);
    }
  }
  // An item's sums gather by score: every examinee of a score has the same
  // chances, so only how many answered right matters.
  std::vector<double> item_squares(m, 0), item_variance(m, 0), item_z2(m, 0);
  std::vector<double> item_outfit_spread(m, 0), item_infit_spread(m, 0);
  for (size_t score = 1; score < m; ++score) {
    const auto count = static_cast<double>(with_score[score]);
    if (count == 0) continue;
    const size_t first = score * m;
    for (size_t e = 0; e < m; ++e) {
      const auto right = static_cast<double>(right_at_score[first + e]);
      item_variance[e] += count * variance[first + e];
      item_squares[e] += count * wrong_squares[first + e] + right * right_more_squares[first + e];
      item_z2[e] += count * wrong_z2[first + e] + right * right_more_z2[first + e];
      item_outfit_spread[e] += count * outfit_spread[first + e];
      item_infit_spread[e] += count * infit_spread[first + e];
    }
  }
  const auto examinees = static_cast<double>(informative);
  for (size_t e = 0; e < m; ++e) {
    RaschItemFigures& item = rasch.Items[kept[e]];
    item.Infit = item_squares[e] / item_variance[e];
    item.Outfit = item_z2[e] / examinees;
    item.InfitZstd =
        StandardizedFit(item.Infit, item_infit_spread[e] / (item_variance[e] * item_variance[e]));
    item.OutfitZstd = StandardizedFit(item.Outfit, item_outfit_spread[e] / (examinees * examinees));
    ClassifyFit(item);
  }
  rasch.EstimatedItems = static_cast<int32_t>(m);
  rasch.FewExaminees = informative < kRaschMinExaminees;
  rasch.FewItems = rasch.EstimatedItems < kRaschMinItems;
  // Separation reliability: the share of the measures' variance that is not
  // measurement error. Examinees of one score share one measure: when all of
  // them do, the measures do not spread and the share does not exist (the
  // sums would leave only their rounding). An error larger than the spread
  // makes the formula negative: no share of it is true variance, 0.
  const auto one_score = [&] {
    for (const size_t s : between) {
      if (scores[s] != scores[between.front()]) return false;
    }
    return true;
  };
  if (one_score()) {
    rasch.PersonReliabilityNote = ReliabilityNote::kNoSpread;
  } else {
    const auto count = static_cast<double>(informative);
    const double spread = (measure_squares - measure_sum * measure_sum / count) / (count - 1);
    rasch.PersonReliability = (spread - error_squares / count) / spread;
    if (rasch.PersonReliability < 0) {
      rasch.PersonReliability = 0;
      rasch.PersonReliabilityNote = ReliabilityNote::kErrorAboveSpread;
    }
  }
}

std::vector<WrightRow> WrightMapRows(const RunContext& run, double width) {
  const RaschFigures& rasch = run.Rasch;
  std::vector<WrightRow> rows;
  if (!rasch.Estimated()) return rows;
  double low = 0, high = 0;
  auto extend = [&](double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  };
  for (const RaschStudentFigures& s : rasch.Students) extend(s.Measure);
  for (const RaschItemFigures& i : rasch.Items) {
    if (!i.Extreme) extend(i.Difficulty);
  }
  const auto first = static_cast<long>(std::floor(low / width));
  const auto last = static_cast<long>(std::floor(high / width));
  auto row_of = [&](double v) {
    return static_cast<size_t>(last - static_cast<long>(std::floor(v / width)));
  };
  rows.resize(static_cast<size_t>(last - first + 1));
  for (size_t r = 0; r < rows.size(); ++r)
    rows[r].Low = static_cast<double>(last - static_cast<long>(r)) * width;
  for (const RaschStudentFigures& s : rasch.Students) ++rows[row_of(s.Measure)].Students;
  for (size_t j = 0; j < rasch.Items.size(); ++j) {
    if (!rasch.Items[j].Extreme)
      rows[row_of(rasch.Items[j].Difficulty)].Items.push_back(run.Items[j].ItemNo);
  }
  return rows;
}

}  // namespace vodeza
