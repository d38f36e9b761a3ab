#include "chart/graph_data_file.h"

namespace vodeza {

Lines LoadGraphDataFile(const std::filesystem::path& path) {
  return SplitLines(ReadFileBytes(path));
}

namespace {

std::string_view LineAt(const Lines& lines, long long index) {
  if (index < 0 || index >= static_cast<long long>(lines.size())) return {};
  return lines[static_cast<size_t>(index)];
}

}  // namespace

GraphSize ReadGraphSize(const Lines& lines) {
  const std::string_view size_line = LineAt(lines, 0);
  GraphSize size;
  size.ItemCount = ReadIntegerField(Columns(size_line, 1, 3));
  size.IdLength = ReadIntegerField(Columns(size_line, 5, 6));
  return size;
}

int GraphExamineeCount(const Lines& lines) { return static_cast<int>(lines.size()) - 3; }

std::string_view StudentLine(const Lines& lines, int examinee) {
  return LineAt(lines, static_cast<long long>(examinee) + 1);
}

std::string_view NumberRightLine(const Lines& lines) {
  return lines.empty() ? std::string_view() : std::string_view(lines.back());
}

namespace {

// Columns L + 2j - 1 and L + 2j of `line`: the field of item j.
std::string_view ItemField(std::string_view line, GraphSize size, int item) {
  const long long last = static_cast<long long>(size.IdLength) + 2LL * item;
  return Columns(line, last - 1, last);
}

}  // namespace

std::string_view ItemNumberText(const Lines& lines, GraphSize size, int item) {
  return ItemField(LineAt(lines, 1), size, item);
}

int ReadGraphScore(const Lines& lines, GraphSize size, int examinee) {
  const long long first = 2LL * size.ItemCount + size.IdLength + 1;
  return ReadIntegerField(Columns(StudentLine(lines, examinee), first, first + 2));
}

std::string_view NumberRightText(const Lines& lines, GraphSize size, int item) {
  return ItemField(NumberRightLine(lines), size, item);
}

int ReadGraphNumberRight(const Lines& lines, GraphSize size, int item) {
  return ReadIntegerField(NumberRightText(lines, size, item));
}

}  // namespace vodeza
