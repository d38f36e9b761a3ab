// The chart as an SVG document, written as text without a window system.
//
// One unit is one pixel of the chart's bitmap: the document is as wide and
// high as the picture, every line keeps its end points, colour and width
// (square caps, as the bitmap paints them), and every text its cell: an
// opaque white cell of 6 x 11 per Big5 byte from the top-left corner given,
// the text on its baseline 10 pixels below, at 11 pixels in the chart's face
// with the Ming and Traditional Chinese faces of other systems after it.
// Consecutive texts of one face, and lines of one colour and width, share a
// group. Texts are escaped for XML; characters XML cannot hold show as U+FFFD.
#pragma once

#include <string>
#include <string_view>

#include "chart/chart_drawing.h"

namespace vodeza {

class SvgDocumentCanvas : public ChartCanvas {
 public:
  // A white picture of `size`.
  explicit SvgDocumentCanvas(ChartExtent size);

  ChartExtent Area() const override { return size_; }
  void FillWhite() override;
  void Text(int x, int y, std::string_view text, ChartColour colour,
            std::string_view face) override;
  void Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) override;

  // The document with everything drawn so far, closed.
  std::string Document() const;

 private:
  // Starts a group with `attributes` unless the open one has them.
  void Group(const std::string& attributes);
  void EndGroup();

  ChartExtent size_;
  std::string body_;
  std::string group_;  // the attributes of the open group; empty when none is open
};

// The font-family list an SVG text gets for the chart face `face`.
std::string SvgFontFamilies(std::string_view face);

}  // namespace vodeza
