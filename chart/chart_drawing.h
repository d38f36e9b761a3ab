// The S-P chart of a graph data file, drawn against a small canvas.
//
// The chart repeats the file's student lines as a grid of characters (a 6 x 12
// pixel cell per byte and per line), puts each item's number over its column
// and its number right under it, and draws over them the green frame of the
// answer area, the red S curve (each examinee's score along the items) and the
// olive P curve (each item's number right along the examinees), then the
// captions. An item's column is two cells wide, as wide as its two-digit
// numbers: the item numbers and the numbers right each take two rows, odd
// items on the first and even items on the second, so that the numbers of
// neighbouring columns never run together. Fields are read as the drawing
// reaches them, so a malformed field raises an input error with everything
// before it already drawn. Positions follow the file's bytes; a Big5
// character of an ID is drawn as one text over its two cells.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "input/data_file.h"

namespace vodeza {

struct ChartColour {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  friend bool operator==(const ChartColour&, const ChartColour&) = default;
};

inline constexpr ChartColour kChartWhite{255, 255, 255};
inline constexpr ChartColour kChartRed{255, 0, 0};      // item numbers, S curve
inline constexpr ChartColour kChartBlue{0, 0, 255};     // student lines, numbers right, captions
inline constexpr ChartColour kChartGreen{0, 128, 0};    // frame
inline constexpr ChartColour kChartOlive{128, 128, 0};  // P curve

inline constexpr std::string_view kChartFace = "細明體";
inline constexpr int kCellWidth = 6;   // pixels per byte of a line
inline constexpr int kRowHeight = 12;  // pixels per line
inline constexpr int kFrameWidth = 1;
inline constexpr int kCurveWidth = 2;
// The frame lines run to these extents whatever the size of the chart.
inline constexpr int kFrameRight = 800;
inline constexpr int kFrameBottom = 600;

// A size from the top-left corner of the chart, in pixels.
struct ChartExtent {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const ChartExtent&, const ChartExtent&) = default;
};

// The drawing surface of a chart: the chart window's picture, an image file
// of the command line, or a recording in tests.
class ChartCanvas {
 public:
  virtual ~ChartCanvas() = default;
  // The part of the chart the canvas shows. Grid cells and numbers right that
  // start outside it are never drawn, so that the cost of a chart follows the
  // picture and not the length of the file's lines. Unbounded by default.
  virtual ChartExtent Area() const;
  // Paints the whole picture white.
  virtual void FillWhite() = 0;
  // Draws `text` (UTF-8) with the top-left corner of its cell at (x, y), on an
  // opaque white cell, in `face` at 8 points.
  virtual void Text(int x, int y, std::string_view text, ChartColour colour,
                    std::string_view face) = 0;
  // A solid line from (x1, y1) to (x2, y2), zero-length ones included.
  virtual void Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) = 0;
};

// Draws the chart of the graph data lines over whatever the canvas holds.
// Raises an input error at the first field that is not an integer.
void DrawChart(const Lines& lines, ChartCanvas& canvas);

// What the chart window does on open: paints the canvas white, loads the file
// into `lines` (emptied first) and draws its chart. Throws std::system_error
// when the file cannot be read, an input error as DrawChart.
void DrawChartFile(const std::filesystem::path& path, Lines& lines, ChartCanvas& canvas);

// The smallest picture, from the top-left corner, that holds everything
// DrawChart draws for these lines (up to a failure) on an unbounded canvas,
// each text taken as one 6 x 12 cell per Big5 byte it shows. Computed from the
// lines without drawing: its cost is one look at each line.
ChartExtent MeasureChart(const Lines& lines);

}  // namespace vodeza
