// The engine on data bytes: the outcome and its error (kind, place, English
// and Chinese texts), and what an observer sees.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "testdata/generated_data.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::DataFile;

RunOutput AnalyseLines(const std::vector<std::string>& utf8_lines,
                       RunObserver* observer = nullptr) {
  RunRequest request;
  request.DataBytes = DataFile(utf8_lines);
  request.FileName = "data.txt";
  request.DateTimeText = "2026/12/15 9:30:00";
  return AnalyseData(std::move(request), observer);
}

TEST(EngineTest, EveryFailureSaysItsKindAndPlace) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    RunOutcome outcome;
    ErrorKind kind;
    ErrorPlace place;
    const char* english;
    const char* chinese;
  };
  const Case cases[] = {
      {"a letter among the answers",
       {"003 0 9 01 N", "123", "444", "x", "a123", "b1x3", "c321"},
       RunOutcome::kFailed,
       ErrorKind::kInput,
       {.Line = 6, .Column = 3, .Item = 2, .Examinee = 2},
       "item 2: an answer is not a digit (line 6, column 3, item 2, examinee 2)",
       "第 6 行第 2 題的作答不是數字"},
      {"a letter in the key",
       {"003 0 9 01 N", "12A", "444", "x", "a12A", "b21A", "c113"},
       RunOutcome::kFailed,
       ErrorKind::kInput,
       {.Line = 2, .Column = 3, .Item = 3},
       nullptr,
       "第 2 行第 3 題的答案不是數字"},
      {"a letter among the option counts",
       {"003 0 9 01 N", "123", "4x4", "x", "a123", "b213"},
       RunOutcome::kFailed,
       ErrorKind::kInput,
       {.Line = 3, .Column = 2, .Item = 2},
       nullptr,
       "第 3 行第 2 題的選項數不是數字"},
      {"a criterion that is no number",
       {"002 0 9 01 Y", "12", "44", "x", "a12 3", "b21 z"},
       RunOutcome::kFailed,
       ErrorKind::kInput,
       {.Line = 6, .Column = 4, .Examinee = 2},
       nullptr,
       "第 6 行的效標不是可用的數字"},
      {"a number of items that is no integer",
       {"0x3 0 9 01 N", "123", "444", "x", "a123"},
       RunOutcome::kFailed,
       ErrorKind::kInput,
       {.Line = 1, .Column = 1},
       nullptr,
       "第 1 行第 1 至 3 欄的總題數不是整數"},
      {"a file of one line",
       {"003 0 9 01 N"},
       RunOutcome::kFailed,
       ErrorKind::kInput,
       {.Line = 2},
       "the data file has only 1 lines (line 2)",
       "分析資料檔只有 1 行，缺少第 2 行"},
      {"two items: the reliability with an item deleted divides by zero",
       {"002 0 9 01 N", "12", "44", "x", "a12", "b21", "c11"},
       RunOutcome::kFailed,
       ErrorKind::kArithmetic,
       {.Item = 1},
       "division by zero (item 1)",
       "第 1 題的刪題後信度無法計算"},
      {"one item: KR-20 divides by zero",
       {"001 0 9 01 N", "1", "4", "x", "a1", "b2", "c1"},
       RunOutcome::kFailed,
       ErrorKind::kArithmetic,
       {},
       "division by zero",
       "內部一致性係數無法計算"},
      {"two criteria near the single-precision limit: their sum overflows",
       {"002 0 9 01 Y", "12", "44", "x", "a12 " + std::string(38, '3'),
        "b21 " + std::string(38, '3')},
       RunOutcome::kFailed,
       ErrorKind::kArithmetic,
       {},
       "overflow",
       "計算結果超出數值範圍"},
      {"more items than the limit",
       {"251 0 9 01 N", "1", "4", "x", "a1"},
       RunOutcome::kStoppedAtLimit,
       ErrorKind::kLimit,
       {},
       "more items than 250",
       "題數超過250請聯絡系統設計者"},
  };
  for (const Case& c : cases) {
    const RunOutput out = AnalyseLines(c.lines);
    EXPECT_EQ(out.Result.Outcome, c.outcome) << c.why;
    ASSERT_TRUE(out.Result.Error) << c.why;
    const RunError& error = *out.Result.Error;
    EXPECT_EQ(error.Kind(), c.kind) << c.why;
    EXPECT_EQ(error.Place().Line, c.place.Line) << c.why;
    EXPECT_EQ(error.Place().Column, c.place.Column) << c.why;
    EXPECT_EQ(error.Place().Item, c.place.Item) << c.why;
    EXPECT_EQ(error.Place().Examinee, c.place.Examinee) << c.why;
    if (c.english != nullptr) {
      EXPECT_EQ(error.EnglishMessage(), c.english) << c.why;
    }
    EXPECT_EQ(error.ChineseMessage(), c.chinese) << c.why;
  }
}

