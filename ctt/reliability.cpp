#include "ctt/reliability.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vodeza {
namespace {

// Adds one student's rest score (the score less the item's 0/1) and its
// square to every item's sums. With u in {0, 1}, (S - u)^2 = S^2 - u(2S - 1).
// The buffers never overlap: saying so lets the loop work on several items
// at once.
void AddRestScores(const char* __restrict scored, int32_t score, float* __restrict squares,
                   int32_t* __restrict sums, size_t k) {
  const int32_t square = score * score;
  const int32_t step = 2 * score - 1;
  for (size_t i = 0; i < k; ++i) {
    const int32_t u = scored[i] - '0';
    squares[i] += static_cast<float>(square - (-u & step));
    sums[i] += score - u;
  }
}

}  // namespace

void ComputeReliabilityIfDeleted(RunContext& run) {
  const size_t k = run.Items.size();
  for (Item& item : run.Items) {
    item.OtherPq = Single(static_cast<Extended>(run.Totals.SumPq) - item.Pq);
  }
  // Each item's sums run over the students in order; the students are the
  // outer loop so that every Scored string is read once, front to back.
  // Every addition adds a whole number to a single value; one operation on
  // single operands rounds the same in single arithmetic as through extended
  // (64 >= 2 x 24 + 2 bits), so the sums are those of the extended evaluation.
  // The sums of the rest scores never pass N x K, whole numbers that single
  // precision holds exactly: every single addition of them is exact, and a
  // whole-number sum converted once is the same value.
  static_assert(static_cast<long long>(kMaxExaminees) * kMaxItems < (1LL << 24));
  std::vector<float> ss(k, 0);
  std::vector<int32_t> s(k, 0);
  for (const Student& student : run.Students) {
    AddRestScores(run.Scored(student).data(), student.Score, ss.data(), s.data(), k);
  }
  for (size_t i = 0; i < k; ++i) {
    Item& item = run.Items[i];
    const auto sum = static_cast<float>(s[i]);
    item.RestVar = Single(Divide(ss[i] - Divide(Power(sum, 2), run.N()), run.N()));
    item.ReliabilityIfDeleted = Checked<Extended>::Of([&] {
      try {
        return ReliabilityIfDeleted(run, item);
      } catch (const RunError& e) {
        e.RaiseAt({.Item = item.ItemNo},
                  "第 " + std::to_string(item.ItemNo) + " 題的刪題後信度無法計算");
      }
    });
  }
}

void ComputeItemCriterion(RunContext& run) {
  const RunTotals& totals = run.Totals;
  const Extended n = run.N();
  const size_t k = run.Items.size();
  // T of every item: the criterion summed over the students who answered it
  // right, in student order (u x Criterion + T adds nothing when u is 0, and
  // one single addition otherwise; see above).
  std::vector<float> t(k, 0);
  for (const Student& student : run.Students) {
    const char* scored = run.Scored(student).data();
    const float criterion = student.Criterion;
    // Adding +0 leaves a sum unchanged, so the select keeps the loop free of
    // branches without changing a bit of T.
    for (size_t i = 0; i < k; ++i) t[i] += scored[i] == '1' ? criterion : 0.0f;
  }
  const double b = Sqrt(totals.SumCriterionSq - Divide(Power(totals.SumCriterion, 2), n));
  for (size_t i = 0; i < k; ++i) {
    Item& item = run.Items[i];
    if (!std::isfinite(t[i])) {
      throw RunError::Arithmetic("overflow", {.Item = item.ItemNo},
                                 "第 " + std::to_string(item.ItemNo) + " 題的效標相關計算時溢位");
    }
    const Extended r = item.NumRight;
    const double a = Sqrt(r - Divide(Power(r, 2), n));
    const Extended numerator = t[i] - Divide(r * totals.SumCriterion, n);
    item.CriterionR = Single(Divide(numerator, static_cast<Extended>(b) * a));
  }
}

Extended ReliabilityIfDeleted(const RunContext& run, const Item& item) {
  const Extended k = run.K();
  const Extended factor = Divide(k - 1, k - 2);
  return factor * (1 - Divide(item.OtherPq, item.RestVar));
}

Extended InternalConsistency(const RunContext& run) {
  const Extended n = run.N();
  float t = 0;
  for (const Item& item : run.Items) {
    const Extended p = Divide(item.NumRight, n);
    t = Single(p * (1 - p) + t);
  }
  float v = 0;
  for (const int32_t i : run.SpStudents) {
    const Student& student = run.Students[i];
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
