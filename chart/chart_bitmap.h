// The chart drawn into a bitmap of RGB pixels, without a window system, and
// the bitmap encoded as PNG or as a 24-bit BMP.
//
// Lines are painted as the chart window paints them: a line of width w covers
// the pixels from w / 2 before its first point to w - w / 2 past its last one,
// across and along, so a width-1 line lies on the pixels of its points and a
// width-2 line on those points and the ones above and to the left. Texts are
// drawn with a ChartFont on an opaque white cell from the top-left corner
// given; without a font only the lines are drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/chart_font.h"

namespace vodeza {

// Pixels row by row from the top, three bytes (red, green, blue) each.
struct ChartBitmap {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;

  ChartColour At(int x, int y) const;
};

class BitmapCanvas : public ChartCanvas {
 public:
  // A white bitmap of `size`; texts in `font` (which must outlive the
  // canvas), or none when it is null.
  BitmapCanvas(ChartExtent size, ChartFont* font);

  ChartExtent Area() const override { return {bitmap_.Width, bitmap_.Height}; }
  void FillWhite() override;
  void Text(int x, int y, std::string_view text, ChartColour colour,
            std::string_view face) override;
  void Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) override;

  const ChartBitmap& Bitmap() const { return bitmap_; }

 private:
  // Paints the pixels of [x1, x2) x [y1, y2) that lie in the bitmap.
  void Fill(long long x1, long long y1, long long x2, long long y2, ChartColour colour);
  void Set(int x, int y, ChartColour colour);

  ChartBitmap bitmap_;
  ChartFont* font_;
};

// The bitmap as a PNG file's bytes (libpng) or a 24-bit BMP file's (stb).
// Raise RunError when it cannot be encoded.
std::string EncodePng(const ChartBitmap& bitmap);
std::string EncodeBmp(const ChartBitmap& bitmap);

}  // namespace vodeza
