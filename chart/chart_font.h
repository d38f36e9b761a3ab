// The face a chart bitmap draws its texts in: a TrueType or OpenType file
// (a collection such as AR PL UMing's .ttc included) rasterised by FreeType at
// the chart's text size in whole pixels, without antialiasing, so the picture
// keeps the chart's own colours. A face's own bitmaps for that size are used
// where it has them, as the window system uses them: the small sizes of a Ming
// face are drawn by hand and stay legible where outlines would not.
//
// The face is looked for in this order: the file named by the environment
// variable VODEZA_CHART_FONT (and only there when it is set), the Ming face
// fontconfig matches for Traditional Chinese where fontconfig is built in,
// then a list of known places on Debian, Windows and macOS. Finding none is
// not an error: the caller draws without texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vodeza {

// The environment variable naming the chart's font file.
inline constexpr const char* kChartFontVariable = "VODEZA_CHART_FONT";

// Texts are 8 points at 96 dots per inch: 11 pixels to the em. A text's cell
// is one em high with the baseline 10 pixels below its top, where the Ming
// face has it at this size; faces that leave more room above their
// characters (Noto CJK) are set on the same baseline, so that they stay in
// their cells too.
inline constexpr int kChartTextPixels = 11;
inline constexpr int kChartTextBaseline = 10;

// One character as a mask of whole pixels, placed from the pen position on
// the baseline.
struct ChartGlyph {
  // To the next character, in 1/65536 pixel: the face's advance unrounded.
  // A text places each character at the whole pixel its pen position has
  // reached, and takes up the whole pixels its advances add up to, so a
  // half-width space moves the next character by 5 or 6 pixels as it falls.
  int64_t Advance = 0;
  int Left = 0;  // of the mask, from the pen position
  int Top = 0;   // of the mask, from the baseline (negative above it)
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Ink;  // Width x Height, row by row; 1 where the character is drawn
};

class ChartFont {
 public:
  // The face in `path`: in a collection, the first of the chart's preferred
  // families it holds, else its first face. Null when the file cannot be read
  // or holds no face.
  static std::unique_ptr<ChartFont> Load(const std::filesystem::path& path, int face_index = -1);

  ChartFont(const ChartFont&) = delete;
  ChartFont& operator=(const ChartFont&) = delete;
  ~ChartFont();

  // Pixels from the top of a text cell to the baseline, and the cell height.
  int Ascent() const { return kChartTextBaseline; }
  int CellHeight() const { return kChartTextPixels; }

  bool HasCharacter(char32_t character) const;

  // The character's mask, made once and kept; the face's missing-character
  // mark for a character it does not hold.
  const ChartGlyph& Glyph(char32_t character);

 private:
  ChartFont() = default;
  struct Face;
  std::string data_;
  std::unique_ptr<Face> face_;
  std::unordered_map<char32_t, ChartGlyph> glyphs_;
};

// The face found as the header says, with the place it came from; a null
// font and the reason when there is none.
struct FoundChartFont {
  std::unique_ptr<ChartFont> Font;
  std::filesystem::path Path;
  std::string Problem;  // why no face was found
};

FoundChartFont FindChartFont();

}  // namespace vodeza
