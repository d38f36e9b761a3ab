// The texts, lines and white cells of an SVG document as the chart's SVG
// document canvas writes them, read with expat so that a malformed document
// shows. Attributes are taken as SVG inherits them, from the element or the
// nearest group that gives them.
#pragma once

#include <expat.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "tests/support/recording_canvas.h"

namespace vodeza::testing::expat_svg {

struct SvgText {
  std::string X, Y;  // the start of the baseline
  std::string Fill;  // "#rrggbb"
  std::string FontFamily;
  std::string FontSize;
  std::string Text;  // UTF-8
  friend bool operator==(const SvgText&, const SvgText&) = default;
};

struct SvgLine {
  std::string X1, Y1, X2, Y2;
  std::string Stroke;
  std::string Width;
  std::string Cap;
  friend bool operator==(const SvgLine&, const SvgLine&) = default;
};

struct SvgRect {
  std::string X, Y, Width, Height, Fill;
  friend bool operator==(const SvgRect&, const SvgRect&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const SvgText& t) {
  return out << "text(" << t.X << "," << t.Y << "," << t.Fill << "," << t.FontSize << ",\""
             << t.Text << "\")";
}
inline std::ostream& operator<<(std::ostream& out, const SvgLine& l) {
  return out << "line(" << l.X1 << "," << l.Y1 << " " << l.X2 << "," << l.Y2 << "," << l.Stroke
             << ",w" << l.Width << "," << l.Cap << ")";
}
inline std::ostream& operator<<(std::ostream& out, const SvgRect& r) {
  return out << "rect(" << r.X << "," << r.Y << "," << r.Width << "x" << r.Height << "," << r.Fill
             << ")";
}

struct SvgDocument {
  std::string Error;  // empty when the document is well-formed
  std::string Root;   // the name of the document element
  std::string Width, Height, ViewBox, Title;
  std::vector<SvgText> Texts;
  std::vector<SvgLine> Lines;
  std::vector<SvgRect> Rects;
};

inline std::string Hex(ChartColour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.Red, c.Green, c.Blue);
  return text;
}

namespace detail {

using Attributes = std::map<std::string, std::string>;

struct State {
  SvgDocument Document;
  std::vector<Attributes> Open;  // the attributes of each open element
  std::string* Characters = nullptr;
};

// An attribute as the innermost element giving it has it.
inline std::string Inherited(const State& state, const std::string& name) {
  for (auto it = state.Open.rbegin(); it != state.Open.rend(); ++it) {
    const auto found = it->find(name);
    if (found != it->end()) return found->second;
  }
  return "";
}

inline void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& state = *static_cast<State*>(data);
  Attributes own;
  for (int i = 0; attributes[i]; i += 2) own[attributes[i]] = attributes[i + 1];
  state.Open.push_back(own);
  const std::string element = name;
  SvgDocument& document = state.Document;
  const auto get = [&](const char* attribute) { return Inherited(state, attribute); };
  if (state.Open.size() == 1) {
    document.Root = element;
    document.Width = get("width");
    document.Height = get("height");
    document.ViewBox = get("viewBox");
  } else if (element == "title") {
    state.Characters = &document.Title;
  } else if (element == "text") {
    document.Texts.push_back(
        {get("x"), get("y"), get("fill"), get("font-family"), get("font-size"), ""});
    state.Characters = &document.Texts.back().Text;
  } else if (element == "line") {
    document.Lines.push_back({get("x1"), get("y1"), get("x2"), get("y2"), get("stroke"),
                              get("stroke-width"), get("stroke-linecap")});
  } else if (element == "rect") {
    document.Rects.push_back({get("x"), get("y"), get("width"), get("height"), get("fill")});
  }
}

inline void End(void* data, const XML_Char*) {
  auto& state = *static_cast<State*>(data);
  state.Open.pop_back();
  state.Characters = nullptr;
}

inline void Characters(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<State*>(data);
  if (state.Characters) state.Characters->append(text, static_cast<size_t>(length));
}

}  // namespace detail

inline SvgDocument ReadSvgDocument(const std::string& bytes) {
  detail::State state;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, detail::Start, detail::End);
  XML_SetCharacterDataHandler(parser, detail::Characters);
  if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_ERROR) {
    state.Document.Error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                           std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return state.Document;
}

// Each line the canvas was asked for, as the document should hold it.
inline std::vector<SvgLine> SvgLinesOf(const RecordingCanvas& canvas) {
  std::vector<SvgLine> lines;
  for (const LineCall& l : canvas.LineCalls) {
    lines.push_back({std::to_string(l.X1), std::to_string(l.Y1), std::to_string(l.X2),
                     std::to_string(l.Y2), Hex(l.Colour), std::to_string(l.Width), "square"});
  }
  return lines;
}

}  // namespace vodeza::testing::expat_svg
