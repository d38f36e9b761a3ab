// The chart painted on a QImage, for the chart window's screen.
//
// Texts are placed by the top-left corner of their cell and painted on an
// opaque white cell, in the Ming face that stands for "細明體" at 8 points
// (11 pixels, as at 96 dots per inch), without antialiasing, so the picture
// has only the chart's own colours.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <filesystem>
#include <string>
#include <string_view>

#include "chart/chart_drawing.h"
#include "chart/chart_picture.h"

namespace vodeza {

// A canvas painting through its own QPainter on `device`, whose picture
// covers `area`, for as long as it lives. The bitmap and the SVG document of a
// chart are both painted by it, so they share every coordinate, colour, width
// and face.
class PainterCanvas : public ChartCanvas {
 public:
  PainterCanvas(QPaintDevice& device, QRect area);
  PainterCanvas(const PainterCanvas&) = delete;
  PainterCanvas& operator=(const PainterCanvas&) = delete;

  ChartExtent Area() const override { return {area_.right() + 1, area_.bottom() + 1}; }
  void FillWhite() override;
  void Text(int x, int y, std::string_view text, ChartColour colour,
            std::string_view face) override;
  void Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) override;

 private:
  QPainter painter_;
  QRect area_;
  std::string face_;
};

// A canvas painting on `image` for as long as it lives.
class ImageCanvas : public PainterCanvas {
 public:
  explicit ImageCanvas(QImage& image) : PainterCanvas(image, image.rect()) {}
};

// A white picture of `size` for a chart.
QImage NewChartPicture(QSize size);

// The size of the chart picture of `lines` (ChartPictureSize) for Qt.
QSize ChartPictureQSize(const Lines& lines);

}  // namespace vodeza
