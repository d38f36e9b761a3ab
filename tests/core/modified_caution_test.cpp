// The modified caution index: hand-computed charts, and the definition
// applied to the S-P chart of generated classes.
#include "sp/modified_caution.h"

#include <gtest/gtest.h>

#include "sp/sp_order.h"
#include "testdata/generated_data.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::RunOn;

// The records of a chart given as its rows (key "1..1", a right answer "1"
// and a wrong one "2", two-digit IDs) once the caution indices stand; a class
// of two goes no further than its item analysis.
RunContext RunOfChart(const std::vector<std::string>& rows) {
  const std::string k = std::to_string(rows[0].size());
  std::vector<std::string> lines = {std::string(3 - k.size(), '0') + k + " 0 9 02 N",
                                    std::string(rows[0].size(), '1'),
                                    std::string(rows[0].size(), '4'), "chart"};
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string line = (i < 9 ? "0" : "") + std::to_string(i + 1);
    for (const char u : rows[i]) line += u == '1' ? '1' : '2';
    lines.push_back(line);
  }
  RunContext records;
  RunOn(testing::DataFile(lines), [&](testing::RunSettings& settings) {
    settings.OnStage = [&](Stage stage, const RunContext& run) {
      if (stage == Stage::kStudentCaution) records = run;
    };
  });
  return records;
}

TEST(ModifiedCaution, HandComputedCharts) {
  struct Case {
    std::vector<std::string> rows;  // students and items both in S-P order
    std::vector<double> students;
    std::vector<double> items;
  };
  const Case cases[] = {
      // Column totals 3, 3, 2, 1 and scores 3, 3, 2, 1; by hand,
      // (W - R) / (largest - smallest), e.g. 1101: (2 - 1) / (8 - 6).
      {{"1110", "1101", "1010", "0100"}, {0, 1.0 / 2, 1.0 / 3, 0}, {0, 1.0 / 2, 1.0 / 3, 0}},
      // The last student answers right only the item least answered right.
      {{"1110", "1100", "1000", "0001"}, {0, 0, 0, 1}, {0, 0, 0, 1}},
      // A perfect staircase is regular throughout.
      {{"111", "110", "100", "000"}, {0, 0, 0, 0}, {0, 0, 0}},
      // Equal column totals leave no room between largest and smallest.
      {{"10", "01"}, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows[0]);
    const RunContext run = RunOfChart(c.rows);
    std::vector<double> students, items;
    for (const Student& student : run.Students) students.push_back(student.ModifiedCaution);
    for (const Item& item : run.Items) items.push_back(item.ModifiedCaution);
    EXPECT_EQ(students, c.students);
    EXPECT_EQ(items, c.items);
  }
}

// The index as defined, on the laid-out S-P chart: W the totals of the
// columns before the row's score that it misses, R those after it that it
// answers right; columns are read the same way down the rows.
TEST(ModifiedCaution, FollowsTheDefinitionOnGeneratedClasses) {
  for (const uint64_t seed : {3, 17, 40}) {
    SCOPED_TRACE(seed);
    testing::GeneratedDataOptions options;
    options.Items = 23;
    options.Examinees = 57;
    const auto result = RunOn(testing::GeneratedDataFile(seed, options)).Result;
    ASSERT_EQ(result.Outcome, RunOutcome::kCompleted);
    const RunContext& run = *result.Context;
    const size_t n = run.SpStudents.size(), k = run.SpItems.size();
    const std::string chart = SpChartRows(run);
    auto u = [&](size_t row, size_t column) { return chart[row * k + column] == '1'; };
    std::vector<long long> column_totals(k, 0), row_totals(n, 0);
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = 0; j < k; ++j) {
        column_totals[j] += u(i, j);
        row_totals[i] += u(i, j);
      }
    }
    // The index of one line, row or column: `right(x)` its answer at
    // position x of the other dimension, whose totals are `other` (sorted
    // from the largest, as the chart stands) and `total` its own total.
    auto index = [](auto right, const std::vector<long long>& other, size_t total) {
      long long w = 0, r = 0, largest = 0, smallest = 0;
      for (size_t x = 0; x < other.size(); ++x) {
        if (x < total) {
          w += !right(x) * other[x];
          largest += other[x];
          smallest += other[other.size() - 1 - x];
        } else {
          r += right(x) * other[x];
        }
      }
      const long long room = largest - smallest;
      return room == 0 ? 0.0 : static_cast<double>(w - r) / static_cast<double>(room);
    };
    for (size_t i = 0; i < n; ++i) {
      const double expected = index([&](size_t j) { return u(i, j); }, column_totals,
                                    static_cast<size_t>(row_totals[i]));
      EXPECT_EQ(run.Students[run.SpStudents[i]].ModifiedCaution, expected) << "S-P row " << i;
    }
    for (size_t j = 0; j < k; ++j) {
      const double expected = index([&](size_t i) { return u(i, j); }, row_totals,
                                    static_cast<size_t>(column_totals[j]));
      EXPECT_EQ(run.Items[run.SpItems[j]].ModifiedCaution, expected) << "S-P column " << j;
    }
  }
}

}  // namespace
}  // namespace vodeza
