#include "bench/generate.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace vodeza::bench {

std::string GenerateDataFile(const DataShape& shape) {
  std::mt19937 random(shape.Seed);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::normal_distribution<double> normal(0, 1);
  const int k = shape.Items;

  // The test from its own seed, or from the one seed of the whole file.
  std::mt19937 test_random(shape.TestSeed);
  std::normal_distribution<double> test_normal(0, 1);
  std::mt19937& test = shape.TestSeed != 0 ? test_random : random;
  std::normal_distribution<double>& test_difficulty = shape.TestSeed != 0 ? test_normal : normal;
  std::string key, options;
  std::vector<double> difficulty(static_cast<size_t>(k));
  for (int j = 0; j < k; ++j) {
    key.push_back(static_cast<char>('1' + test() % 4));
    options.push_back('4');
    difficulty[j] = test_difficulty(test);
  }
  char control[32];
  std::snprintf(control, sizeof control, "%03d 0 9 %02d %c", k, shape.IdLength,
                shape.Criterion ? 'Y' : 'N');
  std::string out;
  out.reserve(static_cast<size_t>(shape.Examinees) * (shape.IdLength + k + 10) + 1024);
  out += control;
  out += "\r\n" + key + "\r\n" + options + "\r\nbenchmark\r\n";
  for (int i = 0; i < shape.Examinees; ++i) {
    std::string id = std::to_string(i + 1);
    id.insert(0, static_cast<size_t>(std::max(0, shape.IdLength - static_cast<int>(id.size()))),
              '0');
    out += id.substr(id.size() - static_cast<size_t>(shape.IdLength));
    const double ability = normal(random);
    for (int j = 0; j < k; ++j) {
      const double p = 1 / (1 + std::exp(-1.7 * (ability - difficulty[j])));
      if (uniform(random) < p) {
        out.push_back(key[j]);
      } else {
        out.push_back(static_cast<char>('0' + random() % 6));
      }
    }
    if (shape.Criterion) {
      char value[32];
      std::snprintf(value, sizeof value, " %.1f", 60 + 10 * ability + 5 * normal(random));
      out += value;
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace vodeza::bench
