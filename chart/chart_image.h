// The chart painted on a QImage, and the picture written to a file.
//
// Texts are placed by the top-left corner of their cell and painted on an
// opaque white cell, in the Ming face that stands for "細明體" at 8 points
// (11 pixels, as at 96 dots per inch), without antialiasing, so the picture
// has only the chart's own colours.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>
#include <filesystem>
#include <string_view>

#include "chart/chart_drawing.h"

namespace vodeza {

// A canvas painting on `image` for as long as it lives.
class ImageCanvas : public ChartCanvas {
 public:
  explicit ImageCanvas(QImage& image);
  ImageCanvas(const ImageCanvas&) = delete;
  ImageCanvas& operator=(const ImageCanvas&) = delete;

  void FillWhite() override;
  void Text(int x, int y, std::string_view text, ChartColour colour,
            std::string_view face) override;
  void Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) override;

 private:
  QImage& image_;
  QPainter painter_;
  std::string face_;
};

// A white picture of `size` for a chart.
QImage NewChartPicture(QSize size);

// The picture encoded in `format` ("BMP", "PNG"). Raises RunError when it
// cannot be encoded.
QByteArray EncodePicture(const QImage& picture, const char* format);

// Writes the picture to exactly `path` in `format`, whatever its extension,
// replacing the file atomically. Raises RunError when it cannot be encoded and
// throws std::system_error when it cannot be written.
void SavePicture(const QImage& picture, const std::filesystem::path& path, const char* format);

}  // namespace vodeza
