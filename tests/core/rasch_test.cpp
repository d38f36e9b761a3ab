// The Rasch model: difficulties and their errors against R's eRm on published
// data, Warm's measures, the fit mean squares and their standardized values
// against an independent computation, the items and examinees that underfit,
// the small runs, and the runs the model cannot be estimated on.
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
using testing::ExampleBytes;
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

RaschFigures RaschOfData(const std::string& bytes) {
  const auto out = RunOn(bytes);
  EXPECT_TRUE(out.Result.HasReached(Stage::kStudentCaution));
  return out.Result.Context->Rasch;
}

RaschFigures RaschOf(const std::vector<std::string>& rows) { return RaschOfData(DataOf(rows)); }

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
  EXPECT_EQ(rasch.PersonReliabilityNote, ReliabilityNote::kNone);
  EXPECT_EQ(rasch.Examinees, 100);
  EXPECT_FALSE(rasch.FewExaminees || rasch.FewItems);
}

// Hand-computed: (MS^(1/3) - 1)(3 / q) + q / 3, q the square root of the
// variance, at most sqrt(2).
TEST(Rasch, StandardizedFitByTheCubeRoot) {
  const struct {
    double mean_square, variance, zstd;
  } cases[] = {
      {1, 0.04, 0.2 / 3},                               // at 1 only q / 3 is left
      {8, 1, 1 * 3 / 1.0 + 1 / 3.0},                    // cube root 2
      {0.125, 0.25, -0.5 * 3 / 0.5 + 0.5 / 3},          // cube root 0.5
      {8, 9, 3 / std::sqrt(2.0) + std::sqrt(2.0) / 3},  // q 3 held at sqrt(2)
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(StandardizedFit(c.mean_square, c.variance), c.zstd, 1e-12)
        << c.mean_square << " " << c.variance;
  }
  EXPECT_TRUE(std::isnan(StandardizedFit(1.2, 0)));
  EXPECT_TRUE(std::isnan(StandardizedFit(kNoFigure, 0.1)));
}

// What tests/data/fit_reference.py prints for tests/data/raschdat1.txt (plain
// Python, Wright and Masters' moments, over eRm's difficulties).
TEST(Rasch, StandardizedFitAsComputedApart) {
  const RaschFigures rasch = RaschOf(Raschdat1());
  ASSERT_TRUE(rasch.Estimated());
  const double infit_zstd[] = {-0.339420, 0.677019,  -0.615142, -1.187396, 0.793640,  1.821981,
                               -0.452842, -0.669013, -0.790001, -0.798176, 0.313142,  -1.217591,
                               -0.198958, 0.170730,  0.164093,  -0.107072, 1.574287,  0.943067,
                               -0.342304, 1.359830,  -1.091841, -1.350020, 0.515591,  0.377485,
                               -1.090622, -0.686133, 0.186506,  -1.925824, -1.122393, 0.047436};
  const double outfit_zstd[] = {-0.776581, -0.054548, -0.110155, -0.971428, 0.379161,  1.494930,
                                -0.891904, 0.075343,  -1.028371, -0.598069, 0.156448,  -0.634254,
                                -0.424058, 0.503986,  0.764497,  -0.217552, 1.286975,  1.343899,
                                -0.247444, 0.733241,  -0.203902, -1.464709, 0.391828,  0.663440,
                                -1.210000, -0.476091, -0.253762, -1.824794, -0.909053, 0.579702};
  for (size_t i = 0; i < std::size(infit_zstd); ++i) {
    EXPECT_NEAR(rasch.Items[i].InfitZstd, infit_zstd[i], 1e-4) << "item " << i + 1;
    EXPECT_NEAR(rasch.Items[i].OutfitZstd, outfit_zstd[i], 1e-4) << "item " << i + 1;
    EXPECT_FALSE(rasch.Items[i].Underfit || rasch.Items[i].Overfit) << "item " << i + 1;
  }
  const double student_infit_zstd[] = {-0.162718, 0.077860, 0.030503, -0.356194, -0.023313};
  const double student_outfit_zstd[] = {-0.204213, 0.282097, -0.210259, -0.499412, -0.080022};
  for (size_t s = 0; s < std::size(student_infit_zstd); ++s) {
    EXPECT_NEAR(rasch.Students[s].InfitZstd, student_infit_zstd[s], 1e-4) << "examinee " << s + 1;
    EXPECT_NEAR(rasch.Students[s].OutfitZstd, student_outfit_zstd[s], 1e-4) << "examinee " << s + 1;
  }
}

