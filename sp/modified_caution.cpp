#include "sp/modified_caution.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace vodeza {
namespace {

// Running sums of totals in the order they stand: the first t sum to
// first[t].
std::vector<long long> PrefixSums(const std::vector<int32_t>& totals) {
  std::vector<long long> first(totals.size() + 1, 0);
  for (size_t t = 0; t < totals.size(); ++t) first[t + 1] = first[t] + totals[t];
  return first;
}

// Running sums of totals sorted from the largest: the largest t sum to
// first[t], the smallest t to first[size] - first[size - t].
std::vector<long long> RunningSums(std::vector<int32_t> totals) {
  std::sort(totals.begin(), totals.end(), std::greater<>());
  return PrefixSums(totals);
}

// A row's score. Counted in 32 bits: std::count's 64-bit count vectorises at
// half the width.
int32_t Score(std::string_view row) {
  int32_t score = 0;
  for (const char c : row) score += c == '1';
  return score;
}

// Adds a row's right answers to the column totals, and its score to the
// columns it answers right. Selects rather than branches (the patterns are
// what a branch predictor cannot learn) in 32 bits: the loop vectorises, and
// the arrays never share memory.
void AddRow(const char* __restrict row, int32_t score, int32_t* __restrict right,
            int32_t* __restrict right_scores, size_t k) {
  for (size_t j = 0; j < k; ++j) {
    const bool u = row[j] == '1';
    right[j] += u;
    right_scores[j] += score & -static_cast<int32_t>(u);
  }
}

// The column totals of the columns a row answers right. Every total is read
// and masked: a select that may skip the read becomes a branch.
int32_t RightTotals(const char* __restrict row, const int32_t* __restrict right, size_t k) {
  int32_t sum = 0;
  for (size_t j = 0; j < k; ++j) sum += right[j] & -static_cast<int32_t>(row[j] == '1');
  return sum;
}

// W - R over the largest value it can take for a total of `total`.
double Index(long long w_minus_r, const std::vector<long long>& first, size_t total) {
  const size_t size = first.size() - 1;
  const long long largest = first[total];
  const long long smallest = first[size] - first[size - total];
  if (largest == smallest) return 0;
  return static_cast<double>(w_minus_r) / static_cast<double>(largest - smallest);
}

}  // namespace

ModifiedCautionIndices ComputeModifiedCaution(const std::vector<std::string_view>& rows) {
  const size_t n = rows.size();
  const size_t k = n == 0 ? 0 : rows[0].size();
  // Every sum below is at most the chart's number of cells.
  if (k > 0 && n > static_cast<size_t>(INT32_MAX) / k) {
    throw std::length_error("ComputeModifiedCaution: too many cells for 32-bit sums");
  }

  // The row scores, the column totals, and per column the scores of the rows
  // that answer it right; rows are read twice in all.
  std::vector<int32_t> score(n, 0), right(k, 0), right_scores(k, 0);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view row = rows[i];
    score[i] = Score(row);
    AddRow(row.data(), score[i], right.data(), right_scores.data(), k);
  }
  const std::vector<long long> first_right = RunningSums(right);
  const std::vector<long long> first_score = RunningSums(score);

  // For a row of total s, W is what its first s columns' totals miss and R
  // what it answers right beyond them: W - R is the sum of the first s column
  // totals less the totals of the columns it answers right. A column is read
  // the same way with the rows' scores.
  ModifiedCautionIndices indices;
  indices.Students.resize(n);
  const std::vector<long long> first_columns = PrefixSums(right);
  for (size_t i = 0; i < n; ++i) {
    const auto s = static_cast<size_t>(score[i]);
    const long long w_minus_r = first_columns[s] - RightTotals(rows[i].data(), right.data(), k);
    indices.Students[i] = Index(w_minus_r, first_right, s);
  }
  indices.Items.resize(k);
  const std::vector<long long> first_rows = PrefixSums(score);
  for (size_t j = 0; j < k; ++j) {
    const auto total = static_cast<size_t>(right[j]);
    indices.Items[j] = Index(first_rows[total] - right_scores[j], first_score, total);
  }
  return indices;
}

}  // namespace vodeza
