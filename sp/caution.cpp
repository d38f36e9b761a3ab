#include "sp/caution.h"

#include "base/format.h"
#include "base/numeric.h"
#include "base/text.h"
#include "ctt/reliability.h"

namespace vodeza {
namespace {

const std::string kEquals17(17, '=');
const std::string kHyphens56(56, '-');
const std::string kHyphens61(61, '-');
const std::string kHyphens66(66, '-');

// (W - R) / (T - count x mean) with the two zero rules, stored single.
float CautionIndex(long long w, long long r, long long t, long long count, float mean) {
  if (w - r == 0) return 0;
  const Extended denominator = static_cast<Extended>(t) - static_cast<Extended>(count) * mean;
  if (denominator == 0) return 0;
  return Single(Divide(static_cast<Extended>(w - r), denominator));
}

// `value` when `keep`, else 0, without a branch or a multiplication.
inline int32_t Masked(bool keep, int32_t value) { return -static_cast<int32_t>(keep) & value; }

}  // namespace

std::string StudentCautionMark(float caution) {
  if (caution >= 0.75f) return "**";
  if (caution >= 0.5f) return "* ";
  return "  ";
}

std::string StudentCautionClass(float caution, float proportion) {
  const char letter = proportion >= 0.75f ? 'A' : proportion >= 0.5f ? 'B' : 'C';
  return {letter, caution >= 0.5f ? '\'' : ' '};
}

std::string ProblemCautionMark(float caution) {
  if (caution > 0.75f) return "**";
  if (caution >= 0.5f) return "* ";
  return "  ";
}

std::string ProblemCautionClass(float caution, float proportion) {
  return {proportion >= 0.5f ? 'A' : 'B', caution >= 0.5f ? '\'' : ' '};
}

void WriteSpTitle(const RunContext& run) {
  run.Append(kEquals17);
  run.Append(Big5("學生 - 問題表分析"));
  run.Append(kEquals17);
  run.Append(Big5("學生注意係數表"));
  run.Append(kHyphens56);
}

void ComputeStudentCaution(RunContext& run) {
  const size_t k = run.Items.size();
  // The mean number right per item, also the mean of the column counts.
  const float mean_right = Single(Divide(run.Totals.SumScore, run.K()));
  // n(j) and its running sums: T of a score s is the sum of the first s.
  // Every sum of n(j) stays below N x K, well inside 32 bits.
  std::vector<int32_t> right(k);
  std::vector<long long> first(k + 1, 0);
  for (size_t j = 0; j < k; ++j) {
    right[j] = run.Items[j].NumRight;
    first[j + 1] = first[j] + right[j];
  }
  for (TStudent& student : run.Students) {
    const auto s = static_cast<size_t>(student.Score);
    const char* scored = student.Scored.data();
    // Branch-free sums: the answers are too irregular to predict.
    int32_t w = 0, r = 0;
    for (size_t j = 0; j < s; ++j) w += Masked(scored[j] == '0', right[j]);
    for (size_t j = s; j < k; ++j) r += Masked(scored[j] == '1', right[j]);
    student.Caution = CautionIndex(w, r, first[s], student.Score, mean_right);
    student.CautionMark = StudentCautionMark(student.Caution);
    student.CautionClass =
        StudentCautionClass(student.Caution, Single(Divide(student.Score, run.K())));
  }
}

void WriteStudentCautionTable(const RunContext& run) {
  run.Append(Big5("編號") + PadLeft(" ", run.IdLength - 4) +
             Big5("   得分    答對率  注意指標 判定類別"));
  run.Append(kHyphens56);
  // The percent right takes one of K + 1 values: each is formatted once.
  std::vector<std::string> percent(static_cast<size_t>(run.K()) + 1);
  for (int s = 0; s <= run.K(); ++s) {
    percent[s] = PadLeft(Format00(Divide(s, run.K()) * 100), 10);
  }
  for (const TStudent& student : run.Students) {
    run.Append(student.Id + " " + PadLeft(student.Score, 6) + percent[student.Score] +
               PadLeft(Format00(student.Caution), 10) + student.CautionMark +
               PadLeft(student.CautionClass, 6));
  }
  run.Append(kHyphens56);
}

void ComputeProblemCaution(RunContext& run) {
  const size_t k = run.Items.size();
  const size_t n = run.Students.size();
  // s(i) and its running sums: T of a column with n right is the sum of the
  // first n scores. Per column, the scores of its right answers in all rows
  // and in the first n rows give W and R; rows are read once each.
  std::vector<long long> first(n + 1, 0);
  for (size_t i = 0; i < n; ++i) first[i + 1] = first[i] + run.Students[i].Score;
  std::vector<size_t> right_count(k);
  for (size_t j = 0; j < k; ++j) right_count[j] = static_cast<size_t>(run.Items[j].NumRight);
  // Column sums of scores stay below N x K, inside 32 bits. With the items
  // in S-P order the columns whose n exceeds a row number form a prefix,
  // so the expected part of every column is summed over that prefix.
  std::vector<int32_t> right_all(k, 0), right_expected(k, 0);
  size_t expected_columns = k;
  for (size_t i = 0; i < n; ++i) {
    while (expected_columns > 0 && right_count[expected_columns - 1] <= i) --expected_columns;
    const int32_t score = run.Students[i].Score;
    const char* scored = run.Students[i].Scored.data();
    int32_t* expected = right_expected.data();
    int32_t* all = right_all.data();
    for (size_t j = 0; j < expected_columns; ++j) expected[j] += Masked(scored[j] == '1', score);
    for (size_t j = 0; j < k; ++j) all[j] += Masked(scored[j] == '1', score);
  }
  for (size_t j = 0; j < k; ++j) {
    TItem& item = run.Items[j];
    const long long t = first[right_count[j]];
    const long long w = t - right_expected[j];
    const long long r = right_all[j] - right_expected[j];
    item.Caution = CautionIndex(w, r, t, item.NumRight, run.Totals.MeanScore);
    item.CautionMark = ProblemCautionMark(item.Caution);
    item.CautionClass = ProblemCautionClass(item.Caution, Single(Divide(item.NumRight, run.N())));
  }
}

void WriteProblemCautionTable(const RunContext& run) {
  const bool with_criterion = run.HasCriterion();
  const std::string& rule = with_criterion ? kHyphens66 : kHyphens61;
  run.Append(Big5("問題注意係數表"));
  run.Append(rule);
  run.Append(Big5(with_criterion
                      ? "題號  答對人數    答對率  刪題後信度  注意指標   判定類別 效標相關"
                      : "題號  答對人數    答對率  刪題後信度  注意指標   判定類別"));
  run.Append(rule);
  for (const TItem& item : run.Items) {
    const Extended percent = Divide(item.NumRight, run.N()) * 100;
    std::string row = PadLeft(item.ItemNo, 4, "0") + PadLeft(item.NumRight, 10) +
                      PadLeft(Format00(percent), 10) +
                      PadLeft(Format0000(ReliabilityIfDeleted(run, item)), 12) +
                      PadLeft(Format00(item.Caution), 10) + item.CautionMark + " " +
                      PadLeft(item.CautionClass, 6);
    if (with_criterion) row += PadLeft(Format0000(item.CriterionR), 11);
    run.Append(std::move(row));
  }
  run.Append(rule);
}

}  // namespace vodeza
