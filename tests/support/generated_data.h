// Data files made from a seed: the same seed, size and options give the same
// bytes on every platform and compiler, so a report of a generated file can
// be kept as a golden copy. Only integer arithmetic on a PRNG of our own
// (SplitMix64) is used: the standard distributions differ between libraries.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vodeza::testing {

// SplitMix64: a 64-bit state stepped by a fixed odd constant and mixed.
class SeededNumbers {
 public:
  explicit SeededNumbers(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number from 0 to `bound` - 1 (the slight bias of the modulo does
  // not matter for test data).
  int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }

 private:
  uint64_t state_;
};

struct GeneratedDataOptions {
  int Items = 20;
  int Examinees = 30;
  bool Criterion = false;
  int IdLength = 9;
  // Each item has from MinOptions to MaxOptions options (1 to 9).
  int MinOptions = 4;
  int MaxOptions = 4;
  // A wrong answer is any of the ten digits (blank 0, omitted 9 and digits
  // past the options included), not only another option.
  bool AnyDigit = false;
  std::string Label = "generated";
};

// A data file (ASCII, CR LF ends) of examinees whose chance of a right answer
// grows with their ability and falls with the item's difficulty, both drawn
// from `seed`. IDs are the examinee's number, zero-padded; the criterion, when
// asked for, follows the answers after a space as a number with two decimals
// that rises with the ability.
inline std::string GeneratedDataFile(uint64_t seed, const GeneratedDataOptions& options) {
  SeededNumbers numbers(seed);
  const int k = options.Items;
  std::string options_line, key;
  std::string bytes;
  char control[32];
  std::snprintf(control, sizeof control, "%03d 0 9 %02d %c", k, options.IdLength,
                options.Criterion ? 'Y' : 'N');
  std::vector<int> difficulties(static_cast<size_t>(k));
  for (int j = 0; j < k; ++j) {
    const int count =
        options.MinOptions + numbers.Below(options.MaxOptions - options.MinOptions + 1);
    options_line += static_cast<char>('0' + count);
    key += static_cast<char>('1' + numbers.Below(count));
    difficulties[static_cast<size_t>(j)] = numbers.Below(100);
  }
  bytes +=
      std::string(control) + "\r\n" + key + "\r\n" + options_line + "\r\n" + options.Label + "\r\n";
  for (int i = 0; i < options.Examinees; ++i) {
    std::string id = std::to_string(i + 1);
    if (static_cast<int>(id.size()) < options.IdLength) {
      id.insert(0, static_cast<size_t>(options.IdLength) - id.size(), '0');
    }
    std::string line = id.substr(id.size() - static_cast<size_t>(options.IdLength));
    const int ability = numbers.Below(100);
    for (int j = 0; j < k; ++j) {
      int chance = 50 + ability - difficulties[static_cast<size_t>(j)];
      chance = chance < 5 ? 5 : chance > 95 ? 95 : chance;
      const char right = key[static_cast<size_t>(j)];
      if (numbers.Below(100) < chance) {
        line += right;
        continue;
      }
      const int wrong_count = options.AnyDigit ? 10 : options_line[static_cast<size_t>(j)] - '0';
      char wrong = static_cast<char>((options.AnyDigit ? '0' : '1') + numbers.Below(wrong_count));
      // A wrong answer drawn as the key is moved on to the next choice.
      if (wrong == right) {
        wrong = options.AnyDigit ? static_cast<char>('0' + (wrong - '0' + 1) % 10)
                                 : static_cast<char>('1' + (wrong - '1' + 1) % wrong_count);
      }
      line += wrong;
    }
    if (options.Criterion) {
      const int hundredths = 3000 + ability * 40 + numbers.Below(1500);
      char criterion[16];
      std::snprintf(criterion, sizeof criterion, " %d.%02d", hundredths / 100, hundredths % 100);
      line += criterion;
    }
    bytes += line + "\r\n";
  }
  return bytes;
}

}  // namespace vodeza::testing
