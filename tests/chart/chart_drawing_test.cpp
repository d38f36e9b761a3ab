#include "chart/chart_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "base/files.h"
#include "base/numeric.h"
#include "base/text.h"
#include "testdata/graph_lines.h"
#include "tests/support/raised_error.h"
#include "tests/support/recording_canvas.h"

namespace vodeza {
namespace {

using testing::KindRaised;

using testing::GraphLines;
using testing::LineCall;
using testing::RecordingCanvas;
using testing::TextCall;
using testing::WorkedExampleLines;

constexpr ChartColour kGreen = kChartGreen, kRed = kChartRed, kOlive = kChartOlive,
                      kBlue = kChartBlue;

TEST(ChartDrawing, WorkedExampleDrawsItsFrameAndCurves) {
  RecordingCanvas canvas;
  DrawChart(WorkedExampleLines(), canvas);
  // worked example: K = 4, L = 6, scores 4 3 2 1, numbers right 3 3 2 2
  const std::vector<LineCall> expected{
      {0, 22, 800, 22, kGreen, 1},   {0, 70, 800, 70, kGreen, 1},  {52, 0, 52, 600, kGreen, 1},
      {100, 0, 100, 600, kGreen, 1}, {100, 22, 100, 34, kRed, 2},  {88, 34, 88, 46, kRed, 2},
      {88, 34, 100, 34, kRed, 2},    {76, 46, 76, 58, kRed, 2},    {76, 46, 88, 46, kRed, 2},
      {64, 58, 64, 70, kRed, 2},     {64, 58, 76, 58, kRed, 2},    {52, 58, 64, 58, kOlive, 2},
      {64, 58, 76, 58, kOlive, 2},   {64, 58, 64, 58, kOlive, 2},  {76, 46, 88, 46, kOlive, 2},
      {76, 46, 76, 58, kOlive, 2},   {88, 46, 100, 46, kOlive, 2}, {88, 46, 88, 46, kOlive, 2},
  };
  EXPECT_EQ(canvas.LineCalls, expected);
}

TEST(ChartDrawing, WorkedExamplePlacesNumbersRightAndCaptionsLast) {
  RecordingCanvas canvas;
  DrawChart(WorkedExampleLines(), canvas);
  // 14 cells of item numbers and 4 x 35 of student lines come first.
  ASSERT_EQ(canvas.TextCalls.size(), 14u + 140u + 4u + 3u);
  const std::vector<TextCall> tail(canvas.TextCalls.end() - 7, canvas.TextCalls.end());
  const std::string face(kChartFace);
  const std::vector<TextCall> expected{
      {52, 72, " 3", kBlue, face},       {64, 84, " 3", kBlue, face},
      {76, 72, " 2", kBlue, face},       {88, 84, " 2", kBlue, face},
      {54, 0, "試題號碼", kBlue, face},  {102, 10, "總分 答對率 指標 類別", kBlue, face},
      {18, 72, "答對人數", kBlue, face},
  };
  EXPECT_EQ(tail, expected);
  // Grid and numbers right, then the frame and curves over them, then the
  // captions over everything.
  EXPECT_EQ(canvas.Order, std::string(158, 'T') + std::string(18, 'L') + "TTT");
}

// Places the grid's texts back into lines by their positions.
std::map<int, std::string> GridFromTexts(const std::vector<TextCall>& texts, size_t count) {
  std::map<int, std::string> rows;
  for (size_t t = 0; t < count; ++t) {
    const TextCall& call = texts[t];
    std::string& row = rows[(call.Y - 10) / 12 + 2];  // the line number in the file
    const size_t column = static_cast<size_t>((call.X - 10) / 6 - 1);
    const std::string bytes = Big5(call.Text);
    if (row.size() < column + bytes.size()) row.resize(column + bytes.size(), '?');
    row.replace(column, bytes.size(), bytes);
  }
  return rows;
}

TEST(ChartDrawing, GridRepeatsEveryLineCellForCell) {
  Lines lines = GraphLines(20, 8, {20, 17, 12, 12, 9, 3, 0});
  lines[3].replace(0, 6, Big5("王小明"));  // a Chinese ID of 6 bytes
  RecordingCanvas canvas;
  DrawChart(lines, canvas);

  size_t grid = 0;
  for (size_t i = 1; i + 1 < lines.size(); ++i) grid += lines[i].size();
  grid -= 3;  // the three Big5 pairs are one text each
  const auto rows = GridFromTexts(canvas.TextCalls, grid);
  ASSERT_EQ(rows.size(), lines.size() - 2);
  for (const auto& [number, row] : rows) EXPECT_EQ(row, lines[number - 1]) << "line " << number;

  for (size_t t = 0; t < grid; ++t) {
    const TextCall& call = canvas.TextCalls[t];
    EXPECT_EQ(call.Colour, call.Y == 10 ? kRed : kBlue) << call;
    EXPECT_EQ(call.Face, kChartFace);
  }
}

TEST(ChartDrawing, Big5PairsOfAnIdShowAsCharacters) {
  const std::string whole = Big5("王小明");
  const Lines lines{"001  6", "       1", whole + " 1  1 100.00  0.00   A ",
                    whole.substr(0, 5) + "  1  1 100.00  0.00   A ",  // cut inside 明
                    "       2"};
  RecordingCanvas canvas;
  DrawChart(lines, canvas);
  std::vector<TextCall> ids;
  for (const TextCall& call : canvas.TextCalls) {
    if (call.Y >= 22 && call.Y <= 34 && call.X < 52) ids.push_back(call);
  }
  const std::string face(kChartFace);
  const std::vector<TextCall> expected{
      {16, 22, "王", kBlue, face}, {28, 22, "小", kBlue, face}, {40, 22, "明", kBlue, face},
      {16, 34, "王", kBlue, face}, {28, 34, "小", kBlue, face}, {40, 34, "\uFFFD", kBlue, face},
      {46, 34, " ", kBlue, face},
  };
  EXPECT_EQ(ids, expected);
}

TEST(ChartDrawing, PositionsFollowTheSizeOfTheFile) {
  struct Case {
    int n, k, l;
    int bottom, right, odd_y, even_y;
  };
  const Case cases[] = {
      {4, 4, 6, 70, 100, 72, 84},
      {10, 20, 8, 142, 304, 144, 156},
      {50, 10, 6, 622, 172, 624, 636},  // below the 600 where the vertical frame ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N=" << c.n << " K=" << c.k << " L=" << c.l);
    std::vector<int> scores;
    for (int i = 1; i <= c.n; ++i) scores.push_back(c.k * (c.n - i) / (c.n - 1));
    RecordingCanvas canvas;
    DrawChart(GraphLines(c.k, c.l, scores), canvas);

    const int left = 6 * c.l + 16;
    const std::vector<LineCall> frame{{0, 22, 800, 22, kGreen, 1},
                                      {0, c.bottom, 800, c.bottom, kGreen, 1},
                                      {left, 0, left, 600, kGreen, 1},
                                      {c.right, 0, c.right, 600, kGreen, 1}};
    EXPECT_EQ(canvas.LinesIn(kGreen), frame);

    // Every examinee has its S step, the last one ending on the bottom line.
    const auto s_curve = canvas.LinesIn(kRed);
    ASSERT_EQ(s_curve.size(), static_cast<size_t>(2 * c.n - 1));
    EXPECT_EQ(s_curve.back().Y1, c.bottom - 12);

    const size_t first = canvas.TextCalls.size() - 3 - static_cast<size_t>(c.k);
    for (int j = 1; j <= c.k; ++j) {
      const TextCall& number = canvas.TextCalls[first + static_cast<size_t>(j) - 1];
      EXPECT_EQ(number.X, 6 * (2 * j + c.l) + 4) << "item " << j;
      EXPECT_EQ(number.Y, j % 2 == 1 ? c.odd_y : c.even_y) << "item " << j;
    }
    EXPECT_EQ(canvas.TextCalls.back(),
              (TextCall{18, c.bottom + 2, "答對人數", kBlue, std::string(kChartFace)}));
  }
}

TEST(ChartDrawing, CurvesReachTheEdgesOfTheAnswerArea) {
  // Scores 5 and 0 of 5 items; item 1 right for both examinees, item 5 for none.
  RecordingCanvas canvas;
  DrawChart(GraphLines(5, 4, {5, 0}, {2, 1, 1, 1, 0}), canvas);
  const int left = 6 * 4 + 16, right = 6 * (10 + 4) + 16, bottom = 12 * 2 + 22;
  const auto s_curve = canvas.LinesIn(kRed);
  ASSERT_EQ(s_curve.size(), 3u);
  EXPECT_EQ(s_curve[0], (LineCall{right, 22, right, 34, kRed, 2}));  // full score
  EXPECT_EQ(s_curve[1], (LineCall{left, 34, left, 46, kRed, 2}));    // score 0
  const auto p_curve = canvas.LinesIn(kOlive);
  ASSERT_EQ(p_curve.size(), 9u);
  EXPECT_EQ(p_curve.front(), (LineCall{left, bottom, left + 12, bottom, kOlive, 2}))
      << "all examinees right: on the bottom line";
  EXPECT_EQ(p_curve[p_curve.size() - 2], (LineCall{right - 12, 22, right, 22, kOlive, 2}))
      << "nobody right: on the top line";
}

TEST(ChartDrawing, CellsBeyondAnyPictureAreNotDrawn) {
  // An item-number line of a million bytes: its cells past x = 2^20 could
  // never be seen, and drawing them one by one took minutes.
  Lines lines = WorkedExampleLines();
  lines[1] = std::string(1'000'000, '7');
  RecordingCanvas canvas;
  DrawChart(lines, canvas);
  const auto red_texts = std::count_if(canvas.TextCalls.begin(), canvas.TextCalls.end(),
                                       [](const TextCall& t) { return t.Colour == kRed; });
  EXPECT_EQ(red_texts, ((1 << 20) - 10) / 6);
  for (const auto& text : canvas.TextCalls) EXPECT_LE(text.X, 1 << 20);
  EXPECT_EQ(canvas.LinesIn(kRed).size(), 7u);  // the S curve is drawn all the same
}

TEST(ChartDrawing, StopsAtTheFirstBadFieldKeepingWhatWasDrawn) {
  Lines bad_score = WorkedExampleLines();
  bad_score[4].replace(14, 3, "  x");
  Lines bad_number = WorkedExampleLines();
  bad_number[6] = "       3   2 2";
  struct Case {
    const char* why;
    Lines lines;
    size_t texts, lines_drawn;
  };
  const Case cases[] = {
      {"empty file", {}, 0, 0},
      {"item count with a letter", {"0x4  6", "", "       3"}, 0, 0},
      {"ID length with a trailing space", {"004 6 ", "", "       3"}, 0, 0},
      {"score of the third examinee", bad_score, 158, 4 + 3},
      {"number right of the second item", bad_number, 158, 4 + 7 + 1},
      {"size line alone: no number right to read", {"004  6"}, 4, 4},
  };
  for (const Case& c : cases) {
    RecordingCanvas canvas;
    EXPECT_EQ(KindRaised([&] { DrawChart(c.lines, canvas); }), ErrorKind::kInput) << c.why;
    EXPECT_EQ(canvas.TextCalls.size(), c.texts) << c.why;
    EXPECT_EQ(canvas.LineCalls.size(), c.lines_drawn) << c.why;
  }
}

TEST(ChartDrawing, OpeningAFilePaintsWhiteLoadsAndDraws) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "worked_example.gds";
  WriteOutputFile(path, JoinCrLf(WorkedExampleLines()));
  Lines gdata{"left from before"};
  RecordingCanvas canvas;
  DrawChartFile(path, gdata, canvas);
  EXPECT_EQ(gdata, WorkedExampleLines());
  EXPECT_EQ(canvas.Order.substr(0, 2), "FT");
  EXPECT_EQ(canvas.Fills, 1);

