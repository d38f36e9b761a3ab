// The records of an analysis run and the run context that holds them.
//
// `Student` is one examinee line, `Item` one item of the key. Both are plain
// values that never move: students stay in input order and items in
// item-number order, and the S-P orders are permutations beside them
// (`SpStudents`, `SpItems`). Every figure the report prints is computed into
// these records before a writer reads it; a figure whose computation raised
// the run's error holds that error (see `Checked`).
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/checked.h"
#include "base/numeric.h"
#include "input/data_file.h"

namespace vodeza {

inline constexpr int kMaxExaminees = 10000;
// A figure that does not exist.
inline constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();
inline constexpr int kMaxItems = 250;

// The mark beside a caution index: none, one star ("* ") or two ("**").
enum class CautionMark : uint8_t { kNone, kOne, kTwo };

// The class of a caution index: the letter of the proportion right (A, B, C;
// items only A and B), primed when the index is 0.5 or more.
enum class CautionClass : uint8_t { kA, kAPrime, kB, kBPrime, kC, kCPrime };

// The score group of the item analysis.
enum class Group : uint8_t { kLow, kMiddle, kHigh };

struct Student {
  int32_t SeqNo = 0;     // 1-based position among the examinee lines
  std::string Id;        // columns 1 to IdLength
  int32_t Score = 0;     // number right
  Extended Percent = 0;  // Score / K x 100
  float Caution = 0;     // student caution index
  CautionMark Mark = CautionMark::kNone;
  CautionClass Class = CautionClass::kA;
  double ModifiedCaution = 0;  // with the caution index; not in the report
  Group ScoreGroup = Group::kMiddle;
  float Criterion = 0;     // criterion value, when the file has one
  int32_t SpPosition = 0;  // 1-based position in S-P student order
  int32_t Rank = 0;        // 1 + the number of students with a higher score
  // Where the student's answers that depart from the S-P pattern lie in
  // `RunContext::UnexpectedItems` (see `RunContext::UnexpectedWrong`): the
  // first of them, and how many each of the two lists holds (as many right
  // answers lie after the first Score columns as wrong ones within them).
  int32_t UnexpectedFirst = 0;
  int32_t UnexpectedCount = 0;
};

// The option distribution of one item: how many of the whole group, of the
// high group and of the low group gave each answer, in five columns (options
// 1 to 4, then every other digit), the shares of each column, and the shares
// of the high and of the low group that chose the key.
struct ItemOptionCounts {
  std::array<int, 5> Whole{};
  std::array<int, 5> High{};
  std::array<int, 5> Low{};
  std::array<Extended, 5> WholeRate{};  // of N
  std::array<Extended, 5> HighRate{};   // of the group size
  std::array<Extended, 5> LowRate{};
  float HighP = 0;  // NaN when the groups are empty (fewer than 3 examinees)
  float LowP = 0;
  Extended Difficulty = 0;      // (HighP + LowP) / 2
  Extended Discrimination = 0;  // HighP - LowP
  // The columns that more of the high group chose than the key's column (a
  // distractor that draws the able students); none when the key has no
  // column of its own (0 and 6 to 9).
  std::array<bool, 5> AboveKeyInHighGroup{};
};

struct Item {
  int32_t ItemNo = 0;    // 1-based position in the key line
  std::string Key;       // the keyed answer, one character
  int32_t Options = 0;   // number of options
  int32_t NumRight = 0;  // examinees who answered it right
  Extended P = 0;        // NumRight / N
  Extended Percent = 0;  // P x 100
  int32_t SpRank = 0;    // position in S-P item order
  float Caution = 0;     // item caution index
  CautionMark Mark = CautionMark::kNone;
  CautionClass Class = CautionClass::kA;
  int32_t RightScoreSum = 0;   // the scores of the students who answered it right, summed
  double ModifiedCaution = 0;  // with the student caution indices; not in the report
  float Pq = 0;                // p(1 - p), p = NumRight / N
  float OtherPq = 0;           // sum of Pq over the other items
  float RestVar = 0;           // population variance of Score less this item's 0/1
  float CriterionR = 0;        // correlation of the item's 0/1 with the criterion
  Checked<Extended> ReliabilityIfDeleted;  // KR-20 of the other K - 1 items
  Checked<int> KeyDigit;                   // the key read as one digit
  Checked<ItemOptionCounts> OptionCounts;  // from the groups on
};

// Skewness and kurtosis of the scores, standardised by the population SD.
struct Moments {
  Extended Skewness = 0;  // population moments
  Extended Kurtosis = 0;  // excess kurtosis
};

// The test-level figures of the summary block that the running totals do
// not hold already.
struct SummaryFigures {
  Checked<Moments> ScoreMoments;
  Extended MeanNumberRight = 0;           // SumScore / K
  Extended MeanProportion = 0;            // SumScore / K / N
  Checked<Extended> CriterionValidity;    // only with a criterion
  Checked<Extended> InternalConsistency;  // KR-20
};

// The Rasch model's figures; NaN where a figure does not exist.
struct RaschItemFigures {
  bool Extreme = false;           // answered right by every informative examinee or by none
  double Difficulty = kNoFigure;  // logits, centred over the estimated items
  double Se = kNoFigure;
  double Infit = kNoFigure;  // mean squares over the informative examinees
  double Outfit = kNoFigure;
  double InfitZstd = kNoFigure;  // the mean squares standardized: near N(0, 1) when the model holds
  double OutfitZstd = kNoFigure;
  bool Underfit = false;  // more unexpected answers than chance allows (rasch/rasch.h)
  bool Overfit = false;   // answered more regularly than the model expects
};
struct RaschStudentFigures {
  double Measure = kNoFigure;  // Warm's estimate, logits
  double Se = kNoFigure;
  double Infit = kNoFigure;  // over the estimated items; none for a score of 0 or all
  double Outfit = kNoFigure;
  double InfitZstd = kNoFigure;
  double OutfitZstd = kNoFigure;
  bool Underfit = false;
  bool Overfit = false;
};
// Why a run has no Rasch figures.
enum class RaschProblem : uint8_t {
  kNone,
  kNotComputed,         // the run stopped before the model
  kTooFewItems,         // fewer than two items
  kEveryItemExtreme,    // no item is answered right by some and wrong by others
  kNoExamineeBetween,   // every examinee answered all or none of the items right
  kNoConvergence,       // the estimation did not settle in its iterations
  kOneExamineeBetween,  // one examinee alone answered some but not all of the items right
};
// How the person reliability stands beside its formula.
enum class ReliabilityNote : uint8_t {
  kNone,              // as computed
  kNoSpread,          // every informative examinee has one score: no figure
  kErrorAboveSpread,  // the measurement error exceeds the measures' variance: 0, not below
};
struct RaschFigures {
  RaschProblem Problem = RaschProblem::kNotComputed;
  std::vector<RaschItemFigures> Items;        // item-number order
  std::vector<RaschStudentFigures> Students;  // input order
  double PersonReliability = kNoFigure;       // over the informative examinees
  ReliabilityNote PersonReliabilityNote = ReliabilityNote::kNone;
  int32_t Iterations = 0;
  // The examinees that carry information (a score neither 0 nor all of the
  // estimated items) and the estimated items; where the model is left out,
  // those it had when it stopped. Below the minimums of rasch/rasch.h the
  // figures are rough.
  int32_t Examinees = 0;
  int32_t EstimatedItems = 0;
  bool FewExaminees = false;
  bool FewItems = false;
  bool Estimated() const { return Problem == RaschProblem::kNone; }
};

// A learning objective: one value of one dimension of the test's blueprint
// (a content unit, a cognitive level) and the items that have it.
struct Objective {
  int32_t Dimension = 0;       // index into ObjectiveFigures::Dimensions
  std::string Name;            // UTF-8; kUnclassified for the items the blueprint leaves out
  std::vector<int32_t> Items;  // item numbers, ascending
  // The class's right answers in these items over N x items, x 100.
  Extended PercentRight = 0;
  int32_t ReachedCount = 0;  // students whose percent reaches the mastery
  // The fewest of its items a student answers right to reach the mastery.
  int32_t RightToReach = 0;
  // KR-20 of the subscore of these items, computed as the test's; NaN with
  // one item, or where it cannot be computed.
  Extended Kr20 = kNaN;
  Extended MeanCaution = 0;  // the mean item caution index of its items
};

// A cell of the blueprint's grid: the items of one content (a value of the
// first dimension) at one level (a value of the second).
struct BlueprintCell {
  int32_t Content = 0;  // index into ObjectiveFigures::Objectives
  int32_t Level = 0;    // index into ObjectiveFigures::Objectives
  std::vector<int32_t> Items;
  Extended PercentRight = kNaN;  // as an objective's; NaN for a cell of no items
};

// How one student stands on one objective.
struct StudentObjective {
  int32_t Objective = 0;  // index into ObjectiveFigures::Objectives
  int32_t Right = 0;      // right answers in the objective's items
  int32_t Items = 0;
  Extended Percent = 0;  // Right / Items x 100
  bool Reached = false;  // Percent at least the mastery
};

// A student's standing on every objective, and the objectives not reached:
// what the student is to relearn.
struct StudentObjectives {
  std::vector<StudentObjective> Objectives;  // in the order of ObjectiveFigures::Objectives
  std::vector<int32_t> NotReached;           // indices into ObjectiveFigures::Objectives, ascending
};

// Mastery by learning objective, when the run was given a blueprint: the
// mastery and the dimensions from the start of the run, the figures from the
// items' caution indices on.
struct ObjectiveFigures {
  double Mastery = 0;                   // the percent a student must reach on an objective
  std::vector<std::string> Dimensions;  // their names (UTF-8); none without a blueprint
  // Dimension by dimension; within one, the values in the order the
  // blueprint first gives them, kUnclassified last.
  std::vector<Objective> Objectives;
  // With two dimensions, every content by every level: the contents in the
  // order of the objectives, each with every level in turn. Empty with one.
  std::vector<BlueprintCell> Grid;
  std::vector<std::string> Descriptions;    // each item's 說明 (UTF-8), in item-number order
  std::vector<StudentObjectives> Students;  // in input order

