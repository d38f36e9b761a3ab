#include "sp/caution.h"

#include <vector>

#include "base/numeric.h"

namespace vodeza {
namespace {

// (W - R) / (T - count x mean) with the two zero rules, stored single.
float CautionIndex(long long w, long long r, long long t, long long count, float mean) {
  if (w - r == 0) return 0;
  const Extended denominator = static_cast<Extended>(t) - static_cast<Extended>(count) * mean;
  if (denominator == 0) return 0;
  return Single(Divide(static_cast<Extended>(w - r), denominator));
}

// `value` when `keep`, else 0, without a branch or a multiplication.
inline int32_t Masked(bool keep, int32_t value) { return -static_cast<int32_t>(keep) & value; }

// Adds a row's score to the columns it answers right: to every such column
// in `all`, and in `expected` to those of the first `expected_columns`. The
// buffers never overlap: saying so lets the loops work on several columns at
// once.
void AddRowScore(const char* __restrict scored, int32_t score, size_t expected_columns, size_t k,
                 int32_t* __restrict expected, int32_t* __restrict all) {
  for (size_t j = 0; j < expected_columns; ++j) {
    const int32_t v = Masked(scored[j] == '1', score);
    expected[j] += v;
    all[j] += v;
  }
  for (size_t j = expected_columns; j < k; ++j) all[j] += Masked(scored[j] == '1', score);
}

// The class of a proportion's letter, primed from 0.5 on.
CautionClass Primed(CautionClass letter, float caution) {
  return static_cast<CautionClass>(static_cast<int>(letter) + (caution >= 0.5f ? 1 : 0));
}

}  // namespace

CautionMark StudentCautionMark(float caution) {
  if (caution >= 0.75f) return CautionMark::kTwo;
  if (caution >= 0.5f) return CautionMark::kOne;
  return CautionMark::kNone;
}

CautionClass StudentCautionClass(float caution, float proportion) {
  const CautionClass letter = proportion >= 0.75f  ? CautionClass::kA
                              : proportion >= 0.5f ? CautionClass::kB
                                                   : CautionClass::kC;
  return Primed(letter, caution);
}

CautionMark ProblemCautionMark(float caution) {
  if (caution > 0.75f) return CautionMark::kTwo;
  if (caution >= 0.5f) return CautionMark::kOne;
  return CautionMark::kNone;
}

CautionClass ProblemCautionClass(float caution, float proportion) {
  return Primed(proportion >= 0.5f ? CautionClass::kA : CautionClass::kB, caution);
}

void ComputeStudentCaution(RunContext& run) {
  const size_t k = run.SpItems.size();
  // The mean number right per item, also the mean of the column counts.
  const float mean_right = Single(Divide(run.Totals.SumScore, run.K()));
  // n(j) in S-P item order and its running sums: T of a score s is the sum
  // of the first s. Every sum of n(j) stays below N x K, well inside 32 bits.
  std::vector<int32_t> right(k);
  std::vector<long long> first(k + 1, 0);
  for (size_t j = 0; j < k; ++j) {
    right[j] = run.Items[run.SpItems[j]].NumRight;
    first[j + 1] = first[j] + right[j];
  }
  for (size_t position = 0; position < run.SpStudents.size(); ++position) {
    TStudent& student = run.Students[run.SpStudents[position]];
    const auto s = static_cast<size_t>(student.Score);
    const char* scored = run.SpRow(position).data();
    // Branch-free sums: the answers are too irregular to predict.
    int32_t w = 0, r = 0;
    for (size_t j = 0; j < s; ++j) w += Masked(scored[j] == '0', right[j]);
    for (size_t j = s; j < k; ++j) r += Masked(scored[j] == '1', right[j]);
    student.Caution = CautionIndex(w, r, first[s], student.Score, mean_right);
    student.Mark = StudentCautionMark(student.Caution);
    student.Class = StudentCautionClass(student.Caution, Single(Divide(student.Score, run.K())));
  }
}

void ComputeProblemCaution(RunContext& run) {
  const size_t k = run.SpItems.size();
  const size_t n = run.SpStudents.size();
  // s(i) in S-P student order and its running sums: T of a column with n
  // right is the sum of the first n scores. Per column, the scores of its
  // right answers in all rows and in the first n rows give W and R; rows are
  // read once each.
  std::vector<long long> first(n + 1, 0);
  for (size_t i = 0; i < n; ++i) first[i + 1] = first[i] + run.Students[run.SpStudents[i]].Score;
  std::vector<size_t> right_count(k);
  for (size_t j = 0; j < k; ++j) {
    right_count[j] = static_cast<size_t>(run.Items[run.SpItems[j]].NumRight);
  }
  // Column sums of scores stay below N x K, inside 32 bits. With the items
  // in S-P order the columns whose n exceeds a row number form a prefix,
  // so the expected part of every column is summed over that prefix.
  std::vector<int32_t> right_all(k, 0), right_expected(k, 0);
  size_t expected_columns = k;
  for (size_t i = 0; i < n; ++i) {
    while (expected_columns > 0 && right_count[expected_columns - 1] <= i) --expected_columns;
    AddRowScore(run.SpRow(i).data(), run.Students[run.SpStudents[i]].Score, expected_columns, k,
                right_expected.data(), right_all.data());
  }
  for (size_t j = 0; j < k; ++j) {
    TItem& item = run.Items[run.SpItems[j]];
    const long long t = first[right_count[j]];
    const long long w = t - right_expected[j];
    const long long r = right_all[j] - right_expected[j];
    item.Caution = CautionIndex(w, r, t, item.NumRight, run.Totals.MeanScore);
    item.Mark = ProblemCautionMark(item.Caution);
    item.Class = ProblemCautionClass(item.Caution, Single(Divide(item.NumRight, run.N())));
  }
}

}  // namespace vodeza
