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
#pragma once

#include <string_view>
#include <vector>

namespace vodeza {

struct ModifiedCautionIndices {
  std::vector<double> Students;  // one per row, in the order of the rows
  std::vector<double> Items;     // one per column, in S-P item order
};

// `rows` is the S-P chart: the students in S-P order (score descending), each
// a string of '1' (right) and '0' with the items in S-P order, all of the same
// length, fewer than 2^31 cells in all (the sums are kept in 32 bits; a
// larger chart throws std::length_error). Sums are exact; each index is their
// quotient in double precision.
ModifiedCautionIndices ComputeModifiedCaution(const std::vector<std::string_view>& rows);

}  // namespace vodeza