// examples/class40.txt: 24 of its 30 items have a mean square outside
// 0.7-1.3, but among 39 examinees only four are noisier than chance; three
// are more regular than the model expects. The figures are what
// tests/data/fit_reference.py prints for it (its own conditional maximum
// likelihood, in plain Python).
TEST(Rasch, UnderfitIsNoiseBeyondChance) {
  const RaschFigures rasch = RaschOfData(ExampleBytes("class40.txt"));
  ASSERT_TRUE(rasch.Estimated());
  EXPECT_EQ(rasch.Examinees, 39);
  EXPECT_FALSE(rasch.FewExaminees || rasch.FewItems);
  const struct {
    int item;
    double infit, infit_zstd, outfit, outfit_zstd;
    bool underfit, overfit;
  } items[] = {
      {5, 1.580610, 2.539710, 1.861771, 1.531600, true, false},    // infit alone
      {27, 0.968978, -0.039820, 4.141264, 2.044901, true, false},  // outfit alone
      {28, 1.541243, 2.063211, 2.524564, 2.044220, true, false},
      {30, 1.697927, 2.487018, 4.334067, 2.484011, true, false},
      {11, 1.234829, 1.159332, 1.582500, 1.147590, false, false},  // above 1.3, chance
      {15, 1.334512, 1.478787, 1.641344, 1.013068, false, false},  // both above, chance
      {14, 1.424616, 1.139789, 0.876200, 0.379981, false, false},
      {2, 0.423548, -2.083113, 0.175928, -0.461273, false, true},  // regular
      {24, 0.567443, -2.124447, 0.380122, -1.213188, false, true},
      {1, 0.571382, -1.910545, 0.336143, -0.669035, false, false},  // low, chance
  };
  for (const auto& c : items) {
    const RaschItemFigures& item = rasch.Items[static_cast<size_t>(c.item - 1)];
    EXPECT_NEAR(item.Infit, c.infit, 1e-5) << "item " << c.item;
    EXPECT_NEAR(item.InfitZstd, c.infit_zstd, 1e-5) << "item " << c.item;
    EXPECT_NEAR(item.Outfit, c.outfit, 1e-5) << "item " << c.item;
    EXPECT_NEAR(item.OutfitZstd, c.outfit_zstd, 1e-5) << "item " << c.item;
    EXPECT_EQ(item.Underfit, c.underfit) << "item " << c.item;
    EXPECT_EQ(item.Overfit, c.overfit) << "item " << c.item;
  }
  std::vector<int> underfit, overfit, underfit_students, overfit_students;
  for (size_t j = 0; j < rasch.Items.size(); ++j) {
    if (rasch.Items[j].Underfit) underfit.push_back(static_cast<int>(j + 1));
    if (rasch.Items[j].Overfit) overfit.push_back(static_cast<int>(j + 1));
  }
  for (size_t s = 0; s < rasch.Students.size(); ++s) {
    if (rasch.Students[s].Underfit) underfit_students.push_back(static_cast<int>(s + 1));
    if (rasch.Students[s].Overfit) overfit_students.push_back(static_cast<int>(s + 1));
  }
  EXPECT_EQ(underfit, (std::vector<int>{5, 27, 28, 30}));
  EXPECT_EQ(overfit, (std::vector<int>{2, 3, 24}));
  // Examinee 31 (outfit 8.52, ZSTD 2.68); examinee 4 (infit 0.44, ZSTD -2.70).
  EXPECT_EQ(underfit_students, (std::vector<int>{31}));
  EXPECT_EQ(overfit_students, (std::vector<int>{4}));
  EXPECT_NEAR(rasch.Students[30].OutfitZstd, 2.683069, 1e-5);
  EXPECT_NEAR(rasch.Students[3].InfitZstd, -2.702232, 1e-5);
}

