// S-P orders, caution indices, marks and classes, and the disparity coefficient.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "report/caution_tables.h"
#include "sp/caution.h"
#include "sp/disparity.h"
#include "sp/sp_order.h"
#include "sp/unexpected_answers.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::RunOn;
using testing::RunSettings;

// The SeqNos of the students in S-P order.
std::vector<int> SpSeqNos(const RunContext& run) {
  std::vector<int> out;
  for (const int32_t i : run.SpStudents) out.push_back(run.Students[i].SeqNo);
  return out;
}

// The ItemNos of the items in S-P order.
std::vector<int> SpItemNos(const RunContext& run) {
  std::vector<int> out;
  for (const int32_t j : run.SpItems) out.push_back(run.Items[j].ItemNo);
  return out;
}

TEST(SpOrderTest, OrdersAndTieBreaks) {
  RunContext run;
  for (int score : {5, 7, 5, 0, 7}) {
    Student s;
    s.SeqNo = static_cast<int32_t>(run.Students.size()) + 1;
    s.Score = score;
    run.Students.push_back(s);
  }
  OrderStudentsSp(run);
  EXPECT_EQ(SpSeqNos(run), (std::vector<int>{2, 5, 1, 3, 4}));
  EXPECT_EQ(run.Students[0].SeqNo, 1);  // the records stay where they are

  auto items_with = [](std::vector<int> right) {
    RunContext r;
    r.ItemCount = static_cast<int32_t>(right.size());
    for (size_t j = 0; j < right.size(); ++j) {
      Item item;
      item.ItemNo = static_cast<int32_t>(j) + 1;
      item.NumRight = right[j];
      r.Items.push_back(item);
    }
    return r;
  };
  RunContext items = items_with({10, 12, 10});
  OrderItemsSp(items);
  AssignSpRanks(items);
  EXPECT_EQ(SpItemNos(items), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(items.Items[0].SpRank, 2);  // item 1 stands second
  EXPECT_EQ(items.Items[1].SpRank, 1);
  EXPECT_EQ(items.Items[2].SpRank, 3);

  // The chart: rows in S-P student order, columns in S-P item order.
  Student low, high;
  low.SeqNo = 1;
  low.Score = 2;
  high.SeqNo = 2;
  high.Score = 3;
  items.Students = {low, high};
  items.ScoredRows = "101111";  // rows "101" and "111"
  OrderStudentsSp(items);
  EXPECT_EQ(SpChartRows(items), "111011");
  EXPECT_EQ(items.Scored(items.Students[0]), "101");  // item-number order, always

  RunContext equal = items_with({10, 10, 10});
  OrderItemsSp(equal);
  EXPECT_EQ(SpItemNos(equal), (std::vector<int>{1, 2, 3}));
}

// Walks a run and checks that the records never move and that the S-P orders
// and the chart stand from the steps that make them.
TEST(SpOrderTest, EveryStepSeesTheOrderItExpects) {
  // Scores 2, 4, 1, 3 in input order; numbers right 2, 3, 2, 3 for items 1-4.
  const std::string data =
      DataFile({"004 0 9 02 N", "1234", "4444", "x", "S11211", "S21234", "S32114", "S42234"});
  const std::vector<int> sp_students = {2, 4, 1, 3}, sp_items = {2, 4, 1, 3};
  std::vector<Stage> seen;
  const auto out = RunOn(data, [&](RunSettings& host) {
    host.OnStage = [&](Stage p, const RunContext& run) {
      seen.push_back(p);
      for (size_t i = 0; i < run.Students.size(); ++i) {
        EXPECT_EQ(run.Students[i].SeqNo, static_cast<int>(i) + 1) << "at " << p;
      }
      if (p < Stage::kItemStatistics) return;  // item numbers come with the difficulties
      for (size_t j = 0; j < run.Items.size(); ++j) {
        EXPECT_EQ(run.Items[j].ItemNo, static_cast<int>(j) + 1) << "at " << p;
      }
      EXPECT_EQ(SpSeqNos(run), p >= Stage::kStudentOrder ? sp_students : std::vector<int>{})
          << "at " << p;
      EXPECT_EQ(SpItemNos(run), p >= Stage::kItemOrder ? sp_items : std::vector<int>{})
          << "at " << p;
      // S1 answered items 1 and 2: "1100" by number, "1010" in S-P order,
      // the third row of the chart.
      EXPECT_EQ(run.Scored(run.Students[0]), "1100") << "at " << p;
      if (p >= Stage::kItemRanks) {
        EXPECT_EQ(SpChartRows(run).substr(2 * 4, 4), "1010") << "at " << p;
      }
      if (p >= Stage::kItemRanks) {
        for (const Item& item : run.Items) {
          const auto at = std::find(sp_items.begin(), sp_items.end(), item.ItemNo);
          EXPECT_EQ(item.SpRank, at - sp_items.begin() + 1) << "at " << p;
        }
      }
    };
  });
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(seen.size(), static_cast<size_t>(Stage::kComplete));
}

TEST(SpOrderTest, OneExamineeStillOrdersTheItems) {
  RunContext last;
  RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a223"}), [&](RunSettings& host) {
    host.OnStage = [&](Stage p, const RunContext& run) {
      if (p == Stage::kStudentCaution) last = run;
    };
  });
  EXPECT_EQ(SpItemNos(last), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(SpChartRows(last), "110");
  // The S-curve counts of scores 3, 1, 3, 0 with K = 3, whatever the item order.
  RunContext curves;
  RunOn(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b111", "c123", "d312"}),
        [&](RunSettings& host) {
          host.OnStage = [&](Stage p, const RunContext& run) {
            if (p == Stage::kSpArea) curves = run;
          };
        });
  EXPECT_EQ(curves.ScoreCum, (std::vector<int32_t>{0, 3, 2, 2}));
  EXPECT_EQ(curves.ScoreFreq, (std::vector<int32_t>{1, 1, 0, 2}));
}

