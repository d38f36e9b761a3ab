#include "chart/chart_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>

#ifdef VODEZA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "base/files.h"

namespace vodeza {
namespace {

// The chart's face is a Windows Ming face; the Ming faces of other systems
// stand in for it, then any Traditional Chinese face. Names as the fonts'
// own name tables give them.
constexpr std::array<const char*, 8> kPreferredFamilies{
    "MingLiU",           "PMingLiU",         "AR PL UMing TW MBE",    "AR PL UMing TW",
    "Noto Serif CJK TC", "Noto Sans CJK TC", "Noto Sans Mono CJK TC", "Microsoft JhengHei",
};

// Where those faces are installed by default.
constexpr std::array<const char*, 10> kKnownFontFiles{
    "/usr/share/fonts/truetype/arphic/uming.ttc",
    "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
    "C:/Windows/Fonts/mingliu.ttc",
    "C:/Windows/Fonts/msjh.ttc",
    "/System/Library/Fonts/STHeiti Light.ttc",
    "/Library/Fonts/Arial Unicode.ttf",
    "/System/Library/Fonts/Supplemental/Arial Unicode.ttf",
};

// A character every face the chart can use must hold: the first of its
// captions.
constexpr char32_t kProbeCharacter = U'試';

// Chinese faces run to tens of megabytes; nothing larger is taken for one.
constexpr size_t kMaxFontFileBytes = size_t{256} << 20;

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  try {
    bytes = ReadFileBytes(path, kMaxFontFileBytes);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace

// The FreeType library and the face, for as long as the font lives.
struct ChartFont::Face {
  FT_Library Library = nullptr;
  FT_Face Handle = nullptr;
  ~Face() {
    if (Handle) FT_Done_Face(Handle);
    if (Library) FT_Done_FreeType(Library);
  }
};

ChartFont::~ChartFont() = default;

namespace {

// The face `index` of the font file's bytes, or null.
FT_Face OpenFace(FT_Library library, const std::string& data, int index) {
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                         static_cast<FT_Long>(data.size()), index, &face) != 0) {
    return nullptr;
  }
  return face;
}

// The index of the first preferred family the file holds, else 0.
int PreferredFaceIndex(FT_Library library, const std::string& data, FT_Long faces) {
  std::vector<std::string> families;
  for (FT_Long i = 0; i < faces; ++i) {
    FT_Face face = OpenFace(library, data, static_cast<int>(i));
    families.push_back(face && face->family_name ? face->family_name : "");
    if (face) FT_Done_Face(face);
  }
  for (const char* preferred : kPreferredFamilies) {
    const auto found = std::find(families.begin(), families.end(), preferred);
    if (found != families.end()) return static_cast<int>(found - families.begin());
  }
  return 0;
}

}  // namespace

std::unique_ptr<ChartFont> ChartFont::Load(const std::filesystem::path& path, int face_index) {
  std::unique_ptr<ChartFont> font(new ChartFont);
  if (!ReadWholeFile(path, font->data_) || font->data_.empty()) return nullptr;
  font->face_ = std::make_unique<Face>();
  Face& face = *font->face_;
  if (FT_Init_FreeType(&face.Library) != 0) return nullptr;
  // Index -1 asks only how many faces the file holds.
  FT_Face probe = OpenFace(face.Library, font->data_, -1);
  if (!probe) return nullptr;
  const FT_Long faces = probe->num_faces;
  FT_Done_Face(probe);
  if (face_index < 0 || face_index >= faces) {
    face_index = PreferredFaceIndex(face.Library, font->data_, faces);
  }
  face.Handle = OpenFace(face.Library, font->data_, face_index);
  // The face's own bitmaps for this size are used where it has them, as the
  // window system does: a Ming face's small sizes are drawn by hand.
  if (!face.Handle || FT_Set_Pixel_Sizes(face.Handle, 0, kChartTextPixels) != 0) return nullptr;
  return font;
}

bool ChartFont::HasCharacter(char32_t character) const {
  return FT_Get_Char_Index(face_->Handle, character) != 0;
}

const ChartGlyph& ChartFont::Glyph(char32_t character) {
  const auto found = glyphs_.find(character);
  if (found != glyphs_.end()) return found->second;

  ChartGlyph glyph;
  FT_Face face = face_->Handle;
  const FT_UInt index = FT_Get_Char_Index(face, character);
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    glyph.Advance = slot->linearHoriAdvance;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.Left = slot->bitmap_left;
    glyph.Top = -slot->bitmap_top;
    glyph.Width = static_cast<int>(bitmap.width);
    glyph.Height = static_cast<int>(bitmap.rows);
    glyph.Ink.resize(static_cast<size_t>(glyph.Width) * static_cast<size_t>(glyph.Height));
    for (int row = 0; row < glyph.Height; ++row) {
      const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (int column = 0; column < glyph.Width; ++column) {
        const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                             ? (bits[column / 8] >> (7 - column % 8)) & 1
                             : bits[column] >= 128;
        glyph.Ink[static_cast<size_t>(row) * static_cast<size_t>(glyph.Width) +
                  static_cast<size_t>(column)] = ink ? 1 : 0;
      }
    }
  }
  return glyphs_.emplace(character, std::move(glyph)).first->second;
}

namespace {

// A face that can show the chart's captions, or null.
std::unique_ptr<ChartFont> LoadChineseFace(const std::filesystem::path& path, int index = -1) {
  std::unique_ptr<ChartFont> font = ChartFont::Load(path, index);
  if (!font) return nullptr;
  return font->HasCharacter(kProbeCharacter) ? std::move(font) : nullptr;
}

#ifdef VODEZA_HAVE_FONTCONFIG
// The file and face index fontconfig matches for the chart's families in
// Traditional Chinese; fontconfig always answers, so the face is checked
// for Chinese characters.
FoundChartFont MatchWithFontconfig() {
  FoundChartFont found;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return found;
  FcPattern* pattern = FcPatternCreate();
  for (const char* family : kPreferredFamilies) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  }
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      found.Path = reinterpret_cast<const char*>(file);
      found.Font = LoadChineseFace(found.Path, index);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}
#endif

}  // namespace

FoundChartFont FindChartFont() {
  FoundChartFont found;
  if (const auto chosen = EnvironmentVariable(kChartFontVariable); chosen && !chosen->empty()) {
    found.Path = *chosen;
    found.Font = LoadChineseFace(found.Path);
    if (!found.Font) {
      found.Problem = found.Path.string() + " (" + kChartFontVariable +
                      ") is not a font file with Chinese characters";
    }
    return found;
  }
#ifdef VODEZA_HAVE_FONTCONFIG
  found = MatchWithFontconfig();
  if (found.Font) return found;
#endif
  for (const char* path : kKnownFontFiles) {
    if (!IsRegularFile(path)) continue;
    found.Path = path;
    found.Font = LoadChineseFace(found.Path);
    if (found.Font) return found;
  }
  found.Path.clear();
  found.Problem = std::string("no font with Chinese characters was found (name one in ") +
                  kChartFontVariable + ")";
  return found;
}

}  // namespace vodeza