  // Whether the run was given a blueprint.
  bool Given() const { return !Dimensions.empty(); }
};

// Running sums of the loading and the score statistics derived from them.
struct RunTotals {
  float SumScore = 0;
  float SumScoreSq = 0;
  float SumCriterion = 0;
  float SumCriterionSq = 0;
  float SumScoreCriterion = 0;
  int32_t MinScore = 99999;
  int32_t MaxScore = -99999;
  float MeanScore = 0;
  float VarianceSample = 0;      // denominator N - 1
  float VariancePopulation = 0;  // denominator N
  double SdSample = 0;           // square roots of the variances, in double
  double SdPopulation = 0;
  int32_t Range = 0;  // MaxScore - MinScore
  float SumPq = 0;
};

// Everything one run knows; discarded when the run ends, but for the report
// and the graph data lines, which belong to the caller.
struct RunContext {
  std::string DataFileName;   // as the report shows it (code page 950)
  DataText DataLines;         // the lines of the file, up to one past the examinee limit
  int64_t ExamineeLines = 0;  // every examinee line, also past the limit
  int32_t ItemCount = 0;      // K
  int32_t IdLength = 0;
  std::string CriterionFlag;  // column 12 of the control line
  int32_t ExamineeCount = 0;  // N
  std::vector<Student> Students;
  std::vector<Item> Items;
  // The scored answers: one row of K "1"/"0" per student in input order,
  // items in item-number order, row after row.
  std::string ScoredRows;
  RunTotals Totals;
  SummaryFigures Summary;
  std::vector<int32_t> ScoreFreq;  // indexed by score 0..K
  std::vector<int32_t> ScoreCum;   // indexed by score 1..K (slot 0 unused)

