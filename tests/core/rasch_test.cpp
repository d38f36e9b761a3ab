// The Rasch model: difficulties and their errors against R's eRm on published
// data, Warm's measures and the fit mean squares against an independent
// computation, and the runs the model cannot be estimated on.
#include "rasch/rasch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::RunOn;

// A response pattern of right (1) and wrong (0) answers and how many gave it.
struct Pattern {
  const char* Answers;
  int Count;
};

// Bock and Lieberman's Law School Admission Test sections 6 and 7 (1000
// examinees, 5 items), as R's psych package holds them (data(bock): lsat6,
// lsat7), one row per pattern.
const std::vector<Pattern> kLsat6 = {
    {"00000", 3},  {"00001", 6},   {"00010", 2},  {"00011", 11}, {"00100", 1},  {"00101", 1},
    {"00110", 3},  {"00111", 4},   {"01000", 1},  {"01001", 8},  {"01011", 16}, {"01101", 3},
    {"01110", 2},  {"01111", 15},  {"10000", 10}, {"10001", 29}, {"10010", 14}, {"10011", 81},
    {"10100", 3},  {"10101", 28},  {"10110", 15}, {"10111", 80}, {"11000", 16}, {"11001", 56},
    {"11010", 21}, {"11011", 173}, {"11100", 11}, {"11101", 61}, {"11110", 28}, {"11111", 298}};
const std::vector<Pattern> kLsat7 = {
    {"00000", 12}, {"00001", 19}, {"00010", 1},  {"00011", 7},  {"00100", 3},  {"00101", 19},
    {"00110", 3},  {"00111", 17}, {"01000", 10}, {"01001", 5},  {"01010", 3},  {"01011", 7},
    {"01100", 7},  {"01101", 23}, {"01110", 8},  {"01111", 28}, {"10000", 7},  {"10001", 39},
    {"10010", 11}, {"10011", 34}, {"10100", 14}, {"10101", 51}, {"10110", 15}, {"10111", 90},
    {"11000", 6},  {"11001", 25}, {"11010", 7},  {"11011", 35}, {"11100", 18}, {"11101", 136},
    {"11110", 32}, {"11111", 308}};

// A data file of 0/1 rows: the key all 1, a wrong answer written 2.
std::string DataOf(const std::vector<std::string>& rows) {
  const size_t k = rows.front().size();
  char control[24];
  std::snprintf(control, sizeof control, "%03zu 0 9 05 N", k);
  std::vector<std::string> lines = {control, std::string(k, '1'), std::string(k, '2'), "rasch"};
  for (size_t i = 0; i < rows.size(); ++i) {
    char id[24];
    std::snprintf(id, sizeof id, "%05zu", i + 1);
    std::string line = id;
    for (const char u : rows[i]) line += u == '1' ? '1' : '2';
    lines.push_back(line);
  }
  return DataFile(lines);
}

std::vector<std::string> RowsOf(const std::vector<Pattern>& patterns) {
  std::vector<std::string> rows;
  for (const Pattern& p : patterns) rows.insert(rows.end(), p.Count, p.Answers);
  return rows;
}

// eRm's third example: 100 examinees, 30 items (data(raschdat1)).
std::vector<std::string> Raschdat1() {
  std::istringstream text(testing::ReadBytes(std::string(VODEZA_TEST_DATA) + "/raschdat1.txt"));
  std::vector<std::string> rows;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty()) rows.push_back(line);
  }
  return rows;
}

RaschFigures RaschOf(const std::vector<std::string>& rows) {
  const auto out = RunOn(DataOf(rows));
  EXPECT_TRUE(out.Result.HasReached(Stage::kStudentCaution));
  return out.Result.Context->Rasch;
}

