#include "chart/chart_bitmap.h"

#include <png.h>
#include <stb_image_write.h>
#include <utf8.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include "base/numeric.h"

namespace vodeza {
namespace {

// Collects the bytes the encoders write.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}
void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}
void FlushNothing(png_structp) {}

// Encodes the bitmap with libpng into `bytes`; false when libpng fails. The
// chart is flat areas of a few colours, which deflate compresses best and
// fastest unfiltered: a third the size and a fifth the time of adaptive
// filtering at the default level, on a picture of 8192 x 1212.
bool WritePng(const ChartBitmap& bitmap, std::string& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports a failure by jumping back here; nothing in this frame
  // needs destroying but the two structures.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, AppendPngBytes, FlushNothing);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width),
               static_cast<png_uint_32>(bitmap.Height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.Height; ++y) {
    png_write_row(png, bitmap.Rgb.data() + static_cast<size_t>(y) * bitmap.Width * 3);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The characters of a text, with any malformed UTF-8 shown as U+FFFD.
std::u32string Characters(std::string_view text) {
  std::string valid;
  if (!utf8::is_valid(text.begin(), text.end())) {
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    text = valid;
  }
  std::u32string characters;
  utf8::utf8to32(text.begin(), text.end(), std::back_inserter(characters));
  return characters;
}

constexpr int kRgbBytes = 3;
// Advances are in 1/65536 pixel.
constexpr int64_t kSubpixels = 65536;

}  // namespace

ChartColour ChartBitmap::At(int x, int y) const {
  const size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * kRgbBytes;
  return {Rgb[at], Rgb[at + 1], Rgb[at + 2]};
}

BitmapCanvas::BitmapCanvas(ChartExtent size, ChartFont* font) : font_(font) {
  bitmap_.Width = std::max(size.Width, 0);
  bitmap_.Height = std::max(size.Height, 0);
  bitmap_.Rgb.assign(
      static_cast<size_t>(bitmap_.Width) * static_cast<size_t>(bitmap_.Height) * kRgbBytes, 255);
}

void BitmapCanvas::FillWhite() { std::fill(bitmap_.Rgb.begin(), bitmap_.Rgb.end(), 255); }

void BitmapCanvas::Set(int x, int y, ChartColour colour) {
  const size_t at =
      (static_cast<size_t>(y) * static_cast<size_t>(bitmap_.Width) + static_cast<size_t>(x)) *
      kRgbBytes;
  bitmap_.Rgb[at] = colour.Red;
  bitmap_.Rgb[at + 1] = colour.Green;
  bitmap_.Rgb[at + 2] = colour.Blue;
}

void BitmapCanvas::Fill(long long x1, long long y1, long long x2, long long y2,
                        ChartColour colour) {
  const int left = static_cast<int>(std::clamp<long long>(x1, 0, bitmap_.Width));
  const int right = static_cast<int>(std::clamp<long long>(x2, 0, bitmap_.Width));
  const int top = static_cast<int>(std::clamp<long long>(y1, 0, bitmap_.Height));
  const int bottom = static_cast<int>(std::clamp<long long>(y2, 0, bitmap_.Height));
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) Set(x, y, colour);
  }
}

void BitmapCanvas::Text(int x, int y, std::string_view text, ChartColour colour, std::string_view) {
  if (!font_ || x >= bitmap_.Width || y >= bitmap_.Height) return;
  const std::u32string characters = Characters(text);
  int64_t advance = 0;  // in 1/65536 pixel
  for (const char32_t c : characters) advance += font_->Glyph(c).Advance;
  Fill(x, y, x + (advance + kSubpixels - 1) / kSubpixels,
       static_cast<long long>(y) + font_->CellHeight(), kChartWhite);

  int64_t pen = 0;
  const long long baseline = static_cast<long long>(y) + font_->Ascent();
  for (const char32_t c : characters) {
    const ChartGlyph& glyph = font_->Glyph(c);
    const long long left = x + pen / kSubpixels + glyph.Left;
    if (left >= bitmap_.Width) break;
    for (int row = 0; row < glyph.Height; ++row) {
      const long long py = baseline + glyph.Top + row;
      if (py < 0 || py >= bitmap_.Height) continue;
      for (int column = 0; column < glyph.Width; ++column) {
        const long long px = left + column;
        if (px < 0 || px >= bitmap_.Width) continue;
        if (glyph.Ink[static_cast<size_t>(row) * static_cast<size_t>(glyph.Width) +
                      static_cast<size_t>(column)]) {
          Set(static_cast<int>(px), static_cast<int>(py), colour);
        }
      }
    }
    pen += glyph.Advance;
  }
}

void BitmapCanvas::Line(int x1, int y1, int x2, int y2, ChartColour colour, int width) {
  const int before = width / 2;
  const int after = width - before;
  if (x1 == x2 || y1 == y2) {
    // Across and along alike: from `before` ahead of the lower end to `after`
    // past the higher one.
    Fill(static_cast<long long>(std::min(x1, x2)) - before,
         static_cast<long long>(std::min(y1, y2)) - before,
         static_cast<long long>(std::max(x1, x2)) + after,
         static_cast<long long>(std::max(y1, y2)) + after, colour);
    return;
  }
  // A slanting line, which the chart itself never draws: a square of the
  // line's width at each point of its Bresenham path.
  const long long dx = std::llabs(static_cast<long long>(x2) - x1);
  const long long dy = -std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  long long error = dx + dy;
  long long x = x1, y = y1;
  while (true) {
    Fill(x - before, y - before, x + after, y + after, colour);
    if (x == x2 && y == y2) break;
    const long long twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

std::string EncodePng(const ChartBitmap& bitmap) {
  std::string bytes;
  if (bitmap.Width <= 0 || bitmap.Height <= 0 || !WritePng(bitmap, bytes)) {
    throw RunError("cannot encode the picture as PNG");
  }
  return bytes;
}

std::string EncodeBmp(const ChartBitmap& bitmap) {
  std::string bytes;
  // The file's size is known: a 54-byte header, then rows padded to 4 bytes.
  constexpr size_t kBmpHeaderBytes = 54;
  const size_t row = (static_cast<size_t>(std::max(bitmap.Width, 0)) * kRgbBytes + 3) / 4 * 4;
  bytes.reserve(kBmpHeaderBytes + row * static_cast<size_t>(std::max(bitmap.Height, 0)));
  if (bitmap.Width <= 0 || bitmap.Height <= 0 ||
      !stbi_write_bmp_to_func(AppendBytes, &bytes, bitmap.Width, bitmap.Height, kRgbBytes,
                              bitmap.Rgb.data())) {
    throw RunError("cannot encode the picture as BMP");
  }
  return bytes;
}

}  // namespace vodeza