TEST(CautionTest, MarksAndClassesKeepTheirBounds) {
  struct Case {
    float caution, proportion;
    const char* student_mark;
    const char* student_class;
    const char* problem_mark;
    const char* problem_class;
  };
  const Case cases[] = {
      {0.75f, 0.75f, "**", "A'", "* ", "A'"}, {0.7500001f, 0.5f, "**", "B'", "**", "A'"},
      {0.5f, 0.5f, "* ", "B'", "* ", "A'"},   {0.4999999f, 0.7499999f, "  ", "B ", "  ", "A "},
      {0, 0.4f, "  ", "C ", "  ", "B "},      {1.2f, 0.25f, "**", "C'", "**", "B'"},
      {0, 1, "  ", "A ", "  ", "A "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CautionMarkText(StudentCautionMark(c.caution)), c.student_mark) << c.caution;
    EXPECT_EQ(CautionClassText(StudentCautionClass(c.caution, c.proportion)), c.student_class)
        << c.caution;
    EXPECT_EQ(CautionMarkText(ItemCautionMark(c.caution)), c.problem_mark) << c.caution;
    EXPECT_EQ(CautionClassText(ItemCautionClass(c.caution, c.proportion)), c.problem_class)
        << c.caution;
  }
}

TEST(CautionTest, StudentTableOfTheWorkedExample) {
  const auto out = RunOn(DataFile({"004 0 9 06 N", "1234", "4444", "x", "S000011234", "S000022234",
                                   "S000031211", "S000042114"}));
  const size_t at = out.Find("學生注意係數表");
  ASSERT_EQ(at, 38u);
  EXPECT_EQ(out.Utf8(at + 1, 8), (std::vector<std::string>{
                                     std::string(56, '-'),
                                     "編號     得分    答對率  注意指標 判定類別",
                                     std::string(56, '-'),
                                     "S00001      4    100.00      0.00      A ",
                                     "S00002      3     75.00      0.00      A ",
                                     "S00003      2     50.00      1.00**    B'",
                                     "S00004      1     25.00      0.00      C ",
                                     std::string(56, '-'),
                                 }));
  const size_t problems = out.Find("問題注意係數表");
  EXPECT_EQ(out.Utf8(problems + 1, 8),
            (std::vector<std::string>{
                std::string(61, '-'), "題號  答對人數    答對率  刪題後信度  注意指標   判定類別",
                std::string(61, '-'), "0001         2     50.00      0.5625      0.50*      A'",
                "0002         3     75.00      0.0000      0.00       A ",
                "0003         2     50.00     -0.3750      0.00       A ",
                "0004         3     75.00      0.6316      0.67*      A'", std::string(61, '-')}));
}

