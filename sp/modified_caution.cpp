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
    for (size_t j = 0; j < k; ++j) {
      const long long u = rows[i][j] == '1';
      score[i] += u;
      right[j] += u;
    }
  }
  const std::vector<long long> first_right = RunningSums(right);
  const std::vector<long long> first_score = RunningSums(score);

  ModifiedCautionIndices indices;
  indices.Students.resize(n);
  // Per column, W and R gathered row by row: rows above the column's number
  // right are the expected right answers, rows below it the unexpected ones.
  std::vector<long long> column_w(k, 0), column_r(k, 0);
  for (size_t i = 0; i < n; ++i) {
    const auto s = static_cast<size_t>(score[i]);
    long long w = 0, r = 0;
    for (size_t j = 0; j < k; ++j) {
      const bool u = rows[i][j] == '1';
      if (j < s) {
        w += u ? 0 : right[j];
      } else {
        r += u ? right[j] : 0;
      }
      if (static_cast<long long>(i) < right[j]) {
        column_w[j] += u ? 0 : score[i];
      } else {
        column_r[j] += u ? score[i] : 0;
      }
    }
    indices.Students[i] = Index(w, r, first_right, s);
  }
  indices.Items.resize(k);
  for (size_t j = 0; j < k; ++j) {
    indices.Items[j] = Index(column_w[j], column_r[j], first_score, static_cast<size_t>(right[j]));
  }
  return indices;
}

}  // namespace vodeza
