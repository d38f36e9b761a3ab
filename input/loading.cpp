#include "input/loading.h"

#include <cmath>
#include <vector>

#include "base/files.h"
#include "base/numeric.h"

namespace vodeza {
namespace {

// Scores up to this size have squares that single precision holds exactly.
constexpr int32_t kExactSquareScore = 4096;

// a + b of two single values, stored single; an overflow raises the run's
// error as a store into single precision does.
float SingleSum(float a, float b) {
  const float sum = a + b;
  if (std::isinf(sum) && std::isfinite(a) && std::isfinite(b))
    RaiseArithmeticError("overflow", kOverflowText);
  return sum;
}

// '1' where the response equals the key character, else '0'; returns the
// number of '1'. The three buffers never overlap: saying so lets the loop
// work on many characters at once.
int ScoreLine(const char* __restrict key, const char* __restrict responses, char* __restrict scored,
              size_t count) {
  int right = 0;
  for (size_t p = 0; p < count; ++p) {
    const bool match = responses[p] == key[p];
    scored[p] = static_cast<char>('0' + match);
    right += match;
  }
  return right;
}

}  // namespace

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

void AddExaminee(RunTotals& totals, const Student& student, bool with_criterion) {
  const auto x = static_cast<float>(student.Score);
  if (student.Score >= -kExactSquareScore && student.Score <= kExactSquareScore) {
    // The score and its square are single values exactly, so each sum is one
    // operation on two single operands: single arithmetic rounds it as the
    // extended evaluation stored single does (64 >= 2 x 24 + 2 bits), and it
    // is far cheaper where extended arithmetic is done in software.
    totals.SumScoreSq = SingleSum(x * x, totals.SumScoreSq);
    totals.SumScore = SingleSum(totals.SumScore, x);
  } else {
    totals.SumScoreSq = Single(static_cast<Extended>(x) * x + totals.SumScoreSq);
    totals.SumScore = Single(static_cast<Extended>(totals.SumScore) + x);
  }
  if (totals.MinScore > x) totals.MinScore = student.Score;
  if (totals.MaxScore < x) totals.MaxScore = student.Score;
  if (with_criterion) {
    const float c = student.Criterion;
    totals.SumCriterion = SingleSum(totals.SumCriterion, c);
    // A product of two single values needs up to 48 bits: these sums stay
    // extended.
    const Extended e = c;
    totals.SumCriterionSq = Single(e * e + totals.SumCriterionSq);
    totals.SumScoreCriterion =
        Single(static_cast<Extended>(student.Score) * e + totals.SumScoreCriterion);
  }
}

void LoadExaminees(RunContext& run) {
  const int k = run.ItemCount;
  const int n = run.ExamineeCount;
  if (k < 1) {
    throw RunError::Input("the number of items must be at least 1", {.Line = 1, .Column = 1},
                          "第 1 行的總題數至少要 1 題");
  }
  if (run.IdLength < 0) {
    throw RunError::Input("the ID length must not be negative", {.Line = 1, .Column = 9},
                          "第 1 行的身分代碼長度不可為負數");
  }
  if (n < 1)
    throw RunError::Input("the file has no examinee lines", {}, "分析資料檔沒有受試者資料");
  // With a key line shorter than K the scoring string would lend digits of
  // the count to the last items; such a key is refused before scoring.
  if (run.KeyLine().size() < static_cast<size_t>(k)) {
    throw RunError::Input("the key line is shorter than the number of items", {.Line = 2},
                          "第 2 行的答案比總題數短");
  }

  const std::string_view options_line = run.DataLines[2];
  run.Items.assign(static_cast<size_t>(k), Item{});
  for (int j = 0; j < k; ++j) {
    Item& item = run.Items[j];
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
  run.Students.reserve(static_cast<size_t>(n));
  PrefaultBlock(run.Students.data(), static_cast<size_t>(n) * sizeof(Student));
  run.Students.assign(static_cast<size_t>(n), Student{});
  // The scoring string of the whole key line past K holds only zeros, so
  // scoring the first K characters gives the same digits and count.
  run.ScoredRows.reserve(static_cast<size_t>(n) * static_cast<size_t>(k));
  PrefaultBlock(run.ScoredRows.data(), static_cast<size_t>(n) * static_cast<size_t>(k));
  run.ScoredRows.assign(static_cast<size_t>(n) * static_cast<size_t>(k), '0');
  // The percent right of every score 0..K, each divided once.
  std::vector<Extended> percent(static_cast<size_t>(k) + 1);
  for (int right = 0; right <= k; ++right) percent[right] = Divide(right, k) * 100;
  for (int i = 0; i < n; ++i) {
    const std::string_view line = run.DataLines[static_cast<size_t>(i) + 4];
    Student& student = run.Students[i];
    student.SeqNo = i + 1;
    student.Id = std::string(Columns(line, 1, run.IdLength));
    const std::string_view responses = run.Responses(student);
    char* scored = run.ScoredRows.data() + static_cast<size_t>(i) * static_cast<size_t>(k);
    const int right = ScoreLine(key.data(), responses.data(), scored, responses.size());
    student.Score = right;
    student.Percent = percent[static_cast<size_t>(right)];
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
