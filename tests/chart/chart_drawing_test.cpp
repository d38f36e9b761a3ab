#include "chart/chart_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "base/files.h"
#include "base/numeric.h"
#include "base/text.h"
#include "chart/chart_font.h"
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
  // answers from y = 36, under the two rows of item numbers
  const std::vector<LineCall> expected{
      {0, 36, 800, 36, kGreen, 1},   {0, 84, 800, 84, kGreen, 1},  {52, 0, 52, 600, kGreen, 1},
      {100, 0, 100, 600, kGreen, 1}, {100, 36, 100, 48, kRed, 2},  {88, 48, 88, 60, kRed, 2},
      {88, 48, 100, 48, kRed, 2},    {76, 60, 76, 72, kRed, 2},    {76, 60, 88, 60, kRed, 2},
      {64, 72, 64, 84, kRed, 2},     {64, 72, 76, 72, kRed, 2},    {52, 72, 64, 72, kOlive, 2},
      {64, 72, 76, 72, kOlive, 2},   {64, 72, 64, 72, kOlive, 2},  {76, 60, 88, 60, kOlive, 2},
      {76, 60, 76, 72, kOlive, 2},   {88, 60, 100, 60, kOlive, 2}, {88, 60, 88, 60, kOlive, 2},
  };
  EXPECT_EQ(canvas.LineCalls, expected);
}

TEST(ChartDrawing, WorkedExamplePlacesItsNumbersAndCaptions) {
  RecordingCanvas canvas;
  DrawChart(WorkedExampleLines(), canvas);
  // 4 x 2 cells of item numbers, then 4 x 35 of student lines.
  ASSERT_EQ(canvas.TextCalls.size(), 8u + 140u + 4u + 3u);
  const std::string face(kChartFace);
  // Each item's number over its column, odd items on the first row and even
  // items on the second.
  const std::vector<TextCall> head(canvas.TextCalls.begin(), canvas.TextCalls.begin() + 8);
  const std::vector<TextCall> item_numbers{
      {52, 12, " ", kRed, face}, {58, 12, "2", kRed, face}, {64, 24, " ", kRed, face},
      {70, 24, "4", kRed, face}, {76, 12, " ", kRed, face}, {82, 12, "1", kRed, face},
      {88, 24, " ", kRed, face}, {94, 24, "3", kRed, face},
  };
  EXPECT_EQ(head, item_numbers);
  const std::vector<TextCall> tail(canvas.TextCalls.end() - 7, canvas.TextCalls.end());
  const std::vector<TextCall> expected{
      {52, 86, " 3", kBlue, face},        {64, 98, " 3", kBlue, face},
      {76, 86, " 2", kBlue, face},        {88, 98, " 2", kBlue, face},
      {54, 0, "試題號碼", kBlue, face},   {102, 24, "總分 答對率 指標 類別", kBlue, face},
      {54, 110, "答對人數", kBlue, face},
  };
  EXPECT_EQ(tail, expected);
  // Item numbers, grid and numbers right, then the frame and curves over
  // them, then the captions over everything.
  EXPECT_EQ(canvas.Order, std::string(152, 'T') + std::string(18, 'L') + "TTT");
}

// Places the grid's texts, from `first` on, back into lines by their positions.
std::map<int, std::string> GridFromTexts(const std::vector<TextCall>& texts, size_t first,
                                         size_t count) {
  std::map<int, std::string> rows;
  for (size_t t = first; t < first + count; ++t) {
    const TextCall& call = texts[t];
    std::string& row = rows[(call.Y - 36) / 12 + 3];  // the line number in the file
    const size_t column = static_cast<size_t>((call.X - 10) / 6 - 1);
    const std::string bytes = Big5(call.Text);
    if (row.size() < column + bytes.size()) row.resize(column + bytes.size(), '?');
    row.replace(column, bytes.size(), bytes);
  }
  return rows;
}

