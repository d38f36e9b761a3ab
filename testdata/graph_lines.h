// Graph data lines for the chart tests and benchmark, in the layout the run
// writes: IDs "S00001" and on, each examinee right on the first items up to
// its score, numbers right counted from those answers unless given.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/files.h"

namespace vodeza::testing {

// The worked example: four students, items 2, 4, 1, 3 in S-P order.
inline Lines WorkedExampleLines() {
  return {
      "004  6",
      "       2 4 1 3",
      "S00001 1 1 1 1  4 100.00  0.00   A ",
      "S00002 1 1 0 1  3  75.00  0.00   A ",
      "S00003 1 0 1 0  2  50.00  1.00** B'",
      "S00004 0 1 0 0  1  25.00  0.00   C ",
      "       3 3 2 2",
  };
}

inline std::string Right2(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d", value);
  return text;
}

inline Lines GraphLines(int k, int l, const std::vector<int>& scores,
                        std::vector<int> numbers_right = {}) {
  if (numbers_right.empty()) {
    for (int j = 1; j <= k; ++j) {
      int count = 0;
      for (const int score : scores) count += score >= j ? 1 : 0;
      numbers_right.push_back(count);
    }
  }
  char size_line[16];
  std::snprintf(size_line, sizeof size_line, "%03d %2d", k, l);
  Lines lines{size_line};
  std::string items(static_cast<size_t>(l), ' ');
  for (int j = 1; j <= k; ++j) items += Right2(j);
  lines.push_back(items);
  for (size_t i = 0; i < scores.size(); ++i) {
    std::string id = std::to_string(i + 1);
    id = "S" + std::string(static_cast<size_t>(std::max(l - 1, 0)), '0') + id;
    std::string line = id.substr(id.size() - static_cast<size_t>(std::max(l, 0))) + " ";
    for (int j = 1; j <= k; ++j) line += j <= scores[i] ? "1 " : "0 ";
    char tail[32];
    std::snprintf(tail, sizeof tail, "%2d%7.2f%6.2f  %3s", scores[i], 100.0 * scores[i] / k, 0.0,
                  "A ");
    lines.push_back(line + tail);
  }
  std::string numbers(static_cast<size_t>(l), ' ');
  for (const int p : numbers_right) numbers += Right2(p);
  lines.push_back(numbers);
  return lines;
}

// A graph data file of `line_count` lines (at least 3), each made `line_bytes`
// long by digits after its fields: 250 items, IDs of 8, scores spread over
// the items. Its chart is far wider and higher than any picture.
inline Lines WideGraphLines(int line_count, size_t line_bytes) {
  std::vector<int> scores;
  for (int i = 0; i < line_count - 3; ++i) scores.push_back(250 - i * 250 / (line_count - 3));
  Lines lines = GraphLines(250, 8, scores);
  for (size_t i = 1; i < lines.size(); ++i) {
    while (lines[i].size() < line_bytes) lines[i] += static_cast<char>('0' + lines[i].size() % 10);
  }
  return lines;
}

}  // namespace vodeza::testing