TEST(CautionTest, PercentHalvesRoundAwayFromZero) {
  // K = 32: a score of 1 is 3.125 percent; N = 32: an item right once too.
  std::vector<std::string> lines = {"032 0 9 03 N", std::string(32, '1'), std::string(32, '4'),
                                    "x"};
  for (int i = 0; i < 32; ++i) {
    std::string r(32, '2');
    r[i] = '1';
    if (i == 0) r = std::string(32, '1');
    lines.push_back(std::to_string(100 + i) + r);
  }
  const auto out = RunOn(DataFile(lines));
  EXPECT_NE(out.Find("101      1      3.13      0.00      C "), std::string::npos);
  const size_t problems = out.Find("問題注意係數表");
  EXPECT_EQ(out.Utf8(problems + 4, 1)[0].substr(0, 24), "0001         1      3.13");
}

TEST(DisparityTest, ReferenceValueByChartSize) {
  struct Case {
    long long n, k;
    int m;
    float db;
  };
  const Case cases[] = {
      {11, 11, 11, 0.278f},     {12, 11, 11, 0.278f},     {133, 1, 12, 0.285f},
      {9506, 1, 97, 0.419f},    {9507, 1, 98, 0.420f},    {10000, 250, 1581, 0.420f},
      {1, 1, 1, 0.278f},        {67 * 67, 1, 67, 0.404f}, {68 * 68, 1, 68, 0.404f},
      {99 * 99, 1, 99, 0.420f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChartSizeOf(c.n, c.k), c.m) << c.n << "x" << c.k;
    EXPECT_EQ(DbReference(ChartSizeOf(c.n, c.k)), c.db) << c.n << "x" << c.k;
  }
}

TEST(DisparityTest, WorkedExampleRegularDataAndAllRight) {
  auto disparity_of = [](const std::vector<std::string>& lines) {
    RunContext last;
    RunOn(DataFile(lines), [&](RunSettings& host) {
      host.OnStage = [&](Stage p, const RunContext& run) {
        if (p == Stage::kDisparity) last = run;
      };
    });
    return last;
  };
  const RunContext worked = disparity_of({"004 0 9 06 N", "1234", "4444", "x", "S000011234",
                                          "S000022234", "S000031211", "S000042114"});
  EXPECT_EQ(worked.SpArea, 2.0f);
  EXPECT_EQ(worked.MeanP, 0.625f);
  EXPECT_EQ(worked.ChartSize, 4);
  EXPECT_NEAR(worked.DisparityCoefficient, 0.4796, 5e-5);  // 2 / (64 x .625 x .375 x .278)

  const RunContext regular =
      disparity_of({"003 0 9 01 N", "111", "444", "x", "a111", "b112", "c122", "d222"});
  EXPECT_EQ(regular.SpArea, 0.0f);
  EXPECT_EQ(regular.DisparityCoefficient, 0.0f);

  const RunContext all_right = disparity_of({"003 0 9 01 N", "111", "444", "x", "a111", "b111"});
  EXPECT_TRUE(std::isnan(all_right.DisparityCoefficient));
}

// The item numbers of a list of item record indices.
std::vector<int> ItemNos(const RunContext& run, std::span<const int32_t> items) {
  std::vector<int> out;
  for (const int32_t j : items) out.push_back(run.Items[j].ItemNo);
  return out;
}

