// Mastery by learning objective: the blueprint table read, and the
// objectives' figures of the class and of each student, against values
// counted by hand.
#include "ctt/objectives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/blueprint.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::ExampleBytes;
using testing::RunOn;
using testing::TestRun;

std::shared_ptr<const Blueprint> BlueprintOf(const std::string& csv) {
  return std::make_shared<const Blueprint>(ReadBlueprint(csv, InputEncoding::kAuto));
}

TestRun RunWith(const std::string& data, std::shared_ptr<const Blueprint> blueprint,
                double mastery = kDefaultMastery) {
  return RunOn(data, [&](testing::RunSettings& settings) {
    settings.TestBlueprint = std::move(blueprint);
    settings.Mastery = mastery;
  });
}

// Names and items of every objective, as "單元 A: 1 2".
std::vector<std::string> ObjectiveLines(const ObjectiveFigures& figures) {
  std::vector<std::string> lines;
  for (const Objective& o : figures.Objectives) {
    std::string line = figures.Dimensions[o.Dimension] + " " + o.Name + ":";
    for (const int32_t item : o.Items) line += " " + std::to_string(item);
    lines.push_back(line);
  }
  return lines;
}

// Four students, four items; item 4 is left out of the blueprint.
//   scored   item 1 2 3 4   score
//   S1            1 1 1 1   4
//   S2            1 1 0 1   3
//   S3            1 0 1 1   3
//   S4            0 1 0 1   2
// Right per item: 3, 3, 2, 4.
const std::string kSmallData =
    DataFile({"004 0 9 02 N", "1234", "4444", "small", "S11234", "S21244", "S31334", "S42214"});
const std::string kSmallBlueprint =
    "題號,單元,層次\n"
    "1,A,記憶\n"
    "2,A,應用\n"
    "3,B,記憶\n";

TEST(Objectives, SmallClassCountedByHand) {
  const TestRun out = RunWith(kSmallData, BlueprintOf(kSmallBlueprint));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const ObjectiveFigures& figures = out.Result.Context->Objectives;
  ASSERT_TRUE(figures.Given());
  EXPECT_EQ(figures.Mastery, 60);
  EXPECT_EQ(ObjectiveLines(figures),
            (std::vector<std::string>{"單元 A: 1 2", "單元 B: 3", "單元 未分類: 4",
                                      "層次 記憶: 1 3", "層次 應用: 2", "層次 未分類: 4"}));
  const struct {
    Extended PercentRight;
    int32_t Reached;
    Extended Kr20;  // NaN: one item
  } want[] = {
      // A: (3 + 3) / (4 x 2) = 75%; subscores 2 2 1 1, two reach 60%. KR-20:
      // pq .1875 + .1875 = .375, variance .25: 2 x (1 - 1.5) = -1.
      {75, 2, -1},
      {50, 2, kNaN},   // B: 2 / 4; S1 and S3
      {100, 4, kNaN},  // item 4: everyone
      // 記憶: (3 + 2) / 8; subscores 2 1 2 0, S1 and S3. KR-20: pq .1875 + .25
      // = .4375, mean 1.25, variance (.5625 + .0625 + .5625 + 1.5625) / 4 =
      // .6875: 2 x (1 - .4375 / .6875) = 8 / 11.
      {62.5, 2, 8.0L / 11},
      {75, 3, kNaN},  // 應用: item 2
      {100, 4, kNaN},
  };
  ASSERT_EQ(figures.Objectives.size(), std::size(want));
  for (size_t o = 0; o < std::size(want); ++o) {
    SCOPED_TRACE(figures.Objectives[o].Name);
    EXPECT_DOUBLE_EQ(figures.Objectives[o].PercentRight, want[o].PercentRight);
    EXPECT_EQ(figures.Objectives[o].ReachedCount, want[o].Reached);
    if (std::isnan(want[o].Kr20)) {
      EXPECT_TRUE(std::isnan(figures.Objectives[o].Kr20));
    } else {
      EXPECT_NEAR(figures.Objectives[o].Kr20, want[o].Kr20, 1e-15);
    }
  }

  // Each student: right answers per objective, and the objectives not reached.
  const struct {
    std::vector<int32_t> Right;
    std::vector<int32_t> NotReached;
  } students[] = {
      {{2, 1, 1, 2, 1, 1}, {}},
      {{2, 0, 1, 1, 1, 1}, {1, 3}},  // B 0 of 1, 記憶 1 of 2 (50%)
      {{1, 1, 1, 2, 0, 1}, {0, 4}},
      {{1, 0, 1, 0, 1, 1}, {0, 1, 3}},
  };
  const int32_t items[] = {2, 1, 1, 2, 1, 1};
  ASSERT_EQ(figures.Students.size(), 4u);
  for (size_t s = 0; s < 4; ++s) {
    SCOPED_TRACE("student " + std::to_string(s + 1));
    const StudentObjectives& standing = figures.Students[s];
    ASSERT_EQ(standing.Objectives.size(), 6u);
    for (size_t o = 0; o < 6; ++o) {
      const StudentObjective& one = standing.Objectives[o];
      EXPECT_EQ(one.Objective, static_cast<int32_t>(o));
      EXPECT_EQ(one.Right, students[s].Right[o]);
      EXPECT_EQ(one.Items, items[o]);
      EXPECT_DOUBLE_EQ(one.Percent, 100.0L * students[s].Right[o] / items[o]);
    }
    EXPECT_EQ(standing.NotReached, students[s].NotReached);
  }

  // The grid: A, B, 未分類 by 記憶, 應用, 未分類.
  const struct {
    std::vector<int32_t> Items;
    Extended PercentRight;
  } grid[] = {
      {{1}, 75},  {{2}, 75},  {{}, kNaN}, {{3}, 50},  {{}, kNaN},
      {{}, kNaN}, {{}, kNaN}, {{}, kNaN}, {{4}, 100},
  };
  ASSERT_EQ(figures.Grid.size(), std::size(grid));
  for (size_t c = 0; c < std::size(grid); ++c) {
    SCOPED_TRACE("cell " + std::to_string(c));
    EXPECT_EQ(figures.Grid[c].Content, static_cast<int32_t>(c / 3));
    EXPECT_EQ(figures.Grid[c].Level, static_cast<int32_t>(3 + c % 3));
    EXPECT_EQ(figures.Grid[c].Items, grid[c].Items);
    if (std::isnan(grid[c].PercentRight)) {
      EXPECT_TRUE(std::isnan(figures.Grid[c].PercentRight));
    } else {
      EXPECT_DOUBLE_EQ(figures.Grid[c].PercentRight, grid[c].PercentRight);
    }
  }
}

