// Deterministic data files of any size for benchmarks: examinees answer
// after a simple ability model, so scores, numbers right and caution indices
// spread as in a real class.
#pragma once

#include <cstdint>
#include <string>

namespace vodeza::bench {

struct DataShape {
  int Examinees = 10000;
  int Items = 250;
  int IdLength = 8;
  bool Criterion = true;
  uint32_t Seed = 1;
  // When not 0, the key and the items' difficulties come from this seed and
  // the answers from Seed: classes of one test.
  uint32_t TestSeed = 0;
};

// The whole data file, code page 950 with CR LF.
std::string GenerateDataFile(const DataShape& shape);

}  // namespace vodeza::bench
