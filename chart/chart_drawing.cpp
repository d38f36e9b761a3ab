#include "chart/chart_drawing.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/numeric.h"
#include "base/text.h"
#include "chart/graph_data_file.h"

namespace vodeza {
namespace {

// Positions from a malformed file can be far outside any picture; they are
// held to a range where every canvas still clips them correctly. All lines are
// horizontal or vertical, so holding an end point keeps a line on its course.
constexpr long long kCoordinateLimit = 1 << 20;

int Px(long long v) { return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

// The left edge of the grid cell of byte k of a line.
long long CellLeft(size_t k) { return kCellWidth * static_cast<long long>(k + 1) + 10; }

// Draws `text` one cell per byte, byte k from x = left + 6k, so that each
// character lies on its cell whatever the face's widths; a Big5 pair is drawn
// as one text from the cell of its first byte, so that it shows as the
// character it is. Cells from the right edge of `area` on are not visited.
void DrawCells(ChartCanvas& canvas, ChartExtent area, std::string_view text, long long left,
               long long y, ChartColour colour) {
  size_t k = 0;
  while (k < text.size()) {
    const size_t length = Big5CharLength(text.substr(k));
    const long long x = left + kCellWidth * static_cast<long long>(k);
    if (x > kCoordinateLimit || x >= area.Width) break;  // the rest is unseen
    canvas.Text(Px(x), Px(y), ToUtf8(text.substr(k, length)), colour, kChartFace);
    k += length;
  }
}

// Column edges of the answer area.
long long ItemLeft(GraphSize size, long long item) {
  return kCellWidth * (2 * item + size.IdLength) + 4;
}
long long ItemsEdge(GraphSize size, long long items) {
  return kCellWidth * (2 * items + size.IdLength) + 16;
}

// From the top: the caption 試題號碼, the item numbers on two rows, then the
// answer area, one row per examinee, with the frame's top line on its top
// edge and its bottom line on its bottom edge. The rows of texts lie 12
// pixels apart, so that their cells, 11 pixels high, never cover each other.
constexpr long long kItemNumbersTop = kRowHeight;
constexpr long long kAnswersTop = kItemNumbersTop + 2 * kRowHeight;
long long RowTop(long long examinee) { return kRowHeight * (examinee - 1) + kAnswersTop; }
long long AnswersBottom(long long examinees) { return RowTop(examinees + 1); }

// Numbers of items in neighbouring columns would run together on one row:
// item numbers and numbers right take two rows, odd items on the first.
long long StaggeredTop(long long first_row, long long item) {
  return first_row + (item % 2 == 1 ? 0 : kRowHeight);
}
long long ItemNumberTop(long long item) { return StaggeredTop(kItemNumbersTop, item); }
// Numbers right sit on the two rows below the answers.
long long NumberRightTop(long long examinees, long long item) {
  return StaggeredTop(AnswersBottom(examinees) + 2, item);
}

// Caption texts, each drawn over the cells of its Big5 bytes.
constexpr std::string_view kItemsCaption = "試題號碼";
constexpr std::string_view kColumnsCaption = "總分 答對率 指標 類別";
constexpr std::string_view kNumbersRightCaption = "答對人數";
// 試題號碼 heads the item numbers from the answer area's left edge, and
// 答對人數 lies under the numbers right in the same way: beside them, in the
// IDs' column, a caption would cover the numbers of the first columns.
long long CaptionLeft(GraphSize size) { return ItemsEdge(size, 0) + 2; }
long long NumbersRightCaptionTop(long long examinees) {
  return NumberRightTop(examinees, 2) + kRowHeight;
}
// The headings of the columns right of the answers sit on the row above them.
constexpr long long ColumnsCaptionTop() { return kAnswersTop - kRowHeight; }

}  // namespace

ChartExtent ChartCanvas::Area() const {
  return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
}

void DrawChart(const Lines& lines, ChartCanvas& canvas) {
  const GraphSize size = ReadGraphSize(lines);
  const long long k = size.ItemCount;
  const long long n = GraphExamineeCount(lines);
  const ChartExtent area = canvas.Area();

  // Item numbers in red over their columns, then the grid of the student
  // lines in blue.
  for (long long j = 1; j <= k; ++j) {
    const long long y = ItemNumberTop(j);
    if (y >= area.Height) continue;
    DrawCells(canvas, area, ItemNumberText(lines, size, static_cast<int>(j)), ItemLeft(size, j), y,
              kChartRed);
  }
  for (long long i = 1; i <= n && RowTop(i) <= kCoordinateLimit && RowTop(i) < area.Height; ++i) {
    DrawCells(canvas, area, StudentLine(lines, static_cast<int>(i)), CellLeft(0), RowTop(i),
              kChartBlue);
  }

  // Numbers right under their columns.
  for (long long j = 1; j <= k; ++j) {
    const long long x = ItemLeft(size, j);
    const long long y = NumberRightTop(n, j);
    if (x >= area.Width || y >= area.Height) continue;
    canvas.Text(Px(x), Px(y), ToUtf8(NumberRightText(lines, size, static_cast<int>(j))), kChartBlue,
                kChartFace);
  }

  // The frame of the answer area.
  const int top = static_cast<int>(kAnswersTop);
  const int bottom = Px(AnswersBottom(n));
  const int left = Px(ItemsEdge(size, 0));
  const int right = Px(ItemsEdge(size, k));
  canvas.Line(0, top, kFrameRight, top, kChartGreen, kFrameWidth);
  canvas.Line(0, bottom, kFrameRight, bottom, kChartGreen, kFrameWidth);
  canvas.Line(left, 0, left, kFrameBottom, kChartGreen, kFrameWidth);
  canvas.Line(right, 0, right, kFrameBottom, kChartGreen, kFrameWidth);

  // S curve: a vertical step at the right edge of each examinee's score,
  // joined along the top of the row to the previous examinee's step.
  int previous_x = 0;
  for (long long i = 1; i <= n; ++i) {
    const int x = Px(ItemsEdge(size, ReadGraphScore(lines, size, static_cast<int>(i))));
    const int y = Px(RowTop(i));
    canvas.Line(x, y, x, y + kRowHeight, kChartRed, kCurveWidth);
    if (i > 1) canvas.Line(x, y, previous_x, y, kChartRed, kCurveWidth);
    previous_x = x;
  }

  // P curve: a horizontal step at the bottom of each item's number right,
  // joined along the left edge of the column to the previous item's step.
  int previous_y = 0;
  for (long long j = 1; j <= k; ++j) {
    const int x = Px(ItemLeft(size, j));
    const int y = Px(AnswersBottom(ReadGraphNumberRight(lines, size, static_cast<int>(j))));
    canvas.Line(x, y, x + 2 * kCellWidth, y, kChartOlive, kCurveWidth);
    if (j > 1) canvas.Line(x, y, x, previous_y, kChartOlive, kCurveWidth);
    previous_y = y;
  }

  canvas.Text(Px(CaptionLeft(size)), 0, kItemsCaption, kChartBlue, kChartFace);
  canvas.Text(Px(ItemsEdge(size, k) + 2), Px(ColumnsCaptionTop()), kColumnsCaption, kChartBlue,
              kChartFace);
  canvas.Text(Px(CaptionLeft(size)), Px(NumbersRightCaptionTop(n)), kNumbersRightCaption,
              kChartBlue, kChartFace);
}

void DrawChartFile(const std::filesystem::path& path, Lines& lines, ChartCanvas& canvas) {
  canvas.FillWhite();
  lines.clear();
  lines = LoadGraphDataFile(path);
  DrawChart(lines, canvas);
}

namespace {

// The extent of what is drawn so far.
class Extent {
 public:
  void Extend(long long x, long long y) {
    width_ = std::max(width_, x);
    height_ = std::max(height_, y);
  }
  // A text at (x, y) over `cells` cells.
  void ExtendText(long long x, long long y, long long cells) {
    Extend(x + kCellWidth * cells, y + kRowHeight);
  }
  ChartExtent Get() const { return {Px(width_), Px(height_)}; }

