// The chart as a vector picture: an SVG document drawn through the same
// painting as the bitmap.
//
// The canvas paints through QPainter on a QSvgGenerator the size of the
// picture (one unit a pixel, 96 to the inch), so each line keeps the bitmap's
// end points, colour and width, and each text its cell, colour and face at 11
// pixels, on its white cell.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QSize>
#include <QSvgGenerator>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/chart_image.h"
#include "chart/chart_drawing.h"

namespace vodeza {

class SvgCanvas : public ChartCanvas {
 public:
  // A white picture of `size`.
  explicit SvgCanvas(QSize size);
  SvgCanvas(const SvgCanvas&) = delete;
  SvgCanvas& operator=(const SvgCanvas&) = delete;
  ~SvgCanvas() override;

  void FillWhite() override;
  void Text(int x, int y, std::string_view text, ChartColour colour,
            std::string_view face) override;
  void Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) override;

  // Ends the drawing and returns the document; the canvas takes no drawing
  // after it.
  QByteArray Finish();

 private:
  QByteArray document_;
  QBuffer buffer_;
  QSvgGenerator generator_;
  std::optional<PainterCanvas> painting_;  // until Finish
};

// Ends the drawing on `canvas` and writes the document to exactly `path`,
// as every output is written (WriteOutputFile). Throws std::system_error
// when it cannot be written.
void SaveSvgPicture(SvgCanvas& canvas, const std::filesystem::path& path);

}  // namespace vodeza