// Difficulty (-betapar) and standard error (se.beta) from R 4.2 with eRm 1.0-2:
//   library(eRm); library(psych); data(bock); data(raschdat1)
//   m <- RM(X, sum0 = TRUE); -m$betapar; m$se.beta
TEST(Rasch, DifficultiesAndErrorsAsErmEstimatesThem) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<double> difficulty, se;
  };
  const Case cases[] = {
      {"lsat6",
       RowsOf(kLsat6),
       {-1.256128, 0.474907, 1.235981, 0.168410, -0.623170},
       {0.104406, 0.069917, 0.068778, 0.072619, 0.085917}},
      {"lsat7",
       RowsOf(kLsat7),
       {-0.541470, 0.536545, -0.133583, 0.805166, -0.666659},
       {0.079168, 0.067961, 0.073133, 0.067457, 0.081518}},
      {"raschdat1",
       Raschdat1(),
       {-1.565270, -0.051172, -0.782190, 0.650232,  1.300579,  -0.099296, -0.681697, -0.731734,
        -0.533662, 1.107727,  0.650232,  -0.387904, 1.511192,  2.116117,  -0.339649, 0.597111,
        -0.339649, 0.093927,  0.758721,  -0.681697, -0.936549, -0.989173, -0.681697, -0.002950,
        0.814227,  -1.207133, 0.093927,  0.290443,  0.758721,  -0.731734},
       {0.249042, 0.216314, 0.221992, 0.227692, 0.254425, 0.216142, 0.220146, 0.221022,
        0.218055, 0.244703, 0.227691, 0.216716, 0.266955, 0.315854, 0.216428, 0.226230,
        0.216429, 0.217297, 0.230998, 0.220146, 0.225513, 0.226907, 0.220146, 0.216563,
        0.232860, 0.233766, 0.217297, 0.219750, 0.230998, 0.221022}},
  };
  for (const Case& c : cases) {
    const RaschFigures rasch = RaschOf(c.rows);
    ASSERT_TRUE(rasch.Estimated()) << c.name;
    ASSERT_EQ(rasch.Items.size(), c.difficulty.size()) << c.name;
    double sum = 0;
    for (size_t i = 0; i < c.difficulty.size(); ++i) {
      const RaschItemFigures& item = rasch.Items[i];
      EXPECT_FALSE(item.Extreme);
      EXPECT_NEAR(item.Difficulty, c.difficulty[i], 0.001) << c.name << " item " << i + 1;
      EXPECT_NEAR(item.Se, c.se[i], 0.01 * c.se[i]) << c.name << " item " << i + 1;
      sum += item.Difficulty;
    }
    EXPECT_NEAR(sum, 0, 1e-9) << c.name << ": centred";
    EXPECT_LE(rasch.Iterations, 10) << c.name;
  }
}

// What tests/data/rasch_reference.py prints (numpy, bisection, over eRm's
// difficulties of raschdat1): the model's own difficulties differ from those
// by less than 1e-5, the figures here by less than 1e-4.
TEST(Rasch, MeasuresAndFitAsComputedApart) {
  const RaschFigures rasch = RaschOf(Raschdat1());
  ASSERT_TRUE(rasch.Estimated());
  std::vector<double> difficulties;
  for (const RaschItemFigures& item : rasch.Items) difficulties.push_back(item.Difficulty);
  const WarmMeasures warm = WarmEstimates(difficulties);
  EXPECT_NEAR(warm.Measures[0], -4.438349, 1e-4);
  EXPECT_NEAR(warm.Measures[5], -1.763670, 1e-4);
  EXPECT_NEAR(warm.Measures[30], 4.531773, 1e-4);
  EXPECT_NEAR(warm.Errors[5], 0.499242, 1e-4);

  const double infit[] = {0.950900, 1.054451, 0.942044, 0.882335, 1.106390, 1.154608,
                          0.957859, 0.938387, 0.931863, 0.898978, 1.028350, 0.900157,
                          0.962097, 1.021366, 1.011314, 0.986331, 1.133157, 1.078856,
                          0.960769, 1.122581, 0.894854, 0.869064, 1.043694, 1.029242,
                          0.883142, 0.923130, 1.013374, 0.837546, 0.882962, 1.001570};
  const double outfit[] = {0.819443, 0.988098, 0.977601, 0.834107, 1.076600, 1.190338,
                           0.877524, 1.004028, 0.868275, 0.855505, 1.017108, 0.918511,
                           0.858018, 1.156910, 1.091741, 0.955424, 1.161374, 1.178032,
                           0.944735, 1.096769, 0.960844, 0.776381, 1.047988, 1.080239,
                           0.778299, 0.905523, 0.962050, 0.759446, 0.833099, 1.076263};
  for (size_t i = 0; i < std::size(infit); ++i) {
    EXPECT_NEAR(rasch.Items[i].Infit, infit[i], 1e-4) << "item " << i + 1;
    EXPECT_NEAR(rasch.Items[i].Outfit, outfit[i], 1e-4) << "item " << i + 1;
  }
  const double student_infit[] = {0.721847, 0.946074, 0.953813, 0.844748, 0.952409};
  const double student_outfit[] = {0.477875, 1.003242, 0.735599, 0.660809, 0.856674};
  for (size_t s = 0; s < std::size(student_infit); ++s) {
    EXPECT_NEAR(rasch.Students[s].Infit, student_infit[s], 1e-4) << "examinee " << s + 1;
    EXPECT_NEAR(rasch.Students[s].Outfit, student_outfit[s], 1e-4) << "examinee " << s + 1;
  }
  EXPECT_NEAR(rasch.PersonReliability, 0.827594, 1e-4);
}

