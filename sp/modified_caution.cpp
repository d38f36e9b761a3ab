#include "sp/modified_caution.h"

#include <algorithm>
#include <functional>

namespace vodeza {
namespace {

// Running sums of totals sorted from the largest: the largest t sum to
// first[t], the smallest t to first[size] - first[size - t].
std::vector<long long> RunningSums(std::vector<long long> totals) {
  std::sort(totals.begin(), totals.end(), std::greater<>());
  std::vector<long long> first(totals.size() + 1, 0);
  for (size_t t = 0; t < totals.size(); ++t) first[t + 1] = first[t] + totals[t];
  return first;
}

// Adds a row's right answers to the column totals. The totals never share
// memory with the row: saying so lets the loop vectorise.
void AddRightAnswers(const char* __restrict row, long long* __restrict totals, size_t k) {
  for (size_t j = 0; j < k; ++j) totals[j] += row[j] == '1';
}

// Adds the score of the row at S-P position `position` to the columns it
// answers right: to every such column, and to those whose number right
// reaches below the row.
void AddRowScore(const char* __restrict row, long long position, long long score,
                 const long long* __restrict right, long long* __restrict right_all,
                 long long* __restrict right_above, size_t k) {
  for (size_t j = 0; j < k; ++j) {
    const long long v = (row[j] == '1') * score;
    right_all[j] += v;
    right_above[j] += (position < right[j]) * v;
  }
}

double Index(long long w, long long r, const std::vector<long long>& first, size_t total) {
  const size_t size = first.size() - 1;
  const long long largest = first[total];
  const long long smallest = first[size] - first[size - total];
  if (largest == smallest) return 0;
  return static_cast<double>(w - r) / static_cast<double>(largest - smallest);
}

}  // namespace

ModifiedCautionIndices ComputeModifiedCaution(const std::vector<std::string_view>& rows) {
  const size_t n = rows.size();
  const size_t k = n == 0 ? 0 : rows[0].size();
  std::vector<long long> score(n, 0), right(k, 0);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view row = rows[i];
    score[i] = std::count(row.begin(), row.end(), '1');
    AddRightAnswers(row.data(), right.data(), k);
  }
  const std::vector<long long> first_right = RunningSums(right);
  const std::vector<long long> first_score = RunningSums(score);

  ModifiedCautionIndices indices;
  indices.Students.resize(n);
  // Per column, the scores of its right answers in all rows and in the rows
  // above its number right: W is what the rows above miss of their scores, R
  // what the rows below answer right. Rows are read once each.
  std::vector<long long> first_rows(n + 1, 0);
  for (size_t i = 0; i < n; ++i) first_rows[i + 1] = first_rows[i] + score[i];
  std::vector<long long> right_all(k, 0), right_above(k, 0);
  for (size_t i = 0; i < n; ++i) {
    const std::string_view row = rows[i];
    const auto s = static_cast<size_t>(score[i]);
    long long w = 0, r = 0;
    // Products rather than branches: the patterns are what a branch predictor
    // cannot learn, and the loops vectorise.
    for (size_t j = 0; j < s; ++j) w += (row[j] != '1') * right[j];
    for (size_t j = s; j < k; ++j) r += (row[j] == '1') * right[j];
    indices.Students[i] = Index(w, r, first_right, s);
    AddRowScore(row.data(), static_cast<long long>(i), score[i], right.data(), right_all.data(),
                right_above.data(), k);
  }
  indices.Items.resize(k);
  for (size_t j = 0; j < k; ++j) {
    const long long above = first_rows[static_cast<size_t>(right[j])];
    const long long w = above - right_above[j];
    const long long r = right_all[j] - right_above[j];
    indices.Items[j] = Index(w, r, first_score, static_cast<size_t>(right[j]));
  }
  return indices;
}

}  // namespace vodeza