 private:
  long long width_ = 0;
  long long height_ = 0;
};

// Cells of a caption: its Big5 bytes.
long long CaptionCells(std::string_view utf8) { return static_cast<long long>(Big5(utf8).size()); }

bool IsSingleByteCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x40 || byte == 0x7F || byte == 0x80 || byte == 0xFF;
}

// A grid line's cells up to the last one DrawCells draws. Characters lie end
// to end, so the last one ends where the line ends, unless the line runs past
// the coordinate limit.
void ExtendCells(Extent& extent, std::string_view line, long long y) {
  if (line.empty()) return;
  size_t end = line.size();
  if (CellLeft(end - 1) > kCoordinateLimit) {
    // Walk to the first hidden cell from the last byte before it that is a
    // character by itself: a byte that is neither a Big5 lead nor a trail.
    const size_t hidden = static_cast<size_t>((kCoordinateLimit - 16) / kCellWidth) + 1;
    end = hidden;
    while (end > 0 && !IsSingleByteCharacter(line[end - 1])) --end;
    while (CellLeft(end) <= kCoordinateLimit) end += Big5CharLength(line.substr(end));
  }
  extent.Extend(CellLeft(end), y + kRowHeight);
}

}  // namespace

ChartExtent MeasureChart(const Lines& lines) {
  Extent extent;
  try {
    const GraphSize size = ReadGraphSize(lines);
    const long long k = size.ItemCount;
    const long long n = GraphExamineeCount(lines);

    for (long long j = 1; j <= k; ++j) {
      extent.ExtendText(
          Px(ItemLeft(size, j)), Px(ItemNumberTop(j)),
          static_cast<long long>(ItemNumberText(lines, size, static_cast<int>(j)).size()));
    }
    for (long long i = 1; i <= n && RowTop(i) <= kCoordinateLimit; ++i) {
      ExtendCells(extent, StudentLine(lines, static_cast<int>(i)), RowTop(i));
    }
    for (long long j = 1; j <= k; ++j) {
      extent.ExtendText(
          Px(ItemLeft(size, j)), Px(NumberRightTop(n, j)),
          static_cast<long long>(NumberRightText(lines, size, static_cast<int>(j)).size()));
    }

    const int bottom = Px(AnswersBottom(n));
    extent.Extend(kFrameRight, std::max(static_cast<int>(kAnswersTop), bottom));
    extent.Extend(std::max(Px(ItemsEdge(size, 0)), Px(ItemsEdge(size, k))), kFrameBottom);

    int previous_x = 0;
    for (long long i = 1; i <= n; ++i) {
      const int x = Px(ItemsEdge(size, ReadGraphScore(lines, size, static_cast<int>(i))));
      const int y = Px(RowTop(i));
      extent.Extend(x, y + kRowHeight);
      if (i > 1) extent.Extend(std::max(x, previous_x), y);
      previous_x = x;
    }
    int previous_y = 0;
    for (long long j = 1; j <= k; ++j) {
      const int x = Px(ItemLeft(size, j));
      const int y = Px(AnswersBottom(ReadGraphNumberRight(lines, size, static_cast<int>(j))));
      extent.Extend(x + 2 * kCellWidth, y);
      if (j > 1) extent.Extend(x, std::max(y, previous_y));
      previous_y = y;
    }

    extent.ExtendText(Px(CaptionLeft(size)), 0, CaptionCells(kItemsCaption));
    extent.ExtendText(Px(ItemsEdge(size, k) + 2), Px(ColumnsCaptionTop()),
                      CaptionCells(kColumnsCaption));
    extent.ExtendText(Px(CaptionLeft(size)), Px(NumbersRightCaptionTop(n)),
                      CaptionCells(kNumbersRightCaption));
  } catch (const RunError&) {
    // The extent of what was drawn before the failure.
  }
  return extent.Get();
}

}  // namespace vodeza
