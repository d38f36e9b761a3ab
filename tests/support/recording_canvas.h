// A canvas that records what a chart draws, call by call.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"

namespace vodeza::testing {

// The arguments of one Text call, copied into owned strings so they outlast the views the chart
// passed in.
struct TextCall {
  int X = 0;
  int Y = 0;
  std::string Text;  // UTF-8
  ChartColour Colour;
  std::string Face;
  friend bool operator==(const TextCall&, const TextCall&) = default;
};

struct LineCall {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  ChartColour Colour;
  int Width = 0;
  friend bool operator==(const LineCall&, const LineCall&) = default;
};

// These printers let gtest show a recorded call when a comparison fails; int{} makes each colour
// channel print as a number.
inline std::ostream& operator<<(std::ostream& out, const ChartColour& c) {
  return out << "rgb(" << int{c.Red} << "," << int{c.Green} << "," << int{c.Blue} << ")";
}
inline std::ostream& operator<<(std::ostream& out, const TextCall& t) {
  return out << "text(" << t.X << "," << t.Y << ",\"" << t.Text << "\"," << t.Colour << ")";
}
inline std::ostream& operator<<(std::ostream& out, const LineCall& l) {
  return out << "line((" << l.X1 << "," << l.Y1 << ")-(" << l.X2 << "," << l.Y2 << ")," << l.Colour
             << ",w" << l.Width << ")";
}

class RecordingCanvas : public ChartCanvas {
 public:
  RecordingCanvas() = default;
  // A canvas showing only `shown` of the chart.
  explicit RecordingCanvas(ChartExtent shown) : shown_(shown) {}

  // Returns the extent given to the constructor, so a chart draws as if only that part were
  // visible; without one it is the base class's area.
  ChartExtent Area() const override { return shown_ ? *shown_ : ChartCanvas::Area(); }
  // Each drawing override records its call and appends its letter to Order, so a fill, then a
  // text, then a line give "FTL".
  void FillWhite() override {
    ++Fills;
    Order += 'F';
  }
  void Text(int x, int y, std::string_view text, ChartColour colour,
            std::string_view face) override {
    TextCalls.push_back({x, y, std::string(text), colour, std::string(face)});
    Order += 'T';
  }
  void Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) override {
    LineCalls.push_back({x1, y1, x2, y2, colour, width});
    Order += 'L';
  }

  // The recorded lines of exactly this colour, in the order they were drawn.
  std::vector<LineCall> LinesIn(ChartColour colour) const {
    std::vector<LineCall> found;
    for (const auto& line : LineCalls) {
      if (line.Colour == colour) found.push_back(line);
    }
    return found;
  }

  int Fills = 0;
  std::vector<TextCall> TextCalls;
  std::vector<LineCall> LineCalls;
  std::string Order;  // F, T and L in the order of the calls

 private:
  // Empty when the canvas was built with the default constructor.
  std::optional<ChartExtent> shown_;
};

}  // namespace vodeza::testing
