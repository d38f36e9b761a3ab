#include "sp/modified_caution.h"

namespace vodeza {

double ModifiedCautionIndex(long long w_minus_r, const std::vector<long long>& first,
                            size_t total) {
  const size_t size = first.size() - 1;
  const long long largest = first[total];
  const long long smallest = first[size] - first[size - total];
  if (largest == smallest) return 0;
  return static_cast<double>(w_minus_r) / static_cast<double>(largest - smallest);
}

}  // namespace vodeza
