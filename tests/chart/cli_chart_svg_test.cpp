// vodeza-cli chart writing an SVG document: the same drawing as the bitmap,
// as vectors.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "input/data_file.h"
#include "base/numeric.h"
#include "base/files.h"
#include "chart/chart_drawing.h"
#include "tests/chart/graph_lines.h"
#include "tests/chart/recording_canvas.h"
#include "tests/chart/svg_document.h"
#include "tests/support/cli.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

using testing::Quoted;
using testing::RunCli;

testing::SvgDocument ReadSvgFile(const fs::path& path) {
  const std::string bytes = ReadFileBytes(path);
  return testing::ReadSvgDocument(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// What the chart draws, call by call, up to a failure.
testing::RecordingCanvas Record(const Lines& lines) {
  testing::RecordingCanvas canvas;
  try {
    DrawChart(lines, canvas);
  } catch (const RunError&) {
  }
  return canvas;
}

// Each text sits in its cell: the same left edge, and the baseline one ascent of
// the face below the top of the cell, the same for all.
void ExpectTextsInTheirCells(const testing::SvgDocument& document,
                             const testing::RecordingCanvas& canvas) {
  ASSERT_EQ(document.Texts.size(), canvas.TextCalls.size());
  ASSERT_FALSE(document.Texts.empty());
  const double ascent = document.Texts[0].Y - canvas.TextCalls[0].Y;
  EXPECT_GT(ascent, 0);
  EXPECT_LE(ascent, kRowHeight);
  for (size_t i = 0; i < canvas.TextCalls.size(); ++i) {
    const testing::TextCall& call = canvas.TextCalls[i];
    EXPECT_EQ(document.Texts[i],
              (testing::SvgText{static_cast<double>(call.X), call.Y + ascent,
                                testing::Hex(call.Colour), call.Face, call.Text}))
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

TEST_F(CliChartSvg, WorkedExampleLinesAndTextsWhereTheCanvasDrawsThem) {
  const fs::path gds = Write("example.gds", testing::WorkedExampleLines());
  const fs::path svg = dir_ / "example.svg";
  fs::remove(svg);
  ASSERT_EQ(RunCli("chart " + Quoted(gds) + " --out " + Quoted(svg)), 0);

  const testing::SvgDocument document = ReadSvgFile(svg);
  ASSERT_EQ(document.Error, "");
  EXPECT_EQ(document.ViewBox, "0 0 800 600");
  EXPECT_EQ(document.Width, "211.667mm");  // hand-computed: 800 pixels at 96 per inch
  EXPECT_EQ(document.Height, "158.75mm");

  const testing::RecordingCanvas canvas = Record(testing::WorkedExampleLines());
  EXPECT_EQ(document.Lines, testing::SvgLinesOf(canvas));
  ExpectTextsInTheirCells(document, canvas);
  // worked example: the green frame, then the first S step from (100, 22)
  ASSERT_GE(document.Lines.size(), 5u);
  EXPECT_EQ(document.Lines[0], (testing::SvgLine{"0,22 800,22", "#008000", "1"}));
  EXPECT_EQ(document.Lines[4], (testing::SvgLine{"100,22 100,34", "#ff0000", "2"}));
}

TEST_F(CliChartSvg, DrawingStoppedAtABadScoreKeepsWhatWasDrawn) {
  Lines bad = testing::WorkedExampleLines();
  bad[4].replace(14, 3, "  x");  // the third examinee's score
  const fs::path svg = dir_ / "partial.svg";
  ASSERT_EQ(RunCli("chart " + Quoted(Write("bad.gds", bad)) + " --out " + Quoted(svg)), 1);

  const testing::SvgDocument document = ReadSvgFile(svg);
  ASSERT_EQ(document.Error, "");
  const testing::RecordingCanvas canvas = Record(bad);
  EXPECT_EQ(document.Lines, testing::SvgLinesOf(canvas));
  ExpectTextsInTheirCells(document, canvas);
}

TEST_F(CliChartSvg, FormatByExtension) {
  const fs::path gds = Write("example.gds", testing::WorkedExampleLines());
  struct Case {
    const char* out;
    const char* signature;
  };
  const Case cases[] = {
      {"chart.svg", "<?xml"},  {"chart.SVG", "<?xml"}, {"chart.png", "\x89PNG"},
      {"chart.svg.bmp", "BM"}, {"chart.svgz", "BM"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunCli("chart " + Quoted(gds) + " --out " + Quoted(dir_ / c.out)), 0) << c.out;
    const std::string signature = c.signature;
    EXPECT_EQ(ReadFileBytes(dir_ / c.out).substr(0, signature.size()), signature) << c.out;
  }
}

}  // namespace
}  // namespace vodeza
