// The chart's bitmaps as vodeza-cli writes them, decoded again: their size,
// the frame and curves on the pixels the chart window paints, and the texts.
#include "chart/chart_picture.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/files.h"
#include "chart/chart_bitmap.h"
#include "chart/chart_drawing.h"
#include "chart/chart_font.h"
#include "input/data_file.h"
#include "testdata/graph_lines.h"
#include "tests/support/cli.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

using testing::Quoted;
using testing::RunCli;

// A picture file's pixels as RGB.
struct Decoded {
  int Width = 0, Height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> Pixels{nullptr, stbi_image_free};
  ChartColour At(int x, int y) const {
    const unsigned char* p = Pixels.get() + 3 * (static_cast<size_t>(y) * Width + x);
    return {p[0], p[1], p[2]};
  }
  int Count(ChartColour colour, int x1, int y1, int x2, int y2) const {
    int count = 0;
    for (int y = y1; y < y2; ++y) {
      for (int x = x1; x < x2; ++x) count += At(x, y) == colour ? 1 : 0;
    }
    return count;
  }
};

Decoded Decode(const std::string& bytes) {
  Decoded picture;
  int channels = 0;
  picture.Pixels.reset(stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &picture.Width,
                                             &picture.Height, &channels, 3));
  return picture;
}

std::string ReadText(const fs::path& path) { return fs::exists(path) ? ReadFileBytes(path) : ""; }

class ChartPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "chart_picture";
    fs::create_directories(dir_);
    gds_ = fs::path(VODEZA_TEST_DATA) / "sp4.gds";
  }
  fs::path dir_, gds_;
};

TEST_F(ChartPicture, PngAndBmpHoldTheFrameAndCurvesWhereTheChartPutsThem) {
  // The small file: frame lines at y = 36 and 84 across the picture and at
  // x = 52 and 100 down it, one pixel wide; the S curve's first step of width
  // 2 at x = 100 from y = 36 to 48 covers x 99-100, y 35-48.
  struct Pixel {
    int x, y;
    ChartColour colour;
  };
  const Pixel expected[] = {
      {0, 36, kChartGreen},    {400, 36, kChartGreen}, {799, 36, kChartGreen},
      {400, 84, kChartGreen},  {52, 300, kChartGreen}, {52, 599, kChartGreen},
      {100, 300, kChartGreen}, {400, 35, kChartWhite}, {400, 37, kChartWhite},
      {51, 300, kChartWhite},  {53, 300, kChartWhite}, {99, 42, kChartRed},
      {100, 42, kChartRed},    {98, 42, kChartWhite},  {101, 42, kChartWhite},
      {100, 35, kChartRed},    {100, 49, kChartGreen}, {80, 60, kChartOlive},
  };
  std::string pixels[2];
  const char* names[2] = {"sp4.png", "sp4.BMP"};
  for (int format = 0; format < 2; ++format) {
    SCOPED_TRACE(names[format]);
    const fs::path out = dir_ / names[format];
    fs::remove(out);
    ASSERT_EQ(RunCli("chart " + Quoted(gds_) + " --out " + Quoted(out)), 0);
    const Decoded picture = Decode(ReadFileBytes(out));
    ASSERT_TRUE(picture.Pixels);
    ASSERT_EQ(picture.Width, 800);
    ASSERT_EQ(picture.Height, 600);
    for (const Pixel& p : expected) {
      EXPECT_EQ(picture.At(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
    }
    pixels[format].assign(reinterpret_cast<const char*>(picture.Pixels.get()), 800 * 600 * 3);
  }
  EXPECT_TRUE(pixels[0] == pixels[1]) << "the PNG and the BMP hold the same picture";
}

TEST_F(ChartPicture, TextsDrawnInTheFoundFaceOrLeftOutWithOneWarning) {
  const FoundChartFont found = FindChartFont();
  if (!found.Font) GTEST_SKIP() << found.Problem;
  struct Case {
    const char* why;
    std::string font;  // VODEZA_CHART_FONT
    bool texts;
  };
  const Case cases[] = {
      {"the face found on the system", "", true},
      {"the face named", found.Path.string(), true},
      {"a named file that is no font", gds_.string(), false},
      {"a named file that is missing", (dir_ / "missing.ttf").string(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const fs::path out = dir_ / "texts.png", errors = dir_ / "errors.txt";
    fs::remove(out);
    ASSERT_EQ(RunCli("chart " + Quoted(gds_) + " --out " + Quoted(out), errors,
                     "VODEZA_CHART_FONT=" + Quoted(c.font)),
              0);
    const Decoded picture = Decode(ReadFileBytes(out));
    ASSERT_TRUE(picture.Pixels);
    // The first student's ID, "S00001", in its cells from x = 16 on row 36.
    const int id_ink = picture.Count(kChartBlue, 16, 36, 52, 48);
    // The red item numbers on their two rows above the answers.
    const int number_ink = picture.Count(kChartRed, 52, 12, 100, 35);
    const std::string message = ReadText(errors);
    if (c.texts) {
      EXPECT_GT(id_ink, 20);
      EXPECT_GT(number_ink, 10);
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(id_ink, 0);
      EXPECT_EQ(number_ink, 0);
      EXPECT_EQ(picture.At(400, 36), kChartGreen) << "the lines are drawn all the same";
      EXPECT_NE(message.find("texts were left out"), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), message.size() - 1) << "said once: " << message;
    }
  }
}

TEST(ChartBitmap, LinesCoverThePixelsTheWindowPaints) {
  // width w: from w / 2 before the first point to w - w / 2 past the last one
  struct Case {
    int x1, y1, x2, y2, width;
    int left, top, right, bottom;  // the pixels painted, inclusive
  };
  const Case cases[] = {
      {10, 5, 20, 5, 1, 10, 5, 20, 5},   {20, 5, 10, 5, 1, 10, 5, 20, 5},
      {10, 5, 20, 5, 2, 9, 4, 20, 5},    {7, 3, 7, 9, 2, 6, 2, 7, 9},
      {7, 3, 7, 3, 2, 6, 2, 7, 3},       {-5, 0, 3, 0, 1, 0, 0, 3, 0},
      {0, 29, 40, 29, 2, 0, 28, 29, 29},  // clipped at the right and bottom edges
  };
  for (const Case& c : cases) {
    BitmapCanvas canvas({30, 30}, nullptr);
    canvas.Line(c.x1, c.y1, c.x2, c.y2, kChartRed, c.width);
    int painted = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 30; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        painted += canvas.Bitmap().At(x, y) == kChartRed ? 1 : 0;
        EXPECT_EQ(canvas.Bitmap().At(x, y) == kChartRed, inside)
            << "line (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ") w" << c.width
            << " at (" << x << ", " << y << ")";
      }
    }
    EXPECT_GT(painted, 0);
  }
}

}  // namespace
}  // namespace vodeza