// The person reliability where the formula breaks down, and the runs below
// the minimums. The variance of the measures and the mean squared error are
// taken again here from the records' measures and errors.
TEST(Rasch, SmallRunsReliabilityAndRoughness) {
  const struct {
    const char* why;
    std::vector<std::string> rows;
    ReliabilityNote note;
    int examinees, items;
  } cases[] = {
      // Item 1 right for nobody; each examinee one of the other three: one
      // measure, a variance of 0 that the sums left at 1e-17.
      {"3 x 4, one score", {"0001", "0010", "0100"}, ReliabilityNote::kNoSpread, 3, 3},
      {"3 x 4, error above spread",
       {"0000", "0001", "0110"},
       ReliabilityNote::kErrorAboveSpread,
       2,
       3},
      {"6 x 4",
       {"1100", "1010", "0111", "1110", "1000", "0110"},
       ReliabilityNote::kErrorAboveSpread,
       6,
       4},
  };
  for (const auto& c : cases) {
    const RaschFigures rasch = RaschOf(c.rows);
    ASSERT_TRUE(rasch.Estimated()) << c.why;
    EXPECT_EQ(rasch.PersonReliabilityNote, c.note) << c.why;
    EXPECT_EQ(rasch.Examinees, c.examinees) << c.why;
    EXPECT_EQ(rasch.EstimatedItems, c.items) << c.why;
    EXPECT_TRUE(rasch.FewExaminees && rasch.FewItems) << c.why;
    double sum = 0, squares = 0, errors = 0;
    int count = 0;
    for (const RaschStudentFigures& student : rasch.Students) {
      if (std::isnan(student.Infit)) continue;  // a score of 0 or all
      sum += student.Measure;
      squares += student.Measure * student.Measure;
      errors += student.Se * student.Se;
      ++count;
    }
    ASSERT_EQ(count, c.examinees) << c.why;
    const double spread = (squares - sum * sum / count) / (count - 1);
    if (c.note == ReliabilityNote::kNoSpread) {
      EXPECT_NEAR(spread, 0, 1e-12) << c.why;
      EXPECT_TRUE(std::isnan(rasch.PersonReliability)) << c.why;
    } else {
      EXPECT_LT((spread - errors / count) / spread, 0) << c.why;
      EXPECT_EQ(rasch.PersonReliability, 0) << c.why;
    }
  }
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
    int examinees, items;  // those the model had when it stopped
  } cases[] = {
      {"one item", {"1", "0", "1"}, RaschProblem::kTooFewItems, 0, 0},
      {"every examinee all right or all wrong",
       {"111", "000", "111"},
       RaschProblem::kNoExamineeBetween,
       0,
       3},
      {"every item answered right by all who carry information, or by none",
       {"10", "11", "10"},
       RaschProblem::kEveryItemExtreme,
       2,
       2},
      {"the two who carry information answer alike",
       {"0000", "0001", "0001"},
       RaschProblem::kEveryItemExtreme,
       2,
       4},
      // Not every item extreme: one examinee cannot compare them.
      {"one mid score among full marks",
       {"1111", "1111", "1111", "1100", "1111"},
       RaschProblem::kOneExamineeBetween,
       1,
       4},
      // Items 1 and 4 alike for examinees 2 and 3, who then score 0 and 2 of 2.
      {"all or none once items are set aside",
       {"0000", "0001", "0111"},
       RaschProblem::kNoExamineeBetween,
       0,
       2},
  };
  for (const auto& c : cases) {
    const auto out = RunOn(DataOf(c.rows));
    ASSERT_TRUE(out.Result.HasReached(Stage::kStudentCaution)) << c.why;
    const RaschFigures& rasch = out.Result.Context->Rasch;
    EXPECT_EQ(rasch.Problem, c.problem) << c.why;
    EXPECT_TRUE(rasch.Items.empty()) << c.why;
    EXPECT_TRUE(std::isnan(rasch.PersonReliability)) << c.why;
    EXPECT_EQ(rasch.Examinees, c.examinees) << c.why;
    EXPECT_EQ(rasch.EstimatedItems, c.items) << c.why;
  }
}

}  // namespace
}  // namespace vodeza