// One score, one measure, finite at 0 and K; an item answered right by every
// informative examinee, or by none, is extreme and has no figures.
TEST(Rasch, ScoresShareMeasuresAndExtremeItemsStandApart) {
  // Item 4 right for everybody, item 5 for nobody; examinee 6 scores 0 on
  // the estimated items, examinee 7 all of them.
  const RaschFigures rasch =
      RaschOf({"11010", "10110", "01110", "11010", "00110", "00010", "11110", "10010"});
  ASSERT_TRUE(rasch.Estimated());
  EXPECT_TRUE(rasch.Items[3].Extreme);
  EXPECT_TRUE(rasch.Items[4].Extreme);
  EXPECT_TRUE(std::isnan(rasch.Items[3].Difficulty));
  EXPECT_TRUE(std::isnan(rasch.Items[4].Outfit));
  EXPECT_NEAR(rasch.Items[0].Difficulty + rasch.Items[1].Difficulty + rasch.Items[2].Difficulty, 0,
              1e-12);
  // Scores 2, 2, 2, 2 on items 1-3 for examinees 1 to 4: one measure.
  for (size_t s = 1; s < 4; ++s) {
    EXPECT_EQ(rasch.Students[s].Measure, rasch.Students[0].Measure);
    EXPECT_EQ(rasch.Students[s].Se, rasch.Students[0].Se);
  }
  for (const size_t s : {5, 6}) {
    EXPECT_TRUE(std::isfinite(rasch.Students[s].Measure)) << s;
    EXPECT_TRUE(std::isnan(rasch.Students[s].Infit)) << s;
  }
  EXPECT_LT(rasch.Students[5].Measure, rasch.Students[4].Measure);
  EXPECT_GT(rasch.Students[6].Measure, rasch.Students[0].Measure);
}

TEST(Rasch, RunsTheModelCannotBeEstimatedOn) {
  const struct {
    const char* why;
    std::vector<std::string> rows;
    RaschProblem problem;
  } cases[] = {
      {"one item", {"1", "0", "1"}, RaschProblem::kTooFewItems},
      {"every examinee all right or all wrong",
       {"111", "000", "111"},
       RaschProblem::kNoExamineeBetween},
      {"every item answered right by all who carry information, or by none",
       {"10", "11", "10"},
       RaschProblem::kEveryItemExtreme},
  };
  for (const auto& c : cases) {
    const auto out = RunOn(DataOf(c.rows));
    ASSERT_TRUE(out.Result.HasReached(Stage::kStudentCaution)) << c.why;
    EXPECT_EQ(out.Result.Context->Rasch.Problem, c.problem) << c.why;
    EXPECT_TRUE(out.Result.Context->Rasch.Items.empty()) << c.why;
  }
}

}  // namespace
}  // namespace vodeza
