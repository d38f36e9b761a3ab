// vodeza-cli chart writing an SVG document: the same drawing as the bitmap,
// as vectors, read back with a real XML parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files.h"
#include "base/numeric.h"
#include "base/text.h"
#include "chart/chart_drawing.h"
#include "chart/chart_picture.h"
#include "chart/graph_data_file.h"
#include "input/data_file.h"
#include "testdata/graph_lines.h"
#include "tests/support/cli.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/svg_reading.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;
namespace expat = testing::expat_svg;

using testing::Quoted;
using testing::RunCli;

expat::SvgDocument ReadSvgFile(const fs::path& path) {
  return expat::ReadSvgDocument(ReadFileBytes(path));
}

// What the chart draws on a canvas the size of its picture, call by call, up
// to a failure.
testing::RecordingCanvas Record(const Lines& lines) {
  testing::RecordingCanvas canvas(ChartPictureSize(lines));
  try {
    DrawChart(lines, canvas);
  } catch (const RunError&) {
  }
  return canvas;
}

// Each text sits in its cell: the same left edge, the baseline 10 pixels
// below the top, the chart's face first among the families, on a white cell
// of 6 x 11 per Big5 byte drawn just before it.
void ExpectTextsInTheirCells(const expat::SvgDocument& document,
                             const testing::RecordingCanvas& canvas) {
  ASSERT_EQ(document.Texts.size(), canvas.TextCalls.size());
  ASSERT_EQ(document.Rects.size(), 1 + canvas.TextCalls.size());  // the white picture first
  for (size_t i = 0; i < canvas.TextCalls.size(); ++i) {
    const testing::TextCall& call = canvas.TextCalls[i];
    const expat::SvgText& text = document.Texts[i];
    EXPECT_EQ(text, (expat::SvgText{std::to_string(call.X), std::to_string(call.Y + 10),
                                    expat::Hex(call.Colour), text.FontFamily, "11", call.Text}))
        << "text call " << i;
    EXPECT_EQ(text.FontFamily.rfind("'" + call.Face + "', ", 0), 0u) << text.FontFamily;
    const std::string cells = std::to_string(6 * Big5(call.Text).size());
    EXPECT_EQ(document.Rects[i + 1], (expat::SvgRect{std::to_string(call.X), std::to_string(call.Y),
                                                     cells, "11", "#ffffff"}))
        << "text call " << i;
  }
}

class CliChartSvg : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / "cli_chart_svg";
    fs::create_directories(dir_);
  }
  fs::path Write(const char* name, const Lines& lines) {
    WriteOutputFile(dir_ / name, JoinCrLf(lines));
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(CliChartSvg, SmallFileLinesAndTextsWhereTheCanvasDrawsThem) {
  const fs::path gds = fs::path(VODEZA_TEST_DATA) / "sp4.gds";
  const fs::path svg = dir_ / "sp4.svg";
  fs::remove(svg);
  ASSERT_EQ(RunCli("chart " + Quoted(gds) + " --out " + Quoted(svg)), 0);

  const expat::SvgDocument document = ReadSvgFile(svg);
  ASSERT_EQ(document.Error, "");
  EXPECT_EQ(document.Root, "svg");
  EXPECT_EQ(document.Width, "800");  // one unit a pixel
  EXPECT_EQ(document.Height, "600");
  EXPECT_EQ(document.ViewBox, "0 0 800 600");
  EXPECT_EQ(document.Title, "S-P表");
  ASSERT_FALSE(document.Rects.empty());
  EXPECT_EQ(document.Rects[0], (expat::SvgRect{"0", "0", "800", "600", "#ffffff"}));

  const Lines lines = LoadGraphDataFile(gds);
  const testing::RecordingCanvas canvas = Record(lines);
  EXPECT_EQ(document.Lines, expat::SvgLinesOf(canvas));
  ExpectTextsInTheirCells(document, canvas);
  // the small file: the green frame, then the first S step from (100, 36); the
  // captions last
  ASSERT_GE(document.Lines.size(), 5u);
  EXPECT_EQ(document.Lines[0], (expat::SvgLine{"0", "36", "800", "36", "#008000", "1", "square"}));
  EXPECT_EQ(document.Lines[4],
            (expat::SvgLine{"100", "36", "100", "48", "#ff0000", "2", "square"}));
  ASSERT_GE(document.Texts.size(), 3u);
  EXPECT_EQ(document.Texts.back().Text, "答對人數");
  EXPECT_EQ(document.Texts[document.Texts.size() - 2].Text, "總分 答對率 指標 類別");
}

TEST_F(CliChartSvg, DrawingStoppedAtABadScoreKeepsWhatWasDrawn) {
  Lines bad = testing::WorkedExampleLines();
  bad[4].replace(14, 3, "  x");  // the third examinee's score
  const fs::path svg = dir_ / "partial.svg";
  ASSERT_EQ(RunCli("chart " + Quoted(Write("bad.gds", bad)) + " --out " + Quoted(svg)), 1);

  const expat::SvgDocument document = ReadSvgFile(svg);
  ASSERT_EQ(document.Error, "");
  const testing::RecordingCanvas canvas = Record(bad);
  EXPECT_EQ(document.Lines, expat::SvgLinesOf(canvas));
  ExpectTextsInTheirCells(document, canvas);
}

TEST_F(CliChartSvg, TextsThatXmlMustEscapeReadBackAsDrawn) {
  // IDs holding markup characters, a control character and a Chinese name.
  Lines lines = testing::WorkedExampleLines();
  lines[2].replace(0, 6, "<&>\"'x");
  lines[3].replace(0, 6, "a\x01]]>b");
  lines[4].replace(0, 6, Big5("王小明"));
  const fs::path svg = dir_ / "escaped.svg";
  ASSERT_EQ(RunCli("chart " + Quoted(Write("escaped.gds", lines)) + " --out " + Quoted(svg)), 0);

  const expat::SvgDocument document = ReadSvgFile(svg);
  ASSERT_EQ(document.Error, "");
  testing::RecordingCanvas canvas = Record(lines);
  // XML cannot hold U+0001: it shows as U+FFFD.
  for (testing::TextCall& call : canvas.TextCalls) {
    if (call.Text == "\x01") call.Text = "\uFFFD";
  }
  ExpectTextsInTheirCells(document, canvas);
  std::string first_id, second_id, third_id;
  for (const expat::SvgText& text : document.Texts) {
    if (text.Y == "46" && std::stoi(text.X) < 52) first_id += text.Text;
    if (text.Y == "58" && std::stoi(text.X) < 52) second_id += text.Text;
    if (text.Y == "70" && std::stoi(text.X) < 52) third_id += text.Text;
  }
  EXPECT_EQ(first_id, "<&>\"'x");
  EXPECT_EQ(second_id, "a\uFFFD]]>b");
  EXPECT_EQ(third_id, "王小明");
}

}  // namespace
}  // namespace vodeza
