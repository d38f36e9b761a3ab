// Reading a graph data file back for the chart: the line list and the few
// integer fields the chart needs.
//
// The file is code page 950 text of N + 3 lines: the size line (K in columns
// 1-3, L in columns 5-6), the item-number line, N student lines and the
// number-right line. Only K, L, the scores and the numbers right are read as
// integers; everything else is drawn as it stands, the item numbers and the
// numbers right field by field. Nothing is checked against anything else: a
// line that is missing or too short gives an empty field, and an empty or
// malformed field raises an input error.
#pragma once

#include <filesystem>
#include <string_view>

#include "input/data_file.h"

namespace vodeza {

// The whole file as lines; a final line break makes no extra line. Throws
// std::system_error when the file cannot be read.
Lines LoadGraphDataFile(const std::filesystem::path& path);

// K and L from the size line.
struct GraphSize {
  int ItemCount = 0;  // K
  int IdLength = 0;   // L
};

GraphSize ReadGraphSize(const Lines& lines);

// N: the number of lines less the size, item-number and number-right lines.
// Negative for a file of fewer than three lines.
int GraphExamineeCount(const Lines& lines);

// The line of examinee i (1-based): line i + 2 of the file; empty when absent.
std::string_view StudentLine(const Lines& lines, int examinee);

// The last line of the file, the number-right line; empty when there is none.
std::string_view NumberRightLine(const Lines& lines);

// The two characters of item j's number in the item-number line (the second
// line), columns L + 2j - 1 and L + 2j: the number of the item in column j of
// the chart, right-aligned.
std::string_view ItemNumberText(const Lines& lines, GraphSize size, int item);

// The score of examinee i: columns 2K + L + 1 to 2K + L + 3 of its line (the
// space before the score and the score itself).
int ReadGraphScore(const Lines& lines, GraphSize size, int examinee);

// The two characters of item j's number right on the last line, columns
// L + 2j - 1 and L + 2j, as text and as an integer.
std::string_view NumberRightText(const Lines& lines, GraphSize size, int item);
int ReadGraphNumberRight(const Lines& lines, GraphSize size, int item);

}  // namespace vodeza
