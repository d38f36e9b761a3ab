// The modified caution index on hand-computed charts.
#include "sp/modified_caution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>

namespace vodeza {
namespace {

TEST(ModifiedCaution, TheReadmeExample) {
  // Four students, four items, both in S-P order: column totals 3, 3, 2, 1,
  // scores 3, 3, 2, 1.
  const auto indices = ComputeModifiedCaution({"1110", "1101", "1010", "0100"});
  // hand-computed: (W - R) / (largest - smallest), e.g. 1101: (2 - 1) / (8 - 6)
  EXPECT_EQ(indices.Students, (std::vector<double>{0, 1.0 / 2, 1.0 / 3, 0}));
  EXPECT_EQ(indices.Items, (std::vector<double>{0, 1.0 / 2, 1.0 / 3, 0}));
}

TEST(ModifiedCaution, RunsFromZeroToOneAndIsZeroWithoutADenominator) {
  struct Case {
    std::vector<std::string_view> rows;
    std::vector<double> students;
    std::vector<double> items;
  };
  const Case cases[] = {
      // The last student answers right only the item least answered right.
      {{"1110", "1100", "1000", "0001"}, {0, 0, 0, 1}, {0, 0, 0, 1}},
      // A perfect staircase is regular throughout.
      {{"111", "110", "100", "000"}, {0, 0, 0, 0}, {0, 0, 0}},
      // Equal column totals leave no room between largest and smallest.
      {{"10", "01"}, {0, 0}, {0, 0}},
      {{}, {}, {}},
  };
  for (const auto& c : cases) {
    const auto indices = ComputeModifiedCaution(c.rows);
    EXPECT_EQ(indices.Students, c.students) << c.rows.size();
    EXPECT_EQ(indices.Items, c.items) << c.rows.size();
  }
}

// The index of one line of the chart as the definition reads: `line` holds
// the line's 0/1 answers, `totals` the other direction's totals, both in S-P
// order.
double ByDefinition(const std::vector<int>& line, const std::vector<long long>& totals) {
  const size_t s = static_cast<size_t>(std::count(line.begin(), line.end(), 1));
  long long w = 0, r = 0;
  for (size_t j = 0; j < line.size(); ++j) {
    if (j < s && line[j] == 0) w += totals[j];
    if (j >= s && line[j] == 1) r += totals[j];
  }
  std::vector<long long> sorted = totals;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  const long long largest = std::accumulate(sorted.begin(), sorted.begin() + s, 0LL);
  const long long smallest = std::accumulate(sorted.end() - s, sorted.end(), 0LL);
  if (largest == smallest) return 0;
  return static_cast<double>(w - r) / static_cast<double>(largest - smallest);
}

// Random charts put in S-P order (rows by score, columns by total, ties as
// they fall), dense and sparse, with many equal totals and some none.
TEST(ModifiedCaution, AgreesWithTheDefinitionOnRandomCharts) {
  std::mt19937 random(20240611);
  const struct {
    size_t n, k;
    double p;
  } shapes[] = {{1, 1, 0.5},    {7, 3, 0.5},     {40, 25, 0.7},
                {300, 60, 0.2}, {257, 250, 0.5}, {64, 16, 0.95}};
  for (const auto& shape : shapes) {
    std::bernoulli_distribution right(shape.p);
    std::vector<std::vector<int>> cells(shape.n, std::vector<int>(shape.k));
    for (auto& row : cells) {
      for (int& cell : row) cell = right(random);
    }
    std::vector<long long> column_totals(shape.k, 0);
    for (const auto& row : cells) {
      for (size_t j = 0; j < shape.k; ++j) column_totals[j] += row[j];
    }
    std::vector<size_t> columns(shape.k);
    std::iota(columns.begin(), columns.end(), 0);
    std::stable_sort(columns.begin(), columns.end(),
                     [&](size_t a, size_t b) { return column_totals[a] > column_totals[b]; });
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
      return std::count(a.begin(), a.end(), 1) > std::count(b.begin(), b.end(), 1);
    });
    std::vector<std::vector<int>> chart(shape.n, std::vector<int>(shape.k));
    std::vector<std::vector<int>> by_column(shape.k, std::vector<int>(shape.n));
    std::vector<std::string> texts(shape.n);
    for (size_t i = 0; i < shape.n; ++i) {
      for (size_t j = 0; j < shape.k; ++j) {
        chart[i][j] = by_column[j][i] = cells[i][columns[j]];
        texts[i] += chart[i][j] == 1 ? '1' : '0';
      }
    }
    std::vector<long long> scores(shape.n), totals(shape.k);
    for (size_t i = 0; i < shape.n; ++i) {
      scores[i] = std::count(chart[i].begin(), chart[i].end(), 1);
    }
    for (size_t j = 0; j < shape.k; ++j) {
      totals[j] = std::count(by_column[j].begin(), by_column[j].end(), 1);
    }

    const auto indices = ComputeModifiedCaution({texts.begin(), texts.end()});
    ASSERT_EQ(indices.Students.size(), shape.n);
    ASSERT_EQ(indices.Items.size(), shape.k);
    for (size_t i = 0; i < shape.n; ++i) {
      EXPECT_EQ(indices.Students[i], ByDefinition(chart[i], totals)) << shape.n << " row " << i;
    }
    for (size_t j = 0; j < shape.k; ++j) {
      EXPECT_EQ(indices.Items[j], ByDefinition(by_column[j], scores)) << shape.n << " col " << j;
    }
  }
}

}  // namespace
}  // namespace vodeza
