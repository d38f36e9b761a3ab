// Figures that the plots of the HTML report show and the report's text does
// not print: the score distribution in bins, the scores the high and the low
// group span, and every item's options as chosen in five score groups.
//
// Each is a small pure function over the records a run has computed; the
// plots only draw them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "input/records.h"

namespace vodeza {

// A histogram of more bars than this would draw bars thinner than a line.
inline constexpr int kMaxHistogramBins = 50;

// The examinees whose score lies in Low..High, both included.
struct ScoreBin {
  int32_t Low = 0;
  int32_t High = 0;
  int32_t Count = 0;
};

// The scores 0 to K in bins of equal width (the fewest whole scores that
// make at most `max_bins` bins), from the score frequencies (ScoreFreq); the
// counts add up to N.
std::vector<ScoreBin> ScoreHistogram(const RunContext& run, int max_bins = kMaxHistogramBins);

// The scores a group of the item analysis spans; Size 0 when it is empty.
struct GroupScoreRange {
  int32_t Lowest = 0;
  int32_t Highest = 0;
  int32_t Size = 0;
};

// The range of `group`, once the groups are marked.
GroupScoreRange ScoreRangeOf(const RunContext& run, Group group);

// The option traces: the examinees in S-P order (score descending, ties in
// input order) cut into five groups of sizes as equal as the order allows,
// the lowest scores first, and per group how many gave each answer, in the
// five columns of the option table (options 1 to 4, then every other
// answer, a missing or non-digit one included).
inline constexpr int kTraceGroups = 5;
inline constexpr int kTraceColumns = 5;

struct OptionTrace {
  std::array<int32_t, kTraceGroups> GroupSize{};
  std::array<std::array<int32_t, kTraceColumns>, kTraceGroups> Counts{};
  // The share of `group` that gave the answers of `column`; NaN for an empty
  // group.
  double Share(int group, int column) const;
};

// The trace group (0 lowest) of the examinee at S-P position `position`
// (0-based) among `examinees`.
int TraceGroupOf(int position, int examinees);

// One trace per item, in item-number order, once the S-P student order
// stands.
std::vector<OptionTrace> ComputeOptionTraces(const RunContext& run);

}  // namespace vodeza
