// The texts and lines of an SVG document as the chart's SVG canvas writes
// them, read with Qt's XML reader so that a malformed document shows.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QXmlStreamReader>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "tests/chart/recording_canvas.h"

namespace vodeza::testing {

struct SvgText {
  double X = 0, Y = 0;  // the start of the baseline
  std::string Fill;     // "#rrggbb"
  std::string Family;
  std::string Text;  // UTF-8
  friend bool operator==(const SvgText&, const SvgText&) = default;
};

struct SvgLine {
  std::string Points;  // "x1,y1 x2,y2"
  std::string Stroke;  // of the enclosing group
  std::string Width;
  friend bool operator==(const SvgLine&, const SvgLine&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const SvgText& t) {
  return out << "text(" << t.X << "," << t.Y << "," << t.Fill << "," << t.Family << ",\"" << t.Text
             << "\")";
}
inline std::ostream& operator<<(std::ostream& out, const SvgLine& l) {
  return out << "polyline(" << l.Points << "," << l.Stroke << ",w" << l.Width << ")";
}

struct SvgDocument {
  std::string Error;  // empty when the document is well-formed
  std::string Width, Height, ViewBox;
  std::vector<SvgText> Texts;
  std::vector<SvgLine> Lines;
};

inline std::string Hex(ChartColour c) {
  return QColor(c.Red, c.Green, c.Blue).name().toStdString();
}

inline SvgDocument ReadSvgDocument(const QByteArray& bytes) {
  SvgDocument document;
  QXmlStreamReader reader(bytes);
  std::vector<QXmlStreamAttributes> groups;
  const auto attribute = [](const QXmlStreamAttributes& attributes, const char* name) {
    return attributes.value(QString::fromLatin1(name)).toString().toStdString();
  };
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("g")) {
      groups.pop_back();
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == QLatin1String("svg")) {
      document.Width = attribute(attributes, "width");
      document.Height = attribute(attributes, "height");
      document.ViewBox = attribute(attributes, "viewBox");
    } else if (reader.name() == QLatin1String("g")) {
      groups.push_back(attributes);
    } else if (reader.name() == QLatin1String("text")) {
      SvgText text{attributes.value("x").toDouble(), attributes.value("y").toDouble(),
                   attribute(attributes, "fill"), attribute(attributes, "font-family"), ""};
      text.Text = reader.readElementText().toStdString();
      document.Texts.push_back(text);
    } else if (reader.name() == QLatin1String("polyline") && !groups.empty()) {
      document.Lines.push_back({attributes.value("points").toString().trimmed().toStdString(),
                                attribute(groups.back(), "stroke"),
                                attribute(groups.back(), "stroke-width")});
    }
  }
  if (reader.hasError()) document.Error = reader.errorString().toStdString();
  return document;
}

// Each line the canvas was asked for, as the document's polyline. A zero-length
// join paints nothing beside the step of the same colour and width it starts,
// and the painter leaves it out.
inline std::vector<SvgLine> SvgLinesOf(const RecordingCanvas& canvas) {
  std::vector<SvgLine> lines;
  for (const LineCall& l : canvas.LineCalls) {
    if (l.X1 == l.X2 && l.Y1 == l.Y2) continue;
    lines.push_back({std::to_string(l.X1) + "," + std::to_string(l.Y1) + " " +
                         std::to_string(l.X2) + "," + std::to_string(l.Y2),
                     Hex(l.Colour), std::to_string(l.Width)});
  }
  return lines;
}

}  // namespace vodeza::testing
