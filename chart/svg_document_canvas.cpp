#include "chart/svg_document_canvas.h"

#include <fmt/format.h>

#include <iterator>

#include "base/text.h"
#include "chart/chart_font.h"

namespace vodeza {
namespace {

// Where the text sits in its cell, as the bitmap has it.
constexpr int kTextAscent = kChartTextBaseline;
constexpr int kTextCellHeight = kChartTextPixels;

// Faces that stand in for the chart's face where it is not installed.
constexpr std::string_view kStandInFamilies =
    "MingLiU, PMingLiU, 'AR PL UMing TW MBE', 'AR PL UMing TW', 'Noto Serif CJK TC', "
    "'Noto Sans CJK TC', serif";

std::string Hex(ChartColour colour) {
  return fmt::format("#{:02x}{:02x}{:02x}", colour.Red, colour.Green, colour.Blue);
}

// Cells of a text: one per Big5 byte, two for any character outside ASCII.
int Cells(std::string_view text) {
  int cells = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      cells += 1;
    } else if (byte >= 0xC0) {
      cells += 2;
    }
  }
  return cells;
}

}  // namespace

std::string SvgFontFamilies(std::string_view face) {
  std::string families = "'";
  AppendXmlEscaped(families, face);
  families += "', ";
  families += kStandInFamilies;
  return families;
}

SvgDocumentCanvas::SvgDocumentCanvas(ChartExtent size) : size_(size) { FillWhite(); }

void SvgDocumentCanvas::EndGroup() {
  if (group_.empty()) return;
  body_ += "</g>\n";
  group_.clear();
}

void SvgDocumentCanvas::Group(const std::string& attributes) {
  if (attributes == group_) return;
  EndGroup();
  body_ += "<g " + attributes + ">\n";
  group_ = attributes;
}

void SvgDocumentCanvas::FillWhite() {
  EndGroup();
  body_ += fmt::format("<rect x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>\n",
                       size_.Width, size_.Height);
}

void SvgDocumentCanvas::Text(int x, int y, std::string_view text, ChartColour colour,
                             std::string_view face) {
  Group(fmt::format("font-family=\"{}\" font-size=\"{}\" xml:space=\"preserve\"",
                    SvgFontFamilies(face), kTextCellHeight));
  body_ += fmt::format(
      "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"#ffffff\"/>"
      "<text x=\"{}\" y=\"{}\" fill=\"{}\">",
      x, y, kCellWidth * Cells(text), kTextCellHeight, x, static_cast<long long>(y) + kTextAscent,
      Hex(colour));
  AppendXmlEscaped(body_, text);
  body_ += "</text>\n";
}

void SvgDocumentCanvas::Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) {
  Group(
      fmt::format("fill=\"none\" stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"square\" "
                  "shape-rendering=\"crispEdges\"",
                  Hex(colour), width));
  body_ += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\"/>\n", x1, y1, x2, y2);
}

std::string SvgDocumentCanvas::Document() const {
  std::string document = fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"{0}\" height=\"{1}\" "
      "viewBox=\"0 0 {0} {1}\">\n"
      "<title>S-P表</title>\n",
      size_.Width, size_.Height);
  document += body_;
  if (!group_.empty()) document += "</g>\n";
  document += "</svg>\n";
  return document;
}

}  // namespace vodeza