TEST(UnexpectedAnswersTest, ListsOfASmallClass) {
  // Right is 1, wrong 2. Scored rows by item number, and the numbers right:
  //   A 111110 (5)  B 011010 (3)  C 100001 (2)  D 011100 (3)  E 010000 (1)
  //   items 1-6 right 2 4 3 2 2 1: S-P item order 2 3 1 4 5 6.
  // hand-derived: B's first three are 2 3 1, wrong on 1; of 4 5 6 right on 5.
  // C's first two, 2 and 3, both wrong; right on 1 and 6 after them. D is
  // wrong on 1 among 2 3 1 and right on 4 after them. A and E answer their
  // first columns right and nothing after: the S-P pattern exactly.
  const auto out = RunOn(DataFile({"006 0 9 01 N", "111111", "444444", "x", "A111112", "B211212",
                                   "C122221", "D211122", "E212222"}));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const RunContext& run = *out.Result.Context;
  struct Case {
    const char* id;
    int rank;
    std::vector<int> wrong, right;
  };
  const Case cases[] = {
      {"A", 1, {}, {}},   {"B", 2, {1}, {5}}, {"C", 4, {2, 3}, {1, 6}},
      {"D", 2, {1}, {4}}, {"E", 5, {}, {}},
  };
  ASSERT_EQ(run.Students.size(), std::size(cases));
  for (size_t i = 0; i < run.Students.size(); ++i) {
    const Student& student = run.Students[i];
    const Case& c = cases[i];
    EXPECT_EQ(student.Id, c.id);
    EXPECT_EQ(student.Rank, c.rank) << c.id;
    EXPECT_EQ(ItemNos(run, run.UnexpectedWrong(student)), c.wrong) << c.id;
    EXPECT_EQ(ItemNos(run, run.UnexpectedRight(student)), c.right) << c.id;
    // A row that follows the pattern has the caution index 0. (B and D
    // depart between items right equally often: their indices are 0 too.)
    if (c.wrong.empty()) {
      EXPECT_EQ(student.Caution, 0) << c.id;
    }
  }
}

TEST(UnexpectedAnswersTest, EqualNumbersRightFollowTheItemOrder) {
  // Items 1 and 2 are each right once. The S-P order puts item 1 first, so
  // B, right on item 2 alone, missed item 1 and knew item 2, though the
  // caution index sees no departure between two equal columns.
  const auto out = RunOn(DataFile({"002 0 9 01 N", "11", "44", "x", "A12", "B21"}));
  const RunContext& run = *out.Result.Context;
  EXPECT_EQ(ItemNos(run, run.UnexpectedWrong(run.Students[1])), (std::vector<int>{1}));
  EXPECT_EQ(ItemNos(run, run.UnexpectedRight(run.Students[1])), (std::vector<int>{2}));
  EXPECT_EQ(run.Students[1].Caution, 0);
}

// The lists of examples/class40.txt against the rows of its two-way table
// (the golden report): a 0 among a row's first `score` columns is an
// unexpected wrong answer, a 1 after them an unexpected right one.
TEST(UnexpectedAnswersTest, ListsOfClass40ReadFromItsTwoWayTable) {
  const auto out = RunOn(testing::ExampleBytes("class40.txt"));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const RunContext& run = *out.Result.Context;
  const Lines golden =
      SplitLines(testing::ReadBytes(std::filesystem::path(VODEZA_TEST_DATA) / "class40.out"));
  size_t at = 0;
  while (at < golden.size() && golden[at] != Big5("受試者與試題雙向表")) ++at;
  ASSERT_LT(at + 4, golden.size());
  // Columns: the ID's bytes, then two characters an item.
  const size_t id_length = static_cast<size_t>(run.IdLength);
  const std::string& header = golden[at + 2];
  std::vector<int> columns;
  for (size_t c = id_length; c + 2 <= header.size() && columns.size() < run.Items.size(); c += 2) {
    columns.push_back(std::stoi(header.substr(c, 2)));
  }
  ASSERT_EQ(columns.size(), run.Items.size());
  std::map<std::string, const Student*> by_id;
  for (const Student& student : run.Students) by_id[student.Id] = &student;
  size_t rows = 0, departures = 0;
  for (size_t line = at + 4; line < golden.size() && golden[line][0] != '-'; ++line, ++rows) {
    const std::string& row = golden[line];
    const Student& student = *by_id.at(row.substr(0, id_length));
    const auto score =
        static_cast<size_t>(std::stoi(row.substr(id_length + 1 + 2 * columns.size())));
    std::vector<int> wrong, right;
    for (size_t p = 0; p < columns.size(); ++p) {
      const char cell = row[id_length + 1 + 2 * p];
      if (p < score && cell == '0') wrong.push_back(columns[p]);
      if (p >= score && cell == '1') right.push_back(columns[p]);
    }
    EXPECT_EQ(ItemNos(run, run.UnexpectedWrong(student)), wrong) << ToUtf8(student.Id);
    EXPECT_EQ(ItemNos(run, run.UnexpectedRight(student)), right) << ToUtf8(student.Id);
    departures += wrong.size();
  }
  EXPECT_EQ(rows, run.Students.size());
  EXPECT_GT(departures, 0u);
}

}  // namespace
}  // namespace vodeza