TEST(ChartDrawing, GridRepeatsEveryStudentLineCellForCell) {
  Lines lines = GraphLines(20, 8, {20, 17, 12, 12, 9, 3, 0});
  lines[3].replace(0, 6, Big5("王小明"));  // a Chinese ID of 6 bytes
  RecordingCanvas canvas;
  DrawChart(lines, canvas);

  // The item numbers come first, the second line's cells after the IDs'.
  const size_t items = 2 * 20;
  std::string item_numbers;
  for (size_t t = 0; t < items; ++t) item_numbers += canvas.TextCalls[t].Text;
  EXPECT_EQ(item_numbers, lines[1].substr(8));
  size_t grid = 0;
  for (size_t i = 2; i + 1 < lines.size(); ++i) grid += lines[i].size();
  grid -= 3;  // the three Big5 pairs are one text each
  const auto rows = GridFromTexts(canvas.TextCalls, items, grid);
  ASSERT_EQ(rows.size(), lines.size() - 3);
  for (const auto& [number, row] : rows) EXPECT_EQ(row, lines[number - 1]) << "line " << number;

  for (size_t t = 0; t < items + grid; ++t) {
    const TextCall& call = canvas.TextCalls[t];
    EXPECT_EQ(call.Colour, t < items ? kRed : kBlue) << call;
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
    if (call.Y >= 36 && call.Y <= 48 && call.X < 52) ids.push_back(call);
  }
  const std::string face(kChartFace);
  const std::vector<TextCall> expected{
      {16, 36, "王", kBlue, face}, {28, 36, "小", kBlue, face}, {40, 36, "明", kBlue, face},
      {16, 48, "王", kBlue, face}, {28, 48, "小", kBlue, face}, {40, 48, "\uFFFD", kBlue, face},
      {46, 48, " ", kBlue, face},
  };
  EXPECT_EQ(ids, expected);
}

TEST(ChartDrawing, PositionsFollowTheSizeOfTheFile) {
  struct Case {
    int n, k, l;
    int bottom, right, odd_y, even_y;
  };
  const Case cases[] = {
      {4, 4, 6, 84, 100, 86, 98},
      {10, 20, 8, 156, 304, 158, 170},
      {50, 10, 6, 636, 172, 638, 650},  // below the 600 where the vertical frame ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N=" << c.n << " K=" << c.k << " L=" << c.l);
    std::vector<int> scores;
    for (int i = 1; i <= c.n; ++i) scores.push_back(c.k * (c.n - i) / (c.n - 1));
    RecordingCanvas canvas;
    DrawChart(GraphLines(c.k, c.l, scores), canvas);

    const int left = 6 * c.l + 16;
    const std::vector<LineCall> frame{{0, 36, 800, 36, kGreen, 1},
                                      {0, c.bottom, 800, c.bottom, kGreen, 1},
                                      {left, 0, left, 600, kGreen, 1},
                                      {c.right, 0, c.right, 600, kGreen, 1}};
    EXPECT_EQ(canvas.LinesIn(kGreen), frame);

    // Every examinee has its S step, the last one ending on the bottom line.
    const auto s_curve = canvas.LinesIn(kRed);
    ASSERT_EQ(s_curve.size(), static_cast<size_t>(2 * c.n - 1));
    EXPECT_EQ(s_curve.back().Y1, c.bottom - 12);

    // Item numbers over the columns, numbers right under them, on the same
    // two staggered rows.
    const size_t first = canvas.TextCalls.size() - 3 - static_cast<size_t>(c.k);
    for (int j = 1; j <= c.k; ++j) {
      const TextCall& item_number = canvas.TextCalls[2 * static_cast<size_t>(j) - 2];
      const TextCall& number = canvas.TextCalls[first + static_cast<size_t>(j) - 1];
      EXPECT_EQ(item_number.X, 6 * (2 * j + c.l) + 4) << "item " << j;
      EXPECT_EQ(item_number.Y, j % 2 == 1 ? 12 : 24) << "item " << j;
      EXPECT_EQ(number.X, 6 * (2 * j + c.l) + 4) << "item " << j;
      EXPECT_EQ(number.Y, j % 2 == 1 ? c.odd_y : c.even_y) << "item " << j;
    }
    EXPECT_EQ(canvas.TextCalls.back(),
              (TextCall{left + 2, c.bottom + 26, "答對人數", kBlue, std::string(kChartFace)}));
  }
}

