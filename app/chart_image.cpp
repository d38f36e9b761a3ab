#include "app/chart_image.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPen>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <string>

#include "base/files.h"
#include "base/numeric.h"

namespace vodeza {
namespace {

// The chart's face is a Windows Ming face; Debian's Ming face (fonts-arphic-
// uming) stands in for it, then any Traditional Chinese face.
void RegisterChartFaces() {
  static const bool registered = [] {
    QFont::insertSubstitutions(QString::fromUtf8(kChartFace),
                               {"AR PL UMing TW MBE", "AR PL UMing TW", "Noto Sans Mono CJK TC"});
    return true;
  }();
  (void)registered;
}

// 8 points at 96 dots per inch, rounded to whole pixels as the window system
// rounds it.
constexpr int kTextPixelSize = 11;

QColor ToQColor(ChartColour colour) { return QColor(colour.Red, colour.Green, colour.Blue); }

}  // namespace

PainterCanvas::PainterCanvas(QPaintDevice& device, QRect area) : painter_(&device), area_(area) {
  RegisterChartFaces();
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, false);
}

void PainterCanvas::FillWhite() { painter_.fillRect(area_, Qt::white); }

void PainterCanvas::Text(int x, int y, std::string_view text, ChartColour colour,
                         std::string_view face) {
  if (face != face_) {
    QFont font(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
    font.setPixelSize(kTextPixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    painter_.setFont(font);
    face_ = face;
  }
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QFontMetrics metrics = painter_.fontMetrics();
  painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()), Qt::white);
  painter_.setPen(ToQColor(colour));
  painter_.drawText(x, y + metrics.ascent(), string);
}

void PainterCanvas::Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) {
  painter_.setPen(QPen(ToQColor(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter_.drawLine(x1, y1, x2, y2);
}

QImage NewChartPicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  return picture;
}

QSize ChartPictureQSize(const Lines& lines) {
  const ChartExtent size = ChartPictureSize(lines);
  return QSize(size.Width, size.Height);
}

}  // namespace vodeza
