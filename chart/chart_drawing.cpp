#include "chart/chart_drawing.h"

#include <algorithm>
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

// Draws a line of the file one cell per byte from x = 6k + 10 for byte k; a
// Big5 pair is drawn as one text from the cell of its first byte, so that it
// shows as the character it is.
void DrawCells(ChartCanvas& canvas, std::string_view line, long long y, ChartColour colour) {
  size_t k = 0;
  while (k < line.size()) {
    const size_t length = Big5CharLength(line.substr(k));
    const long long x = kCellWidth * static_cast<long long>(k + 1) + 10;
    if (x > kCoordinateLimit) break;  // no picture reaches so far: the rest is unseen
    canvas.Text(Px(x), Px(y), ToUtf8(line.substr(k, length)), colour, kChartFace);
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
long long RowTop(long long examinee) { return kRowHeight * examinee + 10; }

}  // namespace

void DrawChart(const Lines& lines, ChartCanvas& canvas) {
  const GraphSize size = ReadGraphSize(lines);
  const long long k = size.ItemCount;
  const long long n = GraphExamineeCount(lines);

  // The grid: item numbers in red, then the student lines in blue.
  DrawCells(canvas, lines.size() > 1 ? std::string_view(lines[1]) : std::string_view(), 10,
            kChartRed);
  for (long long i = 1; i <= n && RowTop(i) <= kCoordinateLimit; ++i) {
    DrawCells(canvas, StudentLine(lines, static_cast<int>(i)), RowTop(i), kChartBlue);
  }

  // Numbers right under their columns, odd items on the first row below the
  // answers and even items on the second, so that neighbours never touch.
  for (long long j = 1; j <= k; ++j) {
    const long long y = kRowHeight * n + (j % 2 == 1 ? 24 : 36);
    canvas.Text(Px(ItemLeft(size, j)), Px(y),
                ToUtf8(NumberRightText(lines, size, static_cast<int>(j))), kChartBlue, kChartFace);
  }

  // The frame of the answer area.
  const int top = 22;
  const int bottom = Px(kRowHeight * n + 22);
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
    const int y = Px(kRowHeight * static_cast<long long>(
                                      ReadGraphNumberRight(lines, size, static_cast<int>(j))) +
                     22);
    canvas.Line(x, y, x + 2 * kCellWidth, y, kChartOlive, kCurveWidth);
    if (j > 1) canvas.Line(x, y, x, previous_y, kChartOlive, kCurveWidth);
    previous_y = y;
  }

  canvas.Text(Px(ItemsEdge(size, 0) + 2), 0, "試題號碼", kChartBlue, kChartFace);
  canvas.Text(Px(ItemsEdge(size, k) + 2), 10, "總分 答對率 指標 類別", kChartBlue, kChartFace);
  canvas.Text(18, bottom + 2, "答對人數", kChartBlue, kChartFace);
}

void DrawChartFile(const std::filesystem::path& path, Lines& lines, ChartCanvas& canvas) {
  canvas.FillWhite();
  lines.clear();
  lines = LoadGraphDataFile(path);
  DrawChart(lines, canvas);
}

namespace {

// Collects the extent of whatever is drawn.
class MeasuringCanvas : public ChartCanvas {
 public:
  void FillWhite() override {}
  void Text(int x, int y, std::string_view text, ChartColour, std::string_view) override {
    // A character outside ASCII is a Big5 pair: two cells.
    long long cells = 0;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        cells += 1;
      } else if (byte >= 0xC0) {
        cells += 2;
      }
    }
    Extend(x + kCellWidth * cells, y + kRowHeight);
  }
  // A line's end point is taken as the edge of the picture: the frame lines
  // end exactly at 800 and 600.
  void Line(int x1, int y1, int x2, int y2, ChartColour, int) override {
    Extend(std::max(x1, x2), std::max(y1, y2));
  }

  ChartExtent Extent() const { return {Px(width_), Px(height_)}; }

 private:
  void Extend(long long x, long long y) {
    width_ = std::max(width_, x);
    height_ = std::max(height_, y);
  }

  long long width_ = 0;
  long long height_ = 0;
};

}  // namespace

ChartExtent MeasureChart(const Lines& lines) {
  MeasuringCanvas canvas;
  try {
    DrawChart(lines, canvas);
  } catch (const RunError&) {
    // The extent of what was drawn before the failure.
  }
  return canvas.Extent();
}

}  // namespace vodeza
