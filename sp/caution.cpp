#include "sp/caution.h"

#include "analysis/format.h"
#include "analysis/numeric.h"
#include "analysis/text.h"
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
  const int k = run.K();
  // The mean number right per item, also the mean of the column counts.
  const float mean_right = Single(Divide(run.Totals.SumScore, k));
  std::vector<long long> column_right(static_cast<size_t>(k));
  for (int j = 0; j < k; ++j) column_right[j] = run.Items[j].NumRight;

  for (TStudent& student : run.Students) {
    const int s = student.Score;
    long long t = 0, w = 0, r = 0;
    for (int j = 0; j < k; ++j) {
      const bool right = student.Scored[j] == '1';
      if (j < s) {
        t += column_right[j];
        if (!right) w += column_right[j];
      } else if (right) {
        r += column_right[j];
      }
    }
    student.Caution = CautionIndex(w, r, t, s, mean_right);
    student.CautionMark = StudentCautionMark(student.Caution);
    student.CautionClass = StudentCautionClass(student.Caution, Single(Divide(s, k)));
  }
}

void WriteStudentCautionTable(const RunContext& run) {
  run.Append(Big5("編號") + PadLeft(" ", run.IdLength - 4) +
             Big5("   得分    答對率  注意指標 判定類別"));
  run.Append(kHyphens56);
  for (const TStudent& student : run.Students) {
    const Extended percent = Divide(student.Score, run.K()) * 100;
    run.Append(student.Id + " " + PadLeft(student.Score, 6) + PadLeft(Format00(percent), 10) +
               PadLeft(Format00(student.Caution), 10) + student.CautionMark +
               PadLeft(student.CautionClass, 6));
  }
  run.Append(kHyphens56);
}

void ComputeProblemCaution(RunContext& run) {
  const int n = run.N();
  const float mean_score = run.Totals.MeanScore;
  std::vector<long long> row_score(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) row_score[i] = run.Students[i].Score;

  for (size_t j = 0; j < run.Items.size(); ++j) {
    TItem& item = run.Items[j];
    const int right_count = item.NumRight;
    long long t = 0, w = 0, r = 0;
    for (int i = 0; i < n; ++i) {
      const bool right = run.Students[i].Scored[j] == '1';
      if (i < right_count) {
        t += row_score[i];
        if (!right) w += row_score[i];
      } else if (right) {
        r += row_score[i];
      }
    }
    item.Caution = CautionIndex(w, r, t, right_count, mean_score);
    item.CautionMark = ProblemCautionMark(item.Caution);
    item.CautionClass = ProblemCautionClass(item.Caution, Single(Divide(right_count, n)));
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