  RecordingCanvas missing;
  EXPECT_THROW(DrawChartFile(path.string() + ".missing", gdata, missing), std::system_error);
  EXPECT_EQ(missing.Order, "F");
  EXPECT_TRUE(gdata.empty());
}

TEST(ChartDrawing, MeasureHoldsTheWholeChart) {
  struct Case {
    const char* why;
    Lines lines;
    int width, height;
  };
  const std::vector<int> fifty(50, 25);
  const Case cases[] = {
      {"worked example: inside the frame", WorkedExampleLines(), 800, 600},
      // hand-computed: the caption at 6(100 + 6) + 18 ends 21 cells on, at 780; rows
      // end at 12 * 50 + 48
      {"50 x 50, ID of 6", GraphLines(50, 6, fifty), 800, 648},
      // 6(100 + 10) + 18 + 6 * 21
      {"50 x 50, ID of 10", GraphLines(50, 10, fifty), 804, 648},
      {"stops at a bad size line", {"abc"}, 0, 0},
  };
  for (const Case& c : cases) {
    const ChartExtent extent = MeasureChart(c.lines);
    EXPECT_EQ(extent.Width, c.width) << c.why;
    EXPECT_EQ(extent.Height, c.height) << c.why;
  }
}

// The extent of everything a recording holds, each text one 6 x 12 cell per
// Big5 byte it shows, each line to its farther end.
ChartExtent ExtentOfCalls(const RecordingCanvas& canvas) {
  long long width = 0, height = 0;
  for (const TextCall& t : canvas.TextCalls) {
    width = std::max(width, t.X + 6 * static_cast<long long>(Big5(t.Text).size()));
    height = std::max(height, t.Y + 12LL);
  }
  for (const LineCall& l : canvas.LineCalls) {
    width = std::max<long long>(width, std::max(l.X1, l.X2));
    height = std::max<long long>(height, std::max(l.Y1, l.Y2));
  }
  return {static_cast<int>(std::min(width, 1LL << 20)),
          static_cast<int>(std::min(height, 1LL << 20))};
}

TEST(ChartDrawing, MeasureComputedFromTheLinesMatchesWhatIsDrawn) {
  Lines chinese_ids = GraphLines(12, 8, {12, 7, 3});
  chinese_ids[2] = Big5("王小明") + chinese_ids[2].substr(6);
  chinese_ids[4] = Big5("林") + chinese_ids[4].substr(2);
  Lines long_line = WorkedExampleLines();
  long_line[3] += std::string(5000, '9');  // a student line reaching x = 30 000
  Lines past_limit = WorkedExampleLines();
  past_limit[1] = std::string(174'759, '7') + Big5("王") + "77";  // a pair across the limit
  Lines chinese_past_limit = WorkedExampleLines();
  for (int i = 0; i < 90'000; ++i) chinese_past_limit[4] += Big5("王");  // pairs across the limit
  Lines far_score = WorkedExampleLines();
  far_score[3].replace(14, 3, "999");  // an S step far to the right
  Lines far_number = WorkedExampleLines();
  far_number[6] = "       3 3992 2";  // a P step far below
  Lines bad_number = WorkedExampleLines();
  bad_number[6] = "       3   2 2";
  const std::vector<int> fifty(50, 25);
  struct Case {
    const char* why;
    Lines lines;
  };
  const Case cases[] = {
      {"worked example", WorkedExampleLines()},
      {"50 x 50", GraphLines(50, 10, fifty)},
      {"Chinese IDs", chinese_ids},
      {"a long student line", long_line},
      {"an item line past the coordinate limit", past_limit},
      {"Chinese characters past the coordinate limit", chinese_past_limit},
      {"a score beyond the items", far_score},
      {"a number right beyond the examinees", far_number},
      {"stops at a bad number right", bad_number},
      {"size line alone", {"004  6"}},
      {"empty file", {}},
  };
  for (const Case& c : cases) {
    RecordingCanvas canvas;
    try {
      DrawChart(c.lines, canvas);
    } catch (const RunError&) {
    }
    EXPECT_EQ(MeasureChart(c.lines), ExtentOfCalls(canvas)) << c.why;
  }
}

TEST(ChartDrawing, OnlyWhatFitsThePictureIsVisited) {
  // 100 lines of 200 KB: a grid of 20 million cells, of which a picture of
  // 8192 x 1212 shows the first 1363 of each of the 98 rows (bytes k = 0 to
  // 1362, x = 6k + 16 < 8192), the item numbers' row and 97 students'.
  const Lines lines = testing::WideGraphLines(100, 200'000);
  RecordingCanvas canvas(ChartExtent{8192, 1212});
  DrawChart(lines, canvas);
  size_t grid = 0;
  for (const TextCall& t : canvas.TextCalls) {
    EXPECT_LT(t.X, 8192) << t;
    EXPECT_LT(t.Y, 1212) << t;
    grid += t.Text.size() == 1 ? 1 : 0;  // a cell of the grid; numbers right take two
  }
  EXPECT_EQ(grid, 98u * 1363u);
  // The numbers right of the items whose columns start inside, the captions,
  // and every line of the frame and the curves all the same.
  EXPECT_EQ(canvas.TextCalls.size() - grid, 250u + 3u);
  EXPECT_EQ(canvas.LineCalls.size(), 4u + (2u * 97 - 1) + (2u * 250 - 1));

  // A picture only 100 pixels high shows the item numbers and 7 students.
  RecordingCanvas low(ChartExtent{8192, 100});
  DrawChart(lines, low);
  EXPECT_EQ(low.TextCalls.size(), 8u * 1363u + 3u);
}

}  // namespace
}  // namespace vodeza
