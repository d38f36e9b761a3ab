#include "app/chart_svg.h"

#include <QRect>
#include <QString>

#include "base/files.h"

namespace vodeza {
namespace {

// Coordinates are the bitmap's pixels, shown at the size the bitmap has on a
// 96 dots per inch screen.
constexpr int kSvgResolution = 96;

}  // namespace

SvgCanvas::SvgCanvas(QSize size) : buffer_(&document_) {
  buffer_.open(QIODevice::WriteOnly);
  generator_.setOutputDevice(&buffer_);
  generator_.setSize(size);
  generator_.setViewBox(QRect(QPoint(0, 0), size));
  generator_.setResolution(kSvgResolution);
  generator_.setTitle("S-P表");
  generator_.setDescription(QString());
  painting_.emplace(generator_, QRect(QPoint(0, 0), size));
  painting_->FillWhite();
}

SvgCanvas::~SvgCanvas() = default;

void SvgCanvas::FillWhite() { painting_->FillWhite(); }

void SvgCanvas::Text(int x, int y, std::string_view text, ChartColour colour,
                     std::string_view face) {
  painting_->Text(x, y, text, colour, face);
}

void SvgCanvas::Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) {
  painting_->Line(x1, y1, x2, y2, colour, width);
}

QByteArray SvgCanvas::Finish() {
  painting_.reset();  // the painter ends and closes the document
  return document_;
}

void SaveSvgPicture(SvgCanvas& canvas, const std::filesystem::path& path) {
  const QByteArray document = canvas.Finish();
  WriteOutputFile(path,
                  std::string_view(document.constData(), static_cast<size_t>(document.size())));
}

}  // namespace vodeza