TEST(EngineTest, TextWithoutABig5FormIsUnreadable) {
  RunRequest request;
  request.DataBytes = "003 0 9 01 N\r\n123\r\n444\r\n\xE2\x98\x83\r\na123\r\n";
  const RunOutput out = AnalyseData(std::move(request));
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kUnreadable);
  ASSERT_TRUE(out.Result.Error);
  EXPECT_EQ(out.Result.Error->Kind(), ErrorKind::kEncoding);
  EXPECT_EQ(out.Report.size(), 27u);  // the header stands
  EXPECT_FALSE(out.Result.Context);
}

// Records the stages and the report's length at each.
class RecordingObserver : public RunObserver {
 public:
  std::vector<Stage> Points;
  std::vector<size_t> ReportLines;
  void OnStage(Stage stage, const RunContext&, const Lines& report) override {
    Points.push_back(stage);
    ReportLines.push_back(report.size());
  }
};

TEST(EngineTest, AnObserverSeesTheReportGrowAndTheRunReturnsItWhole) {
  const std::vector<std::string> lines = {"004 0 9 06 N", "1234",       "4444",       "x",
                                          "S000011234",   "S000022234", "S000031211", "S000042114"};
  RecordingObserver observer;
  const RunOutput out = AnalyseLines(lines, &observer);
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_FALSE(out.Result.Error);
  EXPECT_EQ(observer.Points.back(), Stage::kComplete);
  EXPECT_EQ(out.Result.LastStage, Stage::kComplete);
  EXPECT_TRUE(std::is_sorted(observer.ReportLines.begin(), observer.ReportLines.end()));
  EXPECT_EQ(observer.ReportLines.back(), out.Report.size());
  EXPECT_FALSE(out.GraphData.empty());
  EXPECT_TRUE(OffersGraphData(*out.Result.Context));
}

// The same double, a missing figure (NaN) equal to itself.
bool SameFigure(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The Rasch figures of items or of students, each to the bit: `first` the
// figure before the errors and the fit (Difficulty, Measure).
template <typename Figures>
void ExpectSameRaschFigures(const std::vector<Figures>& a, const std::vector<Figures>& b,
                            double Figures::*first, const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(SameFigure(a[i].*first, b[i].*first) && SameFigure(a[i].Se, b[i].Se) &&
                SameFigure(a[i].Infit, b[i].Infit) && SameFigure(a[i].Outfit, b[i].Outfit) &&
                SameFigure(a[i].InfitZstd, b[i].InfitZstd) &&
                SameFigure(a[i].OutfitZstd, b[i].OutfitZstd) && a[i].Underfit == b[i].Underfit &&
                a[i].Overfit == b[i].Overfit)
        << what << " " << i + 1;
  }
}

// A run made without the figures only some outputs show, then completed,
// holds what a run made with them holds, to the bit; the records the lean
// run gave stay as they were.
TEST(EngineTest, CompletedFiguresAreThoseTheRunWouldHaveMade) {
  testing::GeneratedDataOptions wide;
  wide.Examinees = 300;
  wide.Items = 60;
  wide.Criterion = true;
  for (const std::string& bytes :
       {testing::ExampleBytes("class40.txt"), testing::GeneratedDataFile(7, wide)}) {
    RunRequest request;
    request.DataBytes = bytes;
    request.FileName = "data.txt";
    request.DateTimeText = "-";
    RunRequest lean = request;
    lean.RaschModel = false;
    lean.UnexpectedAnswers = false;
    const RunOutput whole = AnalyseData(std::move(request));
    RunOutput completed = AnalyseData(std::move(lean));
    const std::shared_ptr<const RunContext> left = completed.Result.Context;
    ASSERT_EQ(left->Rasch.Problem, RaschProblem::kNotComputed);
    ASSERT_TRUE(left->UnexpectedItems.empty());
    CompleteFigures(completed.Result);

    const RunContext& a = *whole.Result.Context;
    const RunContext& b = *completed.Result.Context;
    EXPECT_EQ(left->Rasch.Problem, RaschProblem::kNotComputed);
    EXPECT_TRUE(left->UnexpectedItems.empty());
    EXPECT_EQ(a.UnexpectedItems, b.UnexpectedItems);
    ASSERT_FALSE(b.UnexpectedItems.empty());
    for (size_t s = 0; s < a.Students.size(); ++s) {
      EXPECT_EQ(a.Students[s].UnexpectedFirst, b.Students[s].UnexpectedFirst);
      EXPECT_EQ(a.Students[s].UnexpectedCount, b.Students[s].UnexpectedCount);
    }
    ASSERT_EQ(b.Rasch.Problem, RaschProblem::kNone);
    EXPECT_EQ(a.Rasch.Iterations, b.Rasch.Iterations);
    EXPECT_TRUE(SameFigure(a.Rasch.PersonReliability, b.Rasch.PersonReliability));
    ExpectSameRaschFigures(a.Rasch.Items, b.Rasch.Items, &RaschItemFigures::Difficulty, "item");
    ExpectSameRaschFigures(a.Rasch.Students, b.Rasch.Students, &RaschStudentFigures::Measure,
                           "student");
  }
}

}  // namespace
}  // namespace vodeza