// The mastery is reached at exactly its percent: at 50, one right of A's two
// items is enough for everyone.
TEST(Objectives, MasteryIsReachedAtItsPercent) {
  const TestRun out = RunWith(kSmallData, BlueprintOf(kSmallBlueprint), 50);
  const ObjectiveFigures& figures = out.Result.Context->Objectives;
  EXPECT_EQ(figures.Objectives[0].ReachedCount, 4);
  EXPECT_EQ(figures.Objectives[3].ReachedCount, 3);  // 記憶: S4 has 0 of 2
  EXPECT_EQ(figures.Students[2].NotReached, std::vector<int32_t>{4});
}

// The fewest items right that reach the mastery, on objectives of 1 to 6
// items (22 items: A 1, B 2, C 3, D 4, E 6, and the last six left out),
// worked out as the smallest whole number at least mastery x items / 100;
// every student reaches an objective exactly when he has that many right.
TEST(Objectives, TheItemsRightThatReachTheMastery) {
  std::string blueprint = "題號,單元\n";
  const char* units = "ABBCCCDDDDEEEEEE";
  for (int j = 0; units[j] != '\0'; ++j) {
    blueprint += std::to_string(j + 1) + "," + units[j] + "\n";
  }
  const std::string data = DataFile({"022 0 9 02 N", "1111111111111111111111", std::string(22, '4'),
                                     "x", "S11111111111111111111111", "S21212121212121212121212",
                                     "S32211221122112211221122", "S42222222222111111111111"});
  const struct {
    double mastery;
    std::vector<int32_t> right;  // A, B, C, D, E and the six left out
  } cases[] = {
      {60, {1, 2, 2, 3, 4, 4}},  // 0.6, 1.2, 1.8, 2.4, 3.6
      {50, {1, 1, 2, 2, 3, 3}},  // 2 of 4 and 3 of 6 are exactly half
      {62.5, {1, 2, 2, 3, 4, 4}}, {75, {1, 2, 3, 3, 5, 5}},
      {100, {1, 2, 3, 4, 6, 6}},  {0, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mastery " + std::to_string(c.mastery));
    const TestRun out = RunWith(data, BlueprintOf(blueprint), c.mastery);
    ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
    const ObjectiveFigures& figures = out.Result.Context->Objectives;
    ASSERT_EQ(figures.Objectives.size(), c.right.size());
    for (size_t o = 0; o < c.right.size(); ++o) {
      EXPECT_EQ(figures.Objectives[o].RightToReach, c.right[o]) << figures.Objectives[o].Name;
      for (const StudentObjectives& student : figures.Students) {
        const StudentObjective& standing = student.Objectives[o];
        EXPECT_EQ(standing.Reached, standing.Right >= c.right[o]) << figures.Objectives[o].Name;
      }
    }
  }
}

// A run without a blueprint has no objectives, and its report is the same
// with one.
TEST(Objectives, TheReportDoesNotChange) {
  const TestRun without = RunOn(kSmallData);
  const TestRun with = RunWith(kSmallData, BlueprintOf(kSmallBlueprint));
  EXPECT_FALSE(without.Result.Context->Objectives.Given());
  EXPECT_EQ(without.Report, with.Report);
  EXPECT_EQ(without.GraphData, with.GraphData);
}

// class40 with its blueprint in examples/: five units of six items, three
// levels of ten.
TEST(Objectives, Class40ByUnitAndLevel) {
  const TestRun out =
      RunWith(ExampleBytes("class40.txt"), BlueprintOf(ExampleBytes("class40-blueprint.csv")));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const ObjectiveFigures& figures = out.Result.Context->Objectives;
  EXPECT_EQ(figures.Dimensions, (std::vector<std::string>{"單元", "認知層次"}));
  EXPECT_EQ(figures.Descriptions[0], "認識負數的意義");
  EXPECT_EQ(ObjectiveLines(figures),
            (std::vector<std::string>{
                "單元 負數與數線: 1 2 3 4 5 6", "單元 整數的加減: 7 8 9 10 11 12",
                "單元 整數的乘除: 13 14 15 16 17 18", "單元 指數律: 19 20 21 22 23 24",
                "單元 科學記號: 25 26 27 28 29 30", "認知層次 記憶: 1 2 3 7 8 13 19 20 25 26",
                "認知層次 理解: 4 5 9 10 14 15 16 21 22 27",
                "認知層次 應用: 6 11 12 17 18 23 24 28 29 30"}));
  // Right answers summed from the 答對人數 column of the report's item
  // caution table (tests/data/class40.out): items 1-6 9+5+7+22+16+32 = 91,
  // 7-12 32+24+33+19+16+33 = 157, 13-18 13+4+12+10+34+8 = 81, 19-24
  // 6+21+15+28+36+25 = 131, 25-30 15+23+31+25+29+29 = 152; 記憶
  // 9+5+7+32+24+13+6+21+15+23 = 155, 理解 22+16+33+19+4+12+10+15+28+31 = 190,
  // 應用 32+16+33+34+8+36+25+25+29+29 = 267 (612 in all, the report's sum).
  // The mean caution from the same table's 注意指標, to its two decimals:
  // items 1-6 (.03 + .00 + .00 + .18 + .50 + .09) / 6 = .1333.
  // The students reaching 60% and the KR-20s from the answers, by
  //   python3 -c 'import csv; L=open("examples/class40.txt","rb").read().decode("latin-1")
  //   .splitlines(); R=[[int(a==k) for a,k in zip(l[6:36],L[1])] for l in L[4:]]; B=list(csv.
  //   DictReader(open("examples/class40-blueprint.csv",encoding="utf-8-sig"))); [print(n,
  //   sum(s*100>=60*len(I) for s in S), len(I)/(len(I)-1)*(1-sum(sum(r[j] for r in R)/40*(1-sum(
  //   r[j] for r in R)/40) for j in I)/(sum(s*s for s in S)/40-(sum(S)/40)**2))) for d in
  //   ("單元","認知層次") for n in dict.fromkeys(r[d] for r in B) for I in [[int(r["題號"])-1
  //   for r in B if r[d]==n]] for S in [[sum(r[j] for j in I) for r in R]]]'
  const struct {
    int32_t Right;
    int32_t Items;
    int32_t Reached;
    double Kr20;
  } want[] = {
      {91, 6, 7, 0.7624},   {157, 6, 24, 0.7925},  {81, 6, 9, 0.6754},    {131, 6, 20, 0.7833},
      {152, 6, 24, 0.7337}, {155, 10, 11, 0.8988}, {190, 10, 19, 0.7858}, {267, 10, 29, 0.8152},
  };
  ASSERT_EQ(figures.Objectives.size(), std::size(want));
  for (size_t o = 0; o < std::size(want); ++o) {
    SCOPED_TRACE(figures.Objectives[o].Name);
    EXPECT_DOUBLE_EQ(figures.Objectives[o].PercentRight,
                     100.0L * want[o].Right / (40 * want[o].Items));
    EXPECT_EQ(figures.Objectives[o].ReachedCount, want[o].Reached);
    EXPECT_NEAR(figures.Objectives[o].Kr20, want[o].Kr20, 5e-5);
  }
  EXPECT_NEAR(figures.Objectives[0].MeanCaution, .1333, .005);

  // 甲班01 against the key, unit by unit: right at items 4 5 6 | 7 9 10 12 |
  // 13 17 | 22 23 | 27 28 30; of the levels 記憶 7 13, 理解 4 5 9 10 22 27,
  // 應用 6 12 17 23 28 30. Six of ten reaches 60% exactly.
  const StudentObjectives& first = figures.Students[0];
  std::vector<int32_t> right;
  for (const StudentObjective& one : first.Objectives) right.push_back(one.Right);
  EXPECT_EQ(right, (std::vector<int32_t>{3, 4, 2, 2, 3, 2, 6, 6}));
  EXPECT_EQ(first.NotReached, (std::vector<int32_t>{0, 2, 3, 4, 5}));

  // The grid: unit by level, every cell's items counted from the blueprint.
  ASSERT_EQ(figures.Grid.size(), 15u);
  std::vector<size_t> counts;
  for (const BlueprintCell& cell : figures.Grid) counts.push_back(cell.Items.size());
  EXPECT_EQ(counts, (std::vector<size_t>{3, 2, 1, 2, 2, 2, 1, 3, 2, 2, 2, 2, 2, 1, 3}));
  // 負數與數線 at 記憶: items 1 2 3, (9 + 5 + 7) / (40 x 3).
  EXPECT_DOUBLE_EQ(figures.Grid[0].PercentRight, 100.0L * 21 / 120);
}

// Every fault of a blueprint names its row; the run of a blueprint that does
// not fit the test fails before it analyses anything.
TEST(Objectives, FaultsOfTheBlueprintNameTheirRow) {
  const struct {
    std::string name;
    std::string table;
    BlueprintProblem problem;
    int row;
    std::string english;
    std::string chinese;
  } cases[] = {
      {"an empty table", "\n\n", BlueprintProblem::kEmpty, 1,
       "row 1: the table is empty: its first row names the columns",
       "細目表第 1 列：表格是空的：第一列要寫欄名，例如「題號」「單元」「認知層次」"},
      {"no item column", "單元,層次\nA,記憶\n", BlueprintProblem::kNoItemColumn, 1,
       "row 1: no column is headed 題號 or item: the first row names the columns",
       "細目表第 1 列：找不到「題號」欄：第一列要寫欄名，例如「題號」「單元」「認知層次」"},
      {"no dimension", "\n題號,說明\n1,x\n", BlueprintProblem::kNoDimension, 2,
       "row 2: no column of a dimension (such as 單元 or 認知層次) beside the item numbers",
       "細目表第 2 列：除了「題號」與「說明」之外，至少要有一欄分類，例如「單元」或「認知層次」"},
      {"three dimensions", "Item,a,b,c\n", BlueprintProblem::kTooManyDimensions, 1,
       "row 1: 3 columns of dimensions: a blueprint has one or two (content and level)",
       "細目表第 1 列：有 3 欄分類：細目表最多兩欄分類 (內容與認知層次)"},
      {"a name twice", "題號,單元,單元\n", BlueprintProblem::kNameTwice, 1,
       "row 1: the column name \"單元\" is given twice", "細目表第 1 列：欄名「單元」出現了兩次"},
      {"two item columns", "題號,item,單元\n", BlueprintProblem::kNameTwice, 1,
       "row 1: the column name \"item\" is given twice", "細目表第 1 列：欄名「item」出現了兩次"},
      {"an item that is no number", "題號,單元\n1,A\n一,A\n", BlueprintProblem::kNotAnItemNumber, 3,
       "row 3: the item number \"一\" is no whole number from 1 up",
       "細目表第 3 列：題號「一」不是從 1 起的整數"},
      {"item 0", "題號,單元\n0,A\n", BlueprintProblem::kNotAnItemNumber, 2,
       "row 2: the item number \"0\" is no whole number from 1 up",
       "細目表第 2 列：題號「0」不是從 1 起的整數"},
      {"an empty item cell", "題號,單元\n,A\n", BlueprintProblem::kNotAnItemNumber, 2,
       "row 2: the item number \"\" is no whole number from 1 up",
       "細目表第 2 列：題號「」不是從 1 起的整數"},
      {"an item past any test", "題號,單元\n00251,A\n", BlueprintProblem::kItemOutside, 2,
       "row 2: item 251 is past the 250 items a test can have",
       "細目表第 2 列：第 251 題超過測驗最多的 250 題"},
      {"an item twice", "題號,單元\n1,A\n\n2,B\n01,C\n", BlueprintProblem::kItemTwice, 5,
       "row 5: item 1 is listed twice (also in row 2)",
       "細目表第 5 列：第 1 題重複了 (第 2 列也有)"},
      {"a broken quote", "題號,單元\n1,\"A\n", BlueprintProblem::kUnreadable, 2,
       "row 2: a quote that does not open or close a quoted field",
       "細目表無法讀取：第 2 "
       "列有引號沒有正確括住欄位：欄位中的引號要寫成兩個，整個欄位再用引號括住"},
      // Read whole, then checked against the test's four items.
      {"an item past the test", "題號,單元\n1,A\n5,B\n", BlueprintProblem::kItemOutside, 3,
       "row 3: item 5 is not an item of the test, whose items are 1 to 4",
       "細目表第 3 列：第 5 題不在測驗之內 (測驗是第 1 至 4 題)"},
  };
  // The error reading the table raised, or that its run ended in.
  auto error_of = [](const std::string& table) -> std::optional<RunError> {
    std::shared_ptr<const Blueprint> blueprint;
    try {
      blueprint = BlueprintOf(table);
    } catch (const RunError& e) {
      return e;
    }
    const TestRun out = RunWith(kSmallData, blueprint);
    EXPECT_EQ(out.Result.Outcome, RunOutcome::kFailed);
    EXPECT_TRUE(out.Stages.empty());
    return out.Result.Error;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RunError> error = error_of(c.table);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Kind(), ErrorKind::kBlueprint);
    EXPECT_EQ(BlueprintProblemOf(*error), c.problem);
    EXPECT_EQ(error->Place().Row, c.row);
    EXPECT_EQ(error->EnglishMessage(), c.english);
    EXPECT_EQ(error->ChineseMessage(), c.chinese);
  }
}

