#include "ctt/plot_figures.h"

#include <algorithm>
#include <limits>

namespace vodeza {

std::vector<ScoreBin> ScoreHistogram(const RunContext& run, int max_bins) {
  const int scores = run.K() + 1;
  const int width = std::max(1, (scores + max_bins - 1) / std::max(1, max_bins));
  std::vector<ScoreBin> bins;
  bins.reserve(static_cast<size_t>((scores + width - 1) / width));
  for (int low = 0; low < scores; low += width) {
    ScoreBin bin{low, std::min(low + width, scores) - 1, 0};
    for (int score = bin.Low; score <= bin.High; ++score) {
      if (static_cast<size_t>(score) < run.ScoreFreq.size()) bin.Count += run.ScoreFreq[score];
    }
    bins.push_back(bin);
  }
  return bins;
}

GroupScoreRange ScoreRangeOf(const RunContext& run, Group group) {
  GroupScoreRange range{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                        0};
  for (const Student& student : run.Students) {
    if (student.ScoreGroup != group) continue;
    range.Lowest = std::min(range.Lowest, student.Score);
    range.Highest = std::max(range.Highest, student.Score);
    ++range.Size;
  }
  if (range.Size == 0) range = {};
  return range;
}

double OptionTrace::Share(int group, int column) const {
  if (GroupSize[group] == 0) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(Counts[group][column]) / GroupSize[group];
}

int TraceGroupOf(int position, int examinees) {
  // Position 0 holds the highest score; group 0 the lowest scores.
  return kTraceGroups - 1 -
         static_cast<int>(static_cast<int64_t>(position) * kTraceGroups / examinees);
}

std::vector<OptionTrace> ComputeOptionTraces(const RunContext& run) {
  const size_t k = run.Items.size();
  std::vector<OptionTrace> traces(k);
  // The column of every byte: '1' to '4' their own, everything else the last.
  std::array<uint8_t, 256> column_of;
  column_of.fill(kTraceColumns - 1);
  for (int digit = 1; digit <= 4; ++digit) column_of['0' + digit] = static_cast<uint8_t>(digit - 1);

  const int n = static_cast<int>(run.SpStudents.size());
  for (int position = 0; position < n; ++position) {
    const int group = TraceGroupOf(position, n);
    const Student& student = run.Students[run.SpStudents[position]];
    const std::string_view answers = run.Responses(student);
    const size_t given = std::min(answers.size(), k);
    for (size_t j = 0; j < given; ++j) {
      ++traces[j].Counts[group][column_of[static_cast<unsigned char>(answers[j])]];
    }
    for (size_t j = given; j < k; ++j) ++traces[j].Counts[group][kTraceColumns - 1];
  }
  if (n > 0) {
    std::array<int32_t, kTraceGroups> sizes{};
    for (int position = 0; position < n; ++position) ++sizes[TraceGroupOf(position, n)];
    for (OptionTrace& trace : traces) trace.GroupSize = sizes;
  }
  return traces;
}

}  // namespace vodeza
