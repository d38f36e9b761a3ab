// The chart painted on a QImage, and the picture written to a file.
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

// The largest side of a chart picture: a malformed file cannot ask for more.
inline constexpr int kMaxPictureSide = 8192;

// The size of the picture of the chart of `lines`: the whole chart, and at
// least the frame's extent, kFrameRight x kFrameBottom.
QSize ChartPictureSize(const Lines& lines);

// The picture encoded in `format` ("BMP", "PNG"). Raises RunError when it
// cannot be encoded.
QByteArray EncodePicture(const QImage& picture, const char* format);

// Writes the picture to exactly `path` in `format`, whatever its extension,
// as every output is written (WriteOutputFile). Raises RunError when it
// cannot be encoded and throws std::system_error when it cannot be written.
void SavePicture(const QImage& picture, const std::filesystem::path& path, const char* format);

}  // namespace vodeza