// The pixels a text's cell covers on a picture: 6 across per Big5 byte, as
// high as the canvases paint it. Right and bottom are past the last pixel.
struct Box {
  long long Left = 0, Top = 0, Right = 0, Bottom = 0;
};

Box BoxOf(const TextCall& t) {
  return {t.X, t.Y, t.X + 6 * static_cast<long long>(Big5(t.Text).size()), t.Y + kChartTextPixels};
}

Box Union(const Box& a, const Box& b) {
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}

// Whether at least one free pixel lies between the two, across or down.
bool Apart(const Box& a, const Box& b) {
  return a.Right < b.Left || b.Right < a.Left || a.Bottom < b.Top || b.Bottom < a.Top;
}

// The number over or under each column of the answer area: all the texts of
// `colour` but the three captions (drawn last) from the frame's left line on
// and above its top line (or below its bottom line), as one box per column
// that they start in.
std::map<long long, Box> NumbersByColumn(const RecordingCanvas& canvas, ChartColour colour,
                                         bool above) {
  const auto frame = canvas.LinesIn(kGreen);
  const long long top = frame[0].Y1, bottom = frame[1].Y1, left = frame[2].X1;
  std::map<long long, Box> columns;
  for (auto text = canvas.TextCalls.begin(); text != canvas.TextCalls.end() - 3; ++text) {
    const TextCall& t = *text;
    if (t.Colour != colour || t.X < left || (above ? t.Y >= top : t.Y <= bottom)) continue;
    const long long column = (t.X - left) / 12 + 1;
    const auto [at, added] = columns.emplace(column, BoxOf(t));
    if (!added) at->second = Union(at->second, BoxOf(t));
  }
  return columns;
}

