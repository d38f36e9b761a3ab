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
// in `all`, and in `expected` to those whose number right reaches past the
// row's S-P position. The buffers never overlap: saying so lets the loop work
// on several columns at once.
void AddRowScore(const char* __restrict scored, int32_t score, int32_t position,
                 const int32_t* __restrict right, size_t k, int32_t* __restrict expected,
                 int32_t* __restrict all) {
  for (size_t j = 0; j < k; ++j) {
    const int32_t v = Masked(scored[j] == '1', score);
    expected[j] += Masked(position < right[j], v);
    all[j] += v;
  }
}

// W and R of a row of total s: the counts n(j) of the columns among the
// first s in S-P order that the row misses, and of those after them that it
// answers right. The columns stand in item-number order, each with its S-P
// position, so the row is read where it lies.
void RowSums(const char* __restrict scored, const int32_t* __restrict rank,
             const int32_t* __restrict right, size_t k, int32_t s, int32_t& w, int32_t& r) {
  int32_t missed = 0, beyond = 0;
  for (size_t j = 0; j < k; ++j) {
    const bool in_front = rank[j] < s;
    missed += Masked(in_front && scored[j] == '0', right[j]);
    beyond += Masked(!in_front && scored[j] == '1', right[j]);
  }
  w = missed;
  r = beyond;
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
  const size_t k = run.Items.size();
  // The mean number right per item, also the mean of the column counts.
  const float mean_right = Single(Divide(run.Totals.SumScore, run.K()));
  // n(j) and the S-P position of every item, and the running sums of n(j)
  // in S-P item order: T of a score s is the sum of the first s. Every sum
  // of n(j) stays below N x K, well inside 32 bits.
  std::vector<int32_t> right(k), rank(k);
  for (size_t j = 0; j < k; ++j) {
    right[j] = run.Items[j].NumRight;
    rank[j] = run.Items[j].SpRank - 1;
  }
  std::vector<long long> first(k + 1, 0);
  for (size_t j = 0; j < k; ++j) first[j + 1] = first[j] + run.Items[run.SpItems[j]].NumRight;
  for (const int32_t record : run.SpStudents) {
    TStudent& student = run.Students[record];
    int32_t w = 0, r = 0;
    RowSums(run.Scored(student).data(), rank.data(), right.data(), k, student.Score, w, r);
    student.Caution =
        CautionIndex(w, r, first[static_cast<size_t>(student.Score)], student.Score, mean_right);
    student.Mark = StudentCautionMark(student.Caution);
    student.Class = StudentCautionClass(student.Caution, Single(Divide(student.Score, run.K())));
  }
}

void ComputeProblemCaution(RunContext& run) {
  const size_t k = run.Items.size();
  const size_t n = run.SpStudents.size();
  // s(i) in S-P student order and its running sums: T of a column with n
  // right is the sum of the first n scores. Per column, the scores of its
  // right answers in all rows and in the first n rows give W and R; rows are
  // read once each, in S-P order, where they lie.
  std::vector<long long> first(n + 1, 0);
  for (size_t i = 0; i < n; ++i) first[i + 1] = first[i] + run.Students[run.SpStudents[i]].Score;
  std::vector<int32_t> right(k);
  for (size_t j = 0; j < k; ++j) right[j] = run.Items[j].NumRight;
  // Column sums of scores stay below N x K, inside 32 bits.
  std::vector<int32_t> right_all(k, 0), right_expected(k, 0);
  for (size_t i = 0; i < n; ++i) {
    const TStudent& student = run.Students[run.SpStudents[i]];
    AddRowScore(run.Scored(student).data(), student.Score, static_cast<int32_t>(i), right.data(), k,
                right_expected.data(), right_all.data());
  }
  for (const int32_t j : run.SpItems) {
    TItem& item = run.Items[j];
    const long long t = first[static_cast<size_t>(item.NumRight)];
    const long long w = t - right_expected[j];
    const long long r = right_all[j] - right_expected[j];
    item.Caution = CautionIndex(w, r, t, item.NumRight, run.Totals.MeanScore);
    item.Mark = ProblemCautionMark(item.Caution);
    item.Class = ProblemCautionClass(item.Caution, Single(Divide(item.NumRight, run.N())));
  }
}

}  // namespace vodeza
