// The modified caution index of Harnisch and Linn, for every student and every
// item of the S-P chart.
//
// For a row of total s in a chart whose K columns stand in S-P order (column
// totals n(1) >= n(2) >= ... >= n(K)), with u(j) = 1 for a right answer:
//
//   MCI = (sum over j <= s of (1 - u(j)) n(j) - sum over j > s of u(j) n(j))
//         / (sum of the s largest n(j) - sum of the s smallest n(j))
//
// The numerator is the caution index's W - R; the denominator is the largest
// value W - R can take for a total of s, so the index lies between 0 (the
// regular pattern: right on the s columns most answered right) and 1 (right on
// the s columns least answered right). It is 0 when the denominator is 0: a
// row of total 0 or K, or columns whose totals are all equal. A column (an
// item) is read the same way, with the students' scores in S-P order in place
// of the column totals and its number right in place of s. Equal totals may
// stand in either order: the index does not change.
//
// As the row holds exactly s right answers, W - R is the sum of the s largest
// n(j) less the sum of u(j) n(j) over all columns, in whatever order they
// stand; the caution steps (sp/caution.h) compute it so and give every
// student and item its index.
#pragma once

#include <cstddef>
#include <vector>

namespace vodeza {

// The index of a row or column whose W - R is `w_minus_r` and whose total is
// `total`; `first[t]` is the sum of the t largest totals of the other
// dimension (first[0] = 0, up to all of them). Sums are exact; the index is
// their quotient in double precision.
double ModifiedCautionIndex(long long w_minus_r, const std::vector<long long>& first, size_t total);

}  // namespace vodeza
