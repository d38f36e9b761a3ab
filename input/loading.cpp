#include "input/loading.h"

#include "base/numeric.h"

namespace vodeza {

std::string ScoreResponses(std::string_view key_line, std::string_view responses) {
  std::string scored(key_line.size(), '0');
  int right = 0;
  for (size_t p = 0; p < key_line.size(); ++p) {
    if (p < responses.size() && responses[p] == key_line[p]) {
      scored[p] = '1';
      ++right;
    }
  }
  return scored + std::to_string(right);
}

void AddExaminee(RunTotals& totals, const TStudent& student, bool with_criterion) {
  const auto x = static_cast<float>(student.Score);
  totals.SumScoreSq = Single(static_cast<Extended>(x) * x + totals.SumScoreSq);
  totals.SumScore = Single(static_cast<Extended>(totals.SumScore) + x);
  if (totals.MinScore > x) totals.MinScore = student.Score;
  if (totals.MaxScore < x) totals.MaxScore = student.Score;
  if (with_criterion) {
    const Extended c = student.Criterion;
    totals.SumCriterion = Single(static_cast<Extended>(totals.SumCriterion) + c);
    totals.SumCriterionSq = Single(c * c + totals.SumCriterionSq);
    totals.SumScoreCriterion =
        Single(static_cast<Extended>(student.Score) * c + totals.SumScoreCriterion);
  }
}

void LoadExaminees(RunContext& run) {
  const int k = run.ItemCount;
  const int n = run.ExamineeCount;
  if (k < 1) {
    throw InputError("the number of items must be at least 1", {.Line = 1, .Column = 1},
                     "第 1 行的總題數至少要 1 題");
  }
  if (run.IdLength < 0) {
    throw InputError("the ID length must not be negative", {.Line = 1, .Column = 9},
                     "第 1 行的身分代碼長度不可為負數");
  }
  if (n < 1) throw InputError("the file has no examinee lines", {}, "分析資料檔沒有受試者資料");
  // With a key line shorter than K the scoring string would lend digits of
  // the count to the last items; such a key is refused before scoring.
  if (run.KeyLine().size() < static_cast<size_t>(k)) {
    throw InputError("the key line is shorter than the number of items", {.Line = 2},
                     "第 2 行的答案比總題數短");
  }

  const std::string& options_line = run.DataLines[2];
  run.Items.assign(static_cast<size_t>(k), TItem{});
  for (int j = 0; j < k; ++j) {
    TItem& item = run.Items[j];
    item.Key = std::string(Columns(run.KeyLine(), j + 1, j + 1));
    try {
      item.Options = ReadIntegerField(Columns(options_line, j + 1, j + 1));
    } catch (const RunError& e) {
      e.RaiseAt({.Line = 3, .Column = j + 1, .Item = j + 1},
                "第 3 行第 " + std::to_string(j + 1) + " 題的選項數不是數字");
    }
    item.CriterionR = 0;
  }
  run.ScoreFreq.assign(static_cast<size_t>(k) + 1, 0);
  run.ScoreCum.assign(static_cast<size_t>(k) + 1, 0);

  run.Totals = RunTotals{};
  const bool with_criterion = run.HasCriterion();
  const std::string_view key(run.KeyLine().data(), static_cast<size_t>(k));
  run.Students.assign(static_cast<size_t>(n), TStudent{});
  for (int i = 0; i < n; ++i) {
    const std::string& line = run.DataLines[static_cast<size_t>(i) + 4];
    TStudent& student = run.Students[i];
    student.SeqNo = i + 1;
    student.Id = std::string(Columns(line, 1, run.IdLength));
    student.Responses = std::string(Columns(line, run.IdLength + 1, run.IdLength + k));
    // The scoring string of the whole key line past K holds only zeros, so
    // scoring the first K characters gives the same digits and count.
    student.Scored.assign(static_cast<size_t>(k), '0');
    const char* responses = student.Responses.data();
    char* scored = student.Scored.data();
    int right = 0;
    for (size_t p = 0; p < student.Responses.size(); ++p) {
      const bool match = responses[p] == key[p];
      scored[p] = static_cast<char>('0' + match);
      right += match;
    }
    student.Score = right;
    student.Percent = Divide(right, k) * 100;
    if (with_criterion) {
      const long column = static_cast<long>(run.IdLength) + k + 1;
      try {
        student.Criterion = Single(ReadDecimalField(ColumnsFrom(line, column)));
      } catch (const RunError& e) {
        e.RaiseAt({.Line = i + 5, .Column = static_cast<int>(column), .Examinee = i + 1},
                  "第 " + std::to_string(i + 5) + " 行的效標不是可用的數字");
      }
    }
    AddExaminee(run.Totals, student, with_criterion);
  }
}

}  // namespace vodeza