// Tables as teachers keep them: Big5, tabs, an English header in capitals,
// blanks around cells, empty rows and columns, one dimension, a description.
TEST(Objectives, ReadsTheTablesTeachersKeep) {
  const Blueprint big5 = ReadBlueprint(
      Big5("題號\t單元\t\t說明\r\n\r\n 2 \t 乙 \t\t求值\r\n1\t\r\n"), InputEncoding::kAuto);
  EXPECT_EQ(big5.Dimensions, std::vector<std::string>{"單元"});
  ASSERT_EQ(big5.Items.size(), 2u);
  EXPECT_EQ(big5.Items[0].ItemNo, 2);
  EXPECT_EQ(big5.Items[0].Values, std::vector<std::string>{"乙"});
  EXPECT_EQ(big5.Items[0].Description, "求值");
  EXPECT_EQ(big5.Items[0].Row, 3);
  EXPECT_EQ(big5.Items[1].Values, std::vector<std::string>{""});  // unclassified

  const Blueprint english = ReadBlueprint("ITEM,Unit,Level\n1,u,l\n", InputEncoding::kAuto);
  EXPECT_EQ(english.Dimensions, (std::vector<std::string>{"Unit", "Level"}));
  EXPECT_EQ(english.Items[0].Values, (std::vector<std::string>{"u", "l"}));

  // One dimension: items 1 and 3 (its empty cell) unclassified, no grid.
  const TestRun out = RunWith(kSmallData, BlueprintOf("題號,單元\n2,A\n3,\n4,A\n"));
  const ObjectiveFigures& figures = out.Result.Context->Objectives;
  EXPECT_EQ(ObjectiveLines(figures), (std::vector<std::string>{"單元 A: 2 4", "單元 未分類: 1 3"}));
  EXPECT_TRUE(figures.Grid.empty());
}

}  // namespace
}  // namespace vodeza
