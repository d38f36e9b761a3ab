// The modified caution index on hand-computed charts.
#include "sp/modified_caution.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vodeza