TEST(ChartDrawing, EveryColumnsNumbersStandApartFromTheirNeighboursAndTheCaptions) {
  // Two-digit numbers of neighbouring columns on one row ran together
  // ("2317 912"): each number's cell is apart from every other column's, and
  // no caption covers a number.
  const std::vector<int> thirty{30, 28, 21, 12, 3, 0};
  std::vector<int> fifty;
  for (int i = 0; i < 50; ++i) fifty.push_back(50 - i);
  Lines shuffled = GraphLines(30, 6, thirty);  // class40's items in S-P order
  shuffled[1] = "      2317 912 6 7272930222428 826 42010 5112125131516 118 319 214";
  struct Case {
    const char* why;
    Lines lines;
    size_t columns;
  };
  const Case cases[] = {
      {"worked example", WorkedExampleLines(), 4},
      {"30 items in S-P order", shuffled, 30},
      {"50 x 50, IDs of 10", GraphLines(50, 10, fifty), 50},
      {"an odd number of items, IDs of 2", GraphLines(11, 2, {11, 10, 1}), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    RecordingCanvas canvas;
    DrawChart(c.lines, canvas);
    const std::vector<TextCall> captions(canvas.TextCalls.end() - 3, canvas.TextCalls.end());
    for (const bool above : {true, false}) {
      SCOPED_TRACE(above ? "item numbers" : "numbers right");
      const auto numbers = NumbersByColumn(canvas, above ? kRed : kBlue, above);
      ASSERT_EQ(numbers.size(), c.columns);
      for (auto a = numbers.begin(); a != numbers.end(); ++a) {
        for (auto b = std::next(a); b != numbers.end(); ++b) {
          EXPECT_TRUE(Apart(a->second, b->second)) << "columns " << a->first << " and " << b->first;
        }
        for (const TextCall& caption : captions) {
          EXPECT_TRUE(Apart(a->second, BoxOf(caption))) << "column " << a->first << ", " << caption;
        }
      }
    }
  }
}

TEST(ChartDrawing, CurvesReachTheEdgesOfTheAnswerArea) {
  // Scores 5 and 0 of 5 items; item 1 right for both examinees, item 5 for none.
  RecordingCanvas canvas;
  DrawChart(GraphLines(5, 4, {5, 0}, {2, 1, 1, 1, 0}), canvas);
  const int left = 6 * 4 + 16, right = 6 * (10 + 4) + 16, bottom = 12 * 2 + 36;
  const auto s_curve = canvas.LinesIn(kRed);
  ASSERT_EQ(s_curve.size(), 3u);
  EXPECT_EQ(s_curve[0], (LineCall{right, 36, right, 48, kRed, 2}));  // full score
  EXPECT_EQ(s_curve[1], (LineCall{left, 48, left, 60, kRed, 2}));    // score 0
  const auto p_curve = canvas.LinesIn(kOlive);
  ASSERT_EQ(p_curve.size(), 9u);
  EXPECT_EQ(p_curve.front(), (LineCall{left, bottom, left + 12, bottom, kOlive, 2}))
      << "all examinees right: on the bottom line";
  EXPECT_EQ(p_curve[p_curve.size() - 2], (LineCall{right - 12, 36, right, 36, kOlive, 2}))
      << "nobody right: on the top line";
}

TEST(ChartDrawing, CellsBeyondAnyPictureAreNotDrawn) {
  // A student line of a million bytes: its cells past x = 2^20 could never
  // be seen, and drawing them one by one took minutes.
  Lines lines = WorkedExampleLines();
  lines[2] += std::string(1'000'000, '7');
  RecordingCanvas canvas;
  DrawChart(lines, canvas);
  const auto first_row = std::count_if(canvas.TextCalls.begin(), canvas.TextCalls.end(),
                                       [](const TextCall& t) { return t.Y == 36; });
  EXPECT_EQ(first_row, ((1 << 20) - 10) / 6);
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
      {"score of the third examinee", bad_score, 152, 4 + 3},
      {"number right of the second item", bad_number, 152, 4 + 7 + 1},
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
      // hand-computed: the caption at 6(100 + 6) + 18 ends 21 cells on, at 780;
      // 答對人數 ends at 12 * 50 + 36 + 26 + 12
      {"50 x 50, ID of 6", GraphLines(50, 6, fifty), 800, 674},
      // 6(100 + 10) + 18 + 6 * 21
      {"50 x 50, ID of 10", GraphLines(50, 10, fifty), 804, 674},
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
  past_limit[2].resize(174'759, '7');
  past_limit[2] += Big5("王") + "77";  // a pair across the limit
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
      {"a student line past the coordinate limit", past_limit},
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
  // 8192 x 1236 shows the first 1363 of each of the 97 students' rows (bytes
  // k = 0 to 1362, x = 6k + 16 < 8192).
  const Lines lines = testing::WideGraphLines(100, 200'000);
  RecordingCanvas canvas(ChartExtent{8192, 1236});
  DrawChart(lines, canvas);
  size_t grid = 0;
  for (const TextCall& t : canvas.TextCalls) {
    EXPECT_LT(t.X, 8192) << t;
    EXPECT_LT(t.Y, 1236) << t;
    grid += t.Colour == kBlue && t.Text.size() == 1 ? 1 : 0;  // numbers right take two
  }
  EXPECT_EQ(grid, 97u * 1363u);
  // The item numbers (two cells each) and numbers right of the items whose
  // columns start inside, the captions, and every line of the frame and the
  // curves all the same.
  EXPECT_EQ(canvas.TextCalls.size() - grid, 2u * 250u + 250u + 3u);
  EXPECT_EQ(canvas.LineCalls.size(), 4u + (2u * 97 - 1) + (2u * 250 - 1));

  // A picture only 112 pixels high shows the item numbers and 7 students.
  RecordingCanvas low(ChartExtent{8192, 112});
  DrawChart(lines, low);
  EXPECT_EQ(low.TextCalls.size(), 2u * 250u + 7u * 1363u + 3u);
}

}  // namespace
}  // namespace vodeza
