// The plots of the HTML report, each drawn as one SVG element of text, and
// the points they place.
//
// A plot draws figures the analyses computed and nothing else: its points,
// bars and lines come from the records and from `ctt/plot_figures.h`. Every
// SVG is well-formed XML without a reference to anything outside it (fill
// patterns are defined inside it), its texts take the page's fonts, and its
// size is a viewBox, so it scales to the page and prints sharp. Colours carry
// meaning only together with a dash pattern, a hatch or a label, so that a
// plot printed in grey reads the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ctt/plot_figures.h"
#include "input/records.h"
#include "rasch/rasch.h"

namespace vodeza::html {

// More students than this are drawn as a density grid, not as single points.
inline constexpr size_t kMaxSinglePoints = 2000;
// At most this many flagged points carry their label; the highest caution
// indices first. The list of "needs attention" names every one.
inline constexpr size_t kMaxPointLabels = 120;

struct PlotPoint {
  double X = 0;
  double Y = 0;
  std::string Label;  // UTF-8
  bool Flagged = false;
  CautionMark Mark = CautionMark::kNone;
};

// One point per student in input order: caution index, percent right; the
// students with a mark are flagged.
std::vector<PlotPoint> StudentPoints(const RunContext& run);

// One point per item in item-number order: caution index, percent right.
std::vector<PlotPoint> ItemCautionPoints(const RunContext& run);

// One point per item whose option counts stand: difficulty, discrimination.
std::vector<PlotPoint> ItemMapPoints(const RunContext& run);

// The figures of the score histogram.
struct HistogramFigures {
  std::vector<ScoreBin> Bins;
  int ItemCount = 0;
  double Mean = 0;
  double Sd = 0;  // with N - 1
  GroupScoreRange Low;
  GroupScoreRange High;
};

std::string HistogramSvg(const HistogramFigures& figures);
std::string StudentPlotSvg(const std::vector<PlotPoint>& points);
std::string ItemCautionSvg(const std::vector<PlotPoint>& points);
std::string ItemMapSvg(const std::vector<PlotPoint>& points);

// The names of the five columns, as the option table heads them.
std::string_view TraceColumnName(int column);

// The columns a trace plot draws: options 1 to 4 as far as the item has them,
// and "other" when the item has five or more options or anybody chose it.
std::vector<int> TraceColumns(const OptionTrace& trace, int options);

// The trace plot of one item; the key's line bold.
std::string TraceSvg(const OptionTrace& trace, int options, int key_column, int item_no);

// The Wright map: the students' measures as bars to the left of one logit
// scale, the items' numbers at their difficulties to the right; rows from the
// highest logits down.
std::string WrightMapSvg(const std::vector<WrightRow>& rows, double row_logits);

// One bar of the objectives' plot.
struct ObjectiveBar {
  std::string Label;              // the objective's name (UTF-8)
  double PercentRight = 0;        // the class's percent right
  int32_t ReachedCount = 0;       // students reaching the mastery
  bool FirstOfDimension = false;  // a line above it parts it from the dimension before
};

// The objectives' percents right as horizontal bars on a scale of 0 to 100
// percent, the mastery drawn as a dashed line across them; each bar's figure
// and its students reaching the mastery beside it.
std::string ObjectiveBarsSvg(const std::vector<ObjectiveBar>& bars, double mastery, int examinees);

// The S-P chart of a run too large for the chart window's picture: the 0/1
// matrix as pixels, rows in S-P student order and columns in S-P item order
// (runs of students merged into one row of shades when there are more than
// kMaxCompactRows), with the S and P curves over it.
inline constexpr int kMaxCompactRows = 500;
std::string CompactSpChartSvg(const RunContext& run);

}  // namespace vodeza::html