  // The S-P orders: record indices of the students (score descending, input
  // order within a score) and of the items (number right descending, item
  // number within a count).
  std::vector<int32_t> SpStudents;
  std::vector<int32_t> SpItems;
  // Every student's answers that depart from the S-P pattern, student after
  // student in input order, each student's wrong ones before its right ones;
  // empty when the run was not asked for them.
  std::vector<int32_t> UnexpectedItems;
  // The S-P chart laid out: every student's scored answers, rows in S-P
  // student order and columns in S-P item order, K bytes a row. Only for a
  // run that prints the two-way table.
  std::string SpChart;

  // Run values of the S-P analysis.
  float SpArea = 0;
  float MeanP = 0;
  int32_t ChartSize = 0;  // M, the rounded square root of N x K
  float DbValue = 0;      // D_B(M)
  float DisparityCoefficient = 0;

  // The Rasch model beside the S-P analysis.
  RaschFigures Rasch;

  // Mastery by learning objective, when the run was given a blueprint.
  ObjectiveFigures Objectives;

  Lines* Report = nullptr;     // where every step appends its lines
  Lines* GraphData = nullptr;  // the graph data lines

  // A student's K response characters (fewer on a short line), as they
  // stand in the student's line.
  std::string_view Responses(const Student& student) const {
    return Columns(DataLines[static_cast<size_t>(student.SeqNo) + 3], IdLength + 1,
                   static_cast<long>(IdLength) + ItemCount);
  }
  // A student's row of the scored answers.
  std::string_view Scored(const Student& student) const {
    const auto k = static_cast<size_t>(ItemCount);
    return std::string_view(ScoredRows).substr(static_cast<size_t>(student.SeqNo - 1) * k, k);
  }

  // A student's answers that depart from the S-P pattern, as item record
  // indices in S-P item order: wrong among the first Score items of that
  // order (what this student's score says they should know but missed), and
  // right after them (what it says is hard for them but they knew). Both empty for a row of the
  // S-P chart that is right exactly on its first Score columns.
  std::span<const int32_t> UnexpectedWrong(const Student& student) const {
    return std::span<const int32_t>(UnexpectedItems)
        .subspan(static_cast<size_t>(student.UnexpectedFirst),
                 static_cast<size_t>(student.UnexpectedCount));
  }
  std::span<const int32_t> UnexpectedRight(const Student& student) const {
    return std::span<const int32_t>(UnexpectedItems)
        .subspan(static_cast<size_t>(student.UnexpectedFirst + student.UnexpectedCount),
                 static_cast<size_t>(student.UnexpectedCount));
  }

  // The key line: line 2 as it stands in the data lines, however long. A
  // view, not a copy, and kept out of the members so that copying a context
  // never leaves it pointing into another context's lines.
  std::string_view KeyLine() const {
    return DataLines.size() > 1 ? DataLines[1] : std::string_view();
  }

  bool HasCriterion() const { return CriterionFlag == "Y" || CriterionFlag == "y"; }
  int N() const { return ExamineeCount; }
  int K() const { return ItemCount; }
  void Append(std::string line) const { Report->push_back(std::move(line)); }
};

}  // namespace vodeza
