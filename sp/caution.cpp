#include "sp/caution.h"

#include <vector>

#include "base/numeric.h"
#include "sp/modified_caution.h"

namespace vodeza {
namespace {

// W - R over (T - count x mean) with the two zero rules, stored single.
float CautionIndex(long long w_minus_r, long long t, long long count, float mean) {
  if (w_minus_r == 0) return 0;
  const Extended denominator = static_cast<Extended>(t) - static_cast<Extended>(count) * mean;
  if (denominator == 0) return 0;
  return Single(Divide(static_cast<Extended>(w_minus_r), denominator));
}

// `value` when `keep`, else 0, without a branch or a multiplication.
inline int32_t Masked(bool keep, int32_t value) { return -static_cast<int32_t>(keep) & value; }

// Reads one row of the scored answers: returns the sum of n(j) over the
// columns it answers right, and adds its score to those columns' sums. The
// buffers never overlap: saying so lets the loop work on several columns at
// once.
int32_t ReadRow(const char* __restrict scored, int32_t score, const int32_t* __restrict right,
                size_t k, int32_t* __restrict right_scores) {
  int32_t sum = 0;
  for (size_t j = 0; j < k; ++j) {
    const bool u = scored[j] == '1';
    sum += Masked(u, right[j]);
    right_scores[j] += Masked(u, score);
  }
  return sum;
}

// The running sums of values sorted from the largest: first[t] is the sum of
// the t largest. `values` must already stand in that order.
template <typename Value>
std::vector<long long> RunningSums(const std::vector<Value>& values) {
  std::vector<long long> first(values.size() + 1, 0);
  for (size_t t = 0; t < values.size(); ++t) first[t + 1] = first[t] + values[t];
  return first;
}

// The scores in S-P student order (from the largest) and their running sums.
std::vector<long long> ScoreSums(const RunContext& run) {
  std::vector<int32_t> scores;
  scores.reserve(run.SpStudents.size());
  for (const int32_t record : run.SpStudents) scores.push_back(run.Students[record].Score);
  return RunningSums(scores);
}

// The class of a proportion's letter, primed from 0.5 on.
CautionClass Primed(CautionClass letter, float caution) {
  return static_cast<CautionClass>(static_cast<int>(letter) + (caution >= kPrimedCaution ? 1 : 0));
}

}  // namespace

CautionMark StudentCautionMark(float caution) {
  if (caution >= kTwoStarCaution) return CautionMark::kTwo;
  if (caution >= kOneStarCaution) return CautionMark::kOne;
  return CautionMark::kNone;
}

CautionClass StudentCautionClass(float caution, float proportion) {
  const CautionClass letter = proportion >= kStudentClassA   ? CautionClass::kA
                              : proportion >= kStudentClassB ? CautionClass::kB
                                                             : CautionClass::kC;
  return Primed(letter, caution);
}

CautionMark ItemCautionMark(float caution) {
  if (caution > kTwoStarCaution) return CautionMark::kTwo;
  if (caution >= kOneStarCaution) return CautionMark::kOne;
  return CautionMark::kNone;
}

CautionClass ItemCautionClass(float caution, float proportion) {
  return Primed(proportion >= kItemClassA ? CautionClass::kA : CautionClass::kB, caution);
}

void ComputeStudentCaution(RunContext& run) {
  const size_t k = run.Items.size();
  // The mean number right per item, also the mean of the column counts.
  const float mean_right = Single(Divide(run.Totals.SumScore, run.K()));
  // n(j) by item number, and its running sums in S-P item order: T of a
  // score s is the sum of the first s. A row of score s has W - R = T(s) less
  // the n(j) of the columns it answers right. Every sum of n(j) or of scores
  // stays below N x K, well inside 32 bits.
  std::vector<int32_t> right(k), sp_right;
  for (size_t j = 0; j < k; ++j) right[j] = run.Items[j].NumRight;
  for (const int32_t j : run.SpItems) sp_right.push_back(run.Items[j].NumRight);
  const std::vector<long long> first = RunningSums(sp_right);
  std::vector<int32_t> right_scores(k, 0);
  // Rows in input order, as they lie in memory: no index depends on another.
  for (Student& student : run.Students) {
    const auto s = static_cast<size_t>(student.Score);
    const long long w_minus_r = first[s] - ReadRow(run.Scored(student).data(), student.Score,
                                                   right.data(), k, right_scores.data());
    student.Caution = CautionIndex(w_minus_r, first[s], student.Score, mean_right);
    student.Mark = StudentCautionMark(student.Caution);
    student.Class = StudentCautionClass(student.Caution, Single(Divide(student.Score, run.K())));
    student.ModifiedCaution = ModifiedCautionIndex(w_minus_r, first, s);
  }
  // A column with n right has W - R = the first n scores in S-P order less
  // the scores of its right answers.
  const std::vector<long long> first_scores = ScoreSums(run);
  for (size_t j = 0; j < k; ++j) {
    Item& item = run.Items[j];
    item.RightScoreSum = right_scores[j];
    const auto n = static_cast<size_t>(item.NumRight);
    item.ModifiedCaution =
        ModifiedCautionIndex(first_scores[n] - item.RightScoreSum, first_scores, n);
  }
}

void ComputeItemCaution(RunContext& run) {
  const std::vector<long long> first = ScoreSums(run);
  for (const int32_t j : run.SpItems) {
    Item& item = run.Items[j];
    const long long t = first[static_cast<size_t>(item.NumRight)];
    item.Caution = CautionIndex(t - item.RightScoreSum, t, item.NumRight, run.Totals.MeanScore);
    item.Mark = ItemCautionMark(item.Caution);
    item.Class = ItemCautionClass(item.Caution, Single(Divide(item.NumRight, run.N())));
  }
}

}  // namespace vodeza
