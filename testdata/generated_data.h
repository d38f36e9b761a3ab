// Data files made from a seed, the one generator of the tests, the
// benchmarks and the page's tests (through the program vodeza-generate): the
// same seed and options give the same bytes on every platform and compiler,
// so a report of a generated file can be kept as a golden copy. Only integer
// arithmetic on a generator of our own (SplitMix64) is used: the standard
// distributions differ between libraries. An option draws nothing unless it
// is asked for, so the files made without it keep their bytes; a fault
// changes the sound file of the same seed only where it lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// Chinese characters in the IDs: none, or in code page 950 or UTF-8 (the
// whole file is then UTF-8; the ID is as wide as its Big5 form).
enum class ChineseIds { kNone, kBig5, kUtf8 };

// One flaw in an otherwise sound file, and where the run meets it.
enum class DataFault {
  kNone,
  kLetterAnswer,   // one examinee's answer to one item is "A": fails at that item's analysis
  kLetterKey,      // one item's key is "A": fails at that item's analysis
  kLetterOptions,  // one item's number of options is "x": fails on the control lines
  kShortLine,      // one examinee's line ends within the answers: fails at the first
                   // missing answer's item, or with a criterion on loading the line
  kCriterionText,  // one examinee's criterion is "x1", no number: fails on loading
  kAllAlike,       // every examinee gives the first one's answers: scores without
                   // spread (figures that divide by it are no number, or the run
                   // fails on the division, as the rounding of the sums falls)
  kEmptyLastLine,  // an empty line after the last examinee, an examinee without
                   // answers: fails on loading it
};

struct GeneratedDataOptions {
  int Items = 20;      // 1 to 999 (more than 250 stops the run at its limit)
  int Examinees = 30;  // more than 10000 stops the run at its limit
  bool Criterion = false;
  // The criterion after a space with this many decimals (0 to 3), or, when
  // mixed, each examinee's in one of five forms: no decimals, one, three, two
  // right-aligned in 8 columns, two without trailing zeros.
  int CriterionDecimals = 2;
  bool MixedCriterion = false;
  int IdLength = 9;  // 0 to 99
  ChineseIds Chinese = ChineseIds::kNone;
  // Each item has from MinOptions to MaxOptions options (1 to 9).
  int MinOptions = 4;
  int MaxOptions = 4;
  // A wrong answer is any of the ten digits (blank 0, omitted 9 and digits
  // past the options included), not only another option.
  bool AnyDigit = false;
  // When given, the key, the options and the items' difficulties come from
  // this seed and the examinees from the file's: classes of one test.
  std::optional<uint64_t> TestSeed;
  DataFault Fault = DataFault::kNone;
  std::string Label = "generated";
};

// A data file (CR LF ends) of examinees whose chance of a right answer grows
// with their ability and falls with the item's difficulty, both drawn from
// `seed`. IDs are the examinee's number, zero-padded and cut to IdLength;
// with Chinese IDs (IdLength 4 or more) about half of them begin with
// (IdLength - 2) / 2 Chinese characters. The criterion, when asked for,
// follows the answers as a number from 30 to 85 that rises with the ability.
// Throws std::invalid_argument for options outside their ranges, and for a
// fault the file cannot hold (one in an examinee's line without examinees, a
// criterion fault without a criterion).
std::string GeneratedDataFile(uint64_t seed, const GeneratedDataOptions& options);

// The largest class the program analyses, as the benchmarks time it: 10000
// examinees with 8-byte IDs, 250 items of four options, wrong answers over
// all ten digits, a criterion with one decimal.
GeneratedDataOptions AtTheLimits();

// The faults and encodings by the names vodeza-generate takes
// ("letter-answer", "big5", ...); nothing for a name that is not one.
std::optional<DataFault> DataFaultNamed(std::string_view name);
std::optional<ChineseIds> ChineseIdsNamed(std::string_view name);

}  // namespace vodeza::testing
