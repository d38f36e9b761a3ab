#include "html/plots.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "base/format.h"
#include "base/text.h"
#include "html/put.h"
#include "sp/caution.h"
#include "sp/compact_chart.h"

namespace vodeza::html {
namespace {

// The plot area inside an SVG of kWidth x kHeight units.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kLeft = 64;
constexpr int kRight = 120;  // room for the legend
constexpr int kTop = 16;
constexpr int kBottom = 52;

// An SVG's size and the margins around its plot area.
struct Geometry {
  int Width = kWidth;
  int Height = kHeight;
  int Left = kLeft;
  int Right = kRight;
  int Top = kTop;
  int Bottom = kBottom;
};

// A trace plot: small, so that three stand side by side on a printed page,
// its options named at the lines' ends rather than in a legend.
constexpr Geometry kTraceGeometry{400, 250, 54, 40, 10, 46};

// Okabe-Ito colours: told apart with every common colour blindness.
constexpr std::array<const char*, 5> kOptionColours = {"#0072b2", "#e69f00", "#009e73", "#cc79a7",
                                                       "#666666"};
// Dash patterns, so that the options stay apart in grey.
constexpr std::array<const char*, 5> kOptionDashes = {"", "8 4", "2 3", "10 3 2 3", "1 3"};

// Maps the figures onto the plot area and draws its frame.
class Frame {
 public:
  Frame(double x0, double x1, double y0, double y1, Geometry g = {})
      : x0_(x0), x1_(x1), y0_(y0), y1_(y1), g_(g) {}

  double X(double v) const { return Left() + (v - x0_) / (x1_ - x0_) * (Right() - Left()); }
  double Y(double v) const { return Bottom() - (v - y0_) / (y1_ - y0_) * (Bottom() - Top()); }
  double Left() const { return g_.Left; }
  double Right() const { return g_.Width - g_.Right; }
  double Top() const { return g_.Top; }
  double Bottom() const { return g_.Height - g_.Bottom; }

  // The axes with their ticks and labels; each tick's text by `label`.
  template <typename LabelX, typename LabelY>
  void Axes(std::string& out, const std::vector<double>& x_ticks,
            const std::vector<double>& y_ticks, LabelX label_x, LabelY label_y,
            std::string_view x_title, std::string_view y_title) const {
    Put(out, "<g class=\"grid\">");
    for (const double y : y_ticks) {
      Put(out, "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/>", Left(), Y(y),
          Right(), Y(y));
    }
    Put(out, "</g><g class=\"axis\">");
    Put(out, "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{2:.1f}\" y2=\"{1:.1f}\"/>", Left(),
        Bottom(), Right());
    Put(out, "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>", Left(),
        Bottom(), Top());
    for (const double x : x_ticks) {
      Put(out, "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>", X(x),
          Bottom(), Bottom() + 5);
    }
    Put(out, "</g><g class=\"ticks\" text-anchor=\"middle\">");
    for (const double x : x_ticks) {
      Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", X(x), Bottom() + 18, label_x(x));
    }
    Put(out, "</g><g class=\"ticks\" text-anchor=\"end\">");
    for (const double y : y_ticks) {
      Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", Left() - 6, Y(y) + 4, label_y(y));
    }
    Put(out, "</g>");
    Put(out, "<text class=\"title\" x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{}</text>",
        (Left() + Right()) / 2, g_.Height - 10, x_title);
    Put(out,
        "<text class=\"title\" x=\"16\" y=\"{0:.1f}\" text-anchor=\"middle\" "
        "transform=\"rotate(-90 16 {0:.1f})\">{1}</text>",
        (Top() + Bottom()) / 2, y_title);
  }

 private:
  double x0_, x1_, y0_, y1_;
  Geometry g_;
};

std::string Open(std::string_view title, std::string_view css_class = "plot", Geometry g = {}) {
  return fmt::format(
      "<svg class=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\" "
      "preserveAspectRatio=\"xMidYMid meet\"><title>{}</title>",
      css_class, g.Width, g.Height, title);
}

std::vector<double> Ticks(double from, double to, double step) {
  std::vector<double> ticks;
  for (double v = from; v <= to + step * 1e-6; v += step) ticks.push_back(v);
  return ticks;
}

// A tick step of 1, 2 or 5 times a power of ten giving at most `most` steps.
double NiceStep(double span, int most) {
  const double raw = span / most;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

std::string Number(double v, int decimals) {
  if (decimals == 0) return fmt::format("{:.0f}", v);
  return fmt::format("{:.{}f}", v, decimals);
}

// The right end of a caution axis: at least 1.5, and every index on it.
double CautionAxisEnd(const std::vector<PlotPoint>& points) {
  double most = 1.5;
  for (const PlotPoint& p : points) {
    if (std::isfinite(p.X)) most = std::max(most, p.X);
  }
  return std::ceil(most * 4) / 4;
}

// A legend entry: a swatch and its text, at the right of the plot.
void LegendEntry(std::string& out, int row, std::string_view swatch, std::string_view text) {
  const double y = kTop + 8 + row * 20;
  Put(out, "<g transform=\"translate({},{:.0f})\">{}<text x=\"22\" y=\"4\">{}</text></g>",
      kWidth - kRight + 12, y, swatch, text);
}

// The six (or four) class regions of a caution plot: the bounds drawn over
// the grid, each region named in its corner.
void ClassRegions(std::string& out, const Frame& frame, const std::vector<double>& percent_bounds,
                  const std::vector<std::string_view>& names, double x_end) {
  Put(out, "<g class=\"bound\">");
  Put(out, "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>",
      frame.X(kPrimedCaution), frame.Top(), frame.Bottom());
  for (const double p : percent_bounds) {
    Put(out, "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/>", frame.Left(),
        frame.Y(p), frame.X(x_end), frame.Y(p));
  }
  Put(out, "</g><g class=\"region\">");
  // The regions from the top: above the first bound, between, below the last.
  std::vector<double> tops = {100};
  tops.insert(tops.end(), percent_bounds.begin(), percent_bounds.end());
  for (size_t r = 0; r < tops.size(); ++r) {
    const double y = frame.Y(tops[r]) + 18;
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", frame.Left() + 6, y, names[2 * r]);
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", frame.X(kPrimedCaution) + 6, y,
        names[2 * r + 1]);
  }
  Put(out, "</g>");
}

// Places labels beside points, leaving out any that would cover one placed
// before it: a crowded plot shows fewer labels, never a blot of them.
class Labeller {
 public:
  // Whether a label of `text` at (x, y) (its baseline's left end) fits; if so
  // it is taken.
  bool Place(double x, double y, std::string_view text) {
    const Box box{x, y - kLabelHeight, x + LabelWidth(text), y};
    for (const Box& b : placed_) {
      if (box.left < b.right && b.left < box.right && box.top < b.bottom && b.top < box.bottom) {
        return false;
      }
    }
    placed_.push_back(box);
    return true;
  }

 private:
  static constexpr double kLabelHeight = 10;
  // An ASCII character about half an em of 10 units, a Chinese one a whole.
  static double LabelWidth(std::string_view utf8) {
    double width = 0;
    for (const char c : utf8) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        width += 5.6;
      } else if (byte >= 0xC0) {
        width += 10;
      }
    }
    return width;
  }
  struct Box {
    double left, top, right, bottom;
  };
  std::vector<Box> placed_;
};

std::string PointLabels(const std::vector<PlotPoint>& points, const Frame& frame,
                        Labeller& labeller) {
  std::vector<const PlotPoint*> flagged;
  for (const PlotPoint& p : points) {
    if (p.Flagged && std::isfinite(p.X)) flagged.push_back(&p);
  }
  std::stable_sort(flagged.begin(), flagged.end(),
                   [](const PlotPoint* a, const PlotPoint* b) { return a->X > b->X; });
  if (flagged.size() > kMaxPointLabels) flagged.resize(kMaxPointLabels);
  std::string out = "<g class=\"label\">";
  for (const PlotPoint* p : flagged) {
    const double x = frame.X(p->X) + 5;
    const double y = frame.Y(p->Y) - 4;
    if (!labeller.Place(x, y, p->Label)) continue;
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", x, y, XmlEscaped(p->Label));
  }
  out += "</g>";
  return out;
}

// A caution plot: regions, points (or their density), labels of the flagged.
std::string CautionPlot(const std::vector<PlotPoint>& points, std::string_view title,
                        std::string_view point_name, const std::vector<double>& percent_bounds,
                        const std::vector<std::string_view>& names, Labeller& labeller) {
  const double x_end = CautionAxisEnd(points);
  const Frame frame(0, x_end, 0, 100);
  std::string out = Open(title);
  // Primed regions lightly shaded under the grid, so the bound reads in grey too.
  Put(out, "<rect class=\"primed\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\"/>",
      frame.X(kPrimedCaution), frame.Top(), frame.X(x_end) - frame.X(kPrimedCaution),
      frame.Bottom() - frame.Top());
  frame.Axes(
      out, Ticks(0, x_end, NiceStep(x_end, 6)), Ticks(0, 100, 10),
      [](double v) { return Number(v, 2); }, [](double v) { return Number(v, 0); },
      "注意指標 (caution index)", "答對率 (%)");
  ClassRegions(out, frame, percent_bounds, names, x_end);
  if (points.size() <= kMaxSinglePoints) {
    Put(out, "<g class=\"point\">");
    for (const PlotPoint& p : points) {
      if (!std::isfinite(p.X)) continue;
      Put(out, "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{}\"{}/>", frame.X(p.X), frame.Y(p.Y),
          p.Flagged ? 4 : 3, p.Flagged ? " class=\"flagged\"" : "");
    }
    Put(out, "</g>");
  } else {
    // A grid of cells, each as dark as the share of the points in it.
    constexpr int kColumns = 80;
    constexpr int kRows = 50;
    std::vector<int> cells(kColumns * kRows, 0);
    for (const PlotPoint& p : points) {
      if (!std::isfinite(p.X)) continue;
      const int c = std::clamp(static_cast<int>(p.X / x_end * kColumns), 0, kColumns - 1);
      const int r = std::clamp(static_cast<int>(p.Y / 100 * kRows), 0, kRows - 1);
      ++cells[r * kColumns + c];
    }
    const int most = *std::max_element(cells.begin(), cells.end());
    const double w = (frame.Right() - frame.Left()) / kColumns;
    const double h = (frame.Bottom() - frame.Top()) / kRows;
    Put(out, "<g class=\"density\">");
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const int n = cells[r * kColumns + c];
        if (n == 0) continue;
        const double shade = 0.25 + 0.75 * std::log1p(n) / std::log1p(most);
        Put(out,
            "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
            "fill-opacity=\"{:.2f}\"/>",
            frame.Left() + c * w, frame.Bottom() - (r + 1) * h, w, h, shade);
      }
    }
    Put(out, "</g>");
  }
  out += PointLabels(points, frame, labeller);
  if (points.size() <= kMaxSinglePoints) {
    LegendEntry(out, 0, "<circle cx=\"8\" cy=\"0\" r=\"3\" class=\"dot\"/>",
                fmt::format("{}", point_name));
    LegendEntry(out, 1, "<circle cx=\"8\" cy=\"0\" r=\"4\" class=\"flag\"/>", "有注意記號");
  } else {
    LegendEntry(out, 0, "<rect x=\"2\" y=\"-6\" width=\"12\" height=\"12\" class=\"cell\"/>",
                fmt::format("{}密度", point_name));
    LegendEntry(out, 1, "<rect x=\"2\" y=\"-6\" width=\"12\" height=\"12\" class=\"primed\"/>",
                "注意指標 ≥ 0.5");
    out += "</svg>";
    return out;
  }
  LegendEntry(out, 2, "<rect x=\"2\" y=\"-6\" width=\"12\" height=\"12\" class=\"primed\"/>",
              "注意指標 ≥ 0.5");
  out += "</svg>";
  return out;
}

}  // namespace

std::vector<PlotPoint> StudentPoints(const RunContext& run) {
  std::vector<PlotPoint> points;
  points.reserve(run.Students.size());
  for (const Student& s : run.Students) {
    points.push_back({static_cast<double>(s.Caution), static_cast<double>(s.Percent), ToUtf8(s.Id),
                      s.Mark != CautionMark::kNone, s.Mark});
  }
  return points;
}

std::vector<PlotPoint> ItemCautionPoints(const RunContext& run) {
  std::vector<PlotPoint> points;
  points.reserve(run.Items.size());
  for (const Item& item : run.Items) {
    points.push_back({static_cast<double>(item.Caution), static_cast<double>(item.Percent),
                      std::to_string(item.ItemNo), item.Mark != CautionMark::kNone, item.Mark});
  }
  return points;
}

std::vector<PlotPoint> ItemMapPoints(const RunContext& run) {
  std::vector<PlotPoint> points;
  for (const Item& item : run.Items) {
    const ItemOptionCounts* counts = item.OptionCounts.Value();
    if (!counts) continue;
    points.push_back({static_cast<double>(counts->Difficulty),
                      static_cast<double>(counts->Discrimination), std::to_string(item.ItemNo),
                      counts->Discrimination < 0, item.Mark});
  }
  return points;
}

std::string HistogramSvg(const HistogramFigures& f) {
  const int most =
      std::max(1, std::accumulate(f.Bins.begin(), f.Bins.end(), 0,
                                  [](int m, const ScoreBin& b) { return std::max(m, b.Count); }));
  // Whole numbers of examinees: no step below one.
  const double y_step = std::max(1.0, NiceStep(most, 6));
  const double y_end = std::ceil(most / y_step) * y_step;
  const double x0 = -0.5;
  const double x1 = f.ItemCount + 0.5;
  const Frame frame(x0, x1, 0, y_end);
  std::string out = Open("得分分布");
  out +=
      "<defs><pattern id=\"hatch-low\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\" "
      "patternTransform=\"rotate(45)\"><rect width=\"6\" height=\"6\" fill=\"#fbe3d3\"/>"
      "<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#d55e00\" stroke-width=\"2\"/></pattern>"
      "<pattern id=\"hatch-high\" width=\"6\" height=\"6\" patternUnits=\"userSpaceOnUse\">"
      "<rect width=\"6\" height=\"6\" fill=\"#d6e6f5\"/><circle cx=\"3\" cy=\"3\" r=\"1.2\" "
      "fill=\"#0072b2\"/></pattern></defs>";
  // The groups as bands behind the bars, over the scores they span.
  auto band = [&](const GroupScoreRange& g, const char* pattern) {
    if (g.Size == 0) return;
    Put(out,
        "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"url(#{})\" "
        "opacity=\"0.8\"/>",
        frame.X(g.Lowest - 0.5), frame.Top(), frame.X(g.Highest + 0.5) - frame.X(g.Lowest - 0.5),
        frame.Bottom() - frame.Top(), pattern);
  };
  band(f.Low, "hatch-low");
  band(f.High, "hatch-high");
  const double x_step = NiceStep(f.ItemCount, 10);
  frame.Axes(
      out, Ticks(0, f.ItemCount, std::max(1.0, x_step)), Ticks(0, y_end, y_step),
      [](double v) { return Number(v, 0); }, [](double v) { return Number(v, 0); },
      "得分 (答對題數)", "人數 (人)");
  Put(out, "<g class=\"bar\">");
  for (const ScoreBin& b : f.Bins) {
    if (b.Count == 0) continue;
    const double left = frame.X(b.Low - 0.5);
    const double right = frame.X(b.High + 0.5);
    Put(out, "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\"/>", left + 0.5,
        frame.Y(b.Count), std::max(0.5, right - left - 1), frame.Bottom() - frame.Y(b.Count));
  }
  Put(out, "</g>");
  if (std::isfinite(f.Mean)) {
    Put(out,
        "<g class=\"mean\"><line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>",
        frame.X(f.Mean), frame.Top(), frame.Bottom());
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">平均</text></g>", frame.X(f.Mean) + 3,
        frame.Top() + 12);
    // No spread (or one student's NaN): no lines over the mean's.
    if (std::isfinite(f.Sd) && f.Sd > 0) {
      Put(out, "<g class=\"sd\">");
      for (const int sign : {-1, 1}) {
        const double x = f.Mean + sign * f.Sd;
        if (x < x0 || x > x1) continue;
        Put(out, "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>", frame.X(x),
            frame.Top(), frame.Bottom());
        Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}1 SD</text>", frame.X(x) + 3, frame.Top() + 26,
            sign < 0 ? "−" : "+");
      }
      Put(out, "</g>");
    }
  }
  LegendEntry(out, 0, "<rect x=\"2\" y=\"-6\" width=\"12\" height=\"12\" class=\"barswatch\"/>",
              "人數");
  LegendEntry(out, 1, "<line x1=\"0\" y1=\"0\" x2=\"16\" y2=\"0\" class=\"meanswatch\"/>", "平均");
  LegendEntry(out, 2, "<line x1=\"0\" y1=\"0\" x2=\"16\" y2=\"0\" class=\"sdswatch\"/>",
              "平均 ± 1 SD");
  LegendEntry(out, 3,
              "<rect x=\"2\" y=\"-6\" width=\"12\" height=\"12\" fill=\"url(#hatch-high)\" "
              "stroke=\"#0072b2\"/>",
              "高分組");
  LegendEntry(out, 4,
              "<rect x=\"2\" y=\"-6\" width=\"12\" height=\"12\" fill=\"url(#hatch-low)\" "
              "stroke=\"#d55e00\"/>",
              "低分組");
  out += "</svg>";
  return out;
}

std::string StudentPlotSvg(const std::vector<PlotPoint>& points) {
  Labeller labeller;
  return CautionPlot(points, "學生診斷圖", "學生", {kStudentClassA * 100.0, kStudentClassB * 100.0},
                     {"A", "A'", "B", "B'", "C", "C'"}, labeller);
}

std::string ItemCautionSvg(const std::vector<PlotPoint>& points) {
  // Every item carries its number: there are at most 250.
  const double x_end = CautionAxisEnd(points);
  const Frame frame(0, x_end, 0, 100);
  Labeller labeller;
  std::string out = CautionPlot(points, "試題診斷圖", "試題", {kItemClassA * 100.0},
                                {"A", "A'", "B", "B'"}, labeller);
  out.resize(out.size() - std::string_view("</svg>").size());
  Put(out, "<g class=\"itemno\">");
  for (const PlotPoint& p : points) {
    if (p.Flagged || !std::isfinite(p.X)) continue;  // already labelled
    const double x = frame.X(p.X) + 4;
    const double y = frame.Y(p.Y) - 3;
    if (!labeller.Place(x, y, p.Label)) continue;
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", x, y, XmlEscaped(p.Label));
  }
  Put(out, "</g></svg>");
  return out;
}

std::string ItemMapSvg(const std::vector<PlotPoint>& points) {
  const Frame frame(0, 1, -1, 1);
  std::string out = Open("試題難度與鑑別度");
  Put(out, "<rect class=\"primed\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\"/>",
      frame.Left(), frame.Y(0), frame.Right() - frame.Left(), frame.Bottom() - frame.Y(0));
  frame.Axes(
      out, Ticks(0, 1, 0.1), Ticks(-1, 1, 0.25), [](double v) { return Number(v, 1); },
      [](double v) { return Number(v, 2); }, "難度 (高低分組答對比例之平均)",
      "鑑別度 (高分組 − 低分組)");
  Put(out, "<g class=\"bound\"><line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\"/></g>",
      frame.Left(), frame.Y(0), frame.Right(), frame.Y(0));
  Put(out, "<g class=\"point\">");
  for (const PlotPoint& p : points) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    Put(out, "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"{}\"{}/>", frame.X(p.X), frame.Y(p.Y),
        p.Flagged ? 4 : 3, p.Flagged ? " class=\"flagged\"" : "");
  }
  Put(out, "</g><g class=\"itemno\">");
  Labeller labeller;
  for (const PlotPoint& p : points) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    const double x = frame.X(p.X) + 4;
    const double y = frame.Y(p.Y) - 3;
    if (!labeller.Place(x, y, p.Label)) continue;
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", x, y, XmlEscaped(p.Label));
  }
  Put(out, "</g>");
  LegendEntry(out, 0, "<circle cx=\"8\" cy=\"0\" r=\"3\" class=\"dot\"/>", "試題");
  LegendEntry(out, 1, "<circle cx=\"8\" cy=\"0\" r=\"4\" class=\"flag\"/>", "鑑別度為負");
  out += "</svg>";
  return out;
}

std::string ObjectiveBarsSvg(const std::vector<ObjectiveBar>& bars, double mastery, int examinees) {
  constexpr int kLabelWidth = 150;
  constexpr int kFigureWidth = 130;  // the percent and the students reaching the mastery
  constexpr int kRow = 24;
  constexpr int kBar = 16;
  constexpr int kAxis = 44;     // the ticks and the axis title below the bars
  constexpr int kBarsTop = 28;  // room for the mastery line's label above the bars
  const int height = kBarsTop + static_cast<int>(bars.size()) * kRow + kAxis;
  const double left = kLabelWidth;
  const double right = kWidth - kFigureWidth;
  auto x = [&](double percent) { return left + percent / 100 * (right - left); };
  const double bottom = kBarsTop + static_cast<double>(bars.size()) * kRow;
  std::string out = fmt::format(
      "<svg class=\"plot objectives\" viewBox=\"0 0 {} {}\" role=\"img\" "
      "preserveAspectRatio=\"xMidYMid meet\"><title>各學習目標的答對率</title>",
      kWidth, height);
  Put(out, "<g class=\"grid\">");
  for (const double t : Ticks(0, 100, 20)) {
    Put(out, "<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\"/>", x(t), kBarsTop,
        bottom);
  }
  Put(out, "</g><g class=\"ticks\" text-anchor=\"middle\">");
  for (const double t : Ticks(0, 100, 20)) {
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>", x(t), bottom + 16, Number(t, 0));
  }
  Put(out,
      "</g><text class=\"title\" x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">"
      "全班答對率 (%)</text>",
      (left + right) / 2, bottom + 36);
  Put(out, "<g class=\"bar\">");
  for (size_t i = 0; i < bars.size(); ++i) {
    const ObjectiveBar& bar = bars[i];
    const double y = kBarsTop + static_cast<double>(i) * kRow;
    if (bar.FirstOfDimension && i > 0) {
      Put(out, "<line x1=\"4\" y1=\"{0:.1f}\" x2=\"{1}\" y2=\"{0:.1f}\" stroke=\"#999\"/>", y,
          kWidth - 4);
    }
    const double percent = std::isfinite(bar.PercentRight) ? bar.PercentRight : 0;
    Put(out, "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{}\"/>", left,
        y + (kRow - kBar) / 2.0, x(percent) - left, kBar);
  }
  Put(out, "</g><g class=\"labels\">");
  for (size_t i = 0; i < bars.size(); ++i) {
    const ObjectiveBar& bar = bars[i];
    const double y = kBarsTop + static_cast<double>(i) * kRow + kRow / 2.0 + 4;
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\">{}</text>", left - 6, y,
        XmlEscaped(bar.Label));
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}% ({}/{} 人達標)</text>", right + 6, y,
        std::isfinite(bar.PercentRight) ? Number(bar.PercentRight, 1) : "—", bar.ReachedCount,
        examinees);
  }
  Put(out,
      "</g><g class=\"bound\"><line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" "
      "y2=\"{2:.1f}\"/></g>",
      x(mastery), kBarsTop - 4, bottom + 4);
  Put(out, "<text class=\"end\" x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">精熟標準 {}%</text>",
      x(mastery), kBarsTop - 6, fmt::format("{}", mastery));
  out += "</svg>";
  return out;
}

std::string_view TraceColumnName(int column) {
  static constexpr std::array<std::string_view, 5> kNames = {"1", "2", "3", "4", "其他"};
  return kNames[static_cast<size_t>(column)];
}

std::vector<int> TraceColumns(const OptionTrace& trace, int options) {
  std::vector<int> columns;
  for (int c = 0; c < std::min(options, 4); ++c) columns.push_back(c);
  bool other = options >= 5;
  for (int g = 0; g < kTraceGroups; ++g) other = other || trace.Counts[g][4] > 0;
  if (other) columns.push_back(4);
  return columns;
}

std::string TraceSvg(const OptionTrace& trace, int options, int key_column, int item_no) {
  const Frame frame(0.7, kTraceGroups + 0.3, 0, 1, kTraceGeometry);
  std::string out =
      Open(fmt::format("第 {} 題選項選答比例", item_no), "plot trace", kTraceGeometry);
  frame.Axes(
      out, Ticks(1, kTraceGroups, 1), Ticks(0, 1, 0.2),
      [](double v) {
        const int g = static_cast<int>(std::lround(v));
        return g == 1 ? std::string("1 低") : g == kTraceGroups ? "5 高" : std::to_string(g);
      },
      [](double v) { return Number(v, 1); }, "得分組 (依總分由低至高分五組)", "選答比例");
  const std::vector<int> columns = TraceColumns(trace, options);
  // The names at the lines' high ends, moved apart so that none covers another.
  struct EndLabel {
    double y;
    int column;
  };
  std::vector<EndLabel> ends;
  for (const int c : columns) {
    const double last = trace.Share(kTraceGroups - 1, c);
    if (std::isfinite(last)) ends.push_back({frame.Y(last) + 4, c});
  }
  // From the bottom up, so that none is pushed onto the axis' texts.
  std::sort(ends.begin(), ends.end(),
            [](const EndLabel& a, const EndLabel& b) { return a.y > b.y; });
  constexpr double kEndLabelSpacing = 13;
  for (size_t i = 1; i < ends.size(); ++i) {
    ends[i].y = std::min(ends[i].y, ends[i - 1].y - kEndLabelSpacing);
  }
  for (const int c : columns) {
    const bool key = c == key_column;
    std::string points;
    for (int g = 0; g < kTraceGroups; ++g) {
      const double share = trace.Share(g, c);
      if (!std::isfinite(share)) continue;
      Put(points, "{}{:.1f},{:.1f}", points.empty() ? "" : " ", frame.X(g + 1), frame.Y(share));
    }
    std::string style =
        fmt::format("stroke=\"{}\" stroke-width=\"{}\"", kOptionColours[c], key ? "4" : "1.8");
    if (*kOptionDashes[c] != '\0') Put(style, " stroke-dasharray=\"{}\"", kOptionDashes[c]);
    Put(out, "<polyline class=\"trace\" points=\"{}\" fill=\"none\" {}/>", points, style);
    // The option's name at the line's high end, so that grey prints read.
    for (const EndLabel& end : ends) {
      if (end.column != c) continue;
      Put(out, "<text class=\"end\" x=\"{:.1f}\" y=\"{:.1f}\" fill=\"{}\">{}{}</text>",
          frame.X(kTraceGroups) + 6, end.y, kOptionColours[c], TraceColumnName(c), key ? "*" : "");
    }
  }
  out += "</svg>";
  return out;
}

std::string CompactSpChartSvg(const RunContext& run) {
  const CompactSpChart chart = CompactSpChartOf(run, kMaxCompactRows);
  if (chart.Rows == 0) return {};
  const int n = static_cast<int>(run.SpStudents.size());
  const int k = chart.Columns;
  const int per_row = chart.StudentsPerRow;
  const int rows = chart.Rows;
  // Cells of about 2.4 x 1 units when there are many, squares when few.
  const double cell_w = std::clamp(600.0 / k, 2.0, 12.0);
  const double cell_h = std::clamp(600.0 / rows, 1.0, 12.0);
  const double left = 40, top = 24;
  const double width = left + cell_w * k + 20;
  const double height = top + cell_h * rows + 44;
  std::string out = fmt::format(
      "<svg class=\"spchart\" viewBox=\"0 0 {:.0f} {:.0f}\" role=\"img\"><title>S-P 表</title>",
      width, height);
  Put(out,
      "<rect x=\"{}\" y=\"{}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"#ffffff\" "
      "stroke=\"#008000\"/>",
      left, top, cell_w * k, cell_h * rows);
  // Shades in five steps of the share of right answers in a cell.
  constexpr std::array<const char*, 5> kShades = {"", "#c9c9e8", "#9393cf", "#5c5cb6", "#1f1f8f"};
  Put(out, "<g shape-rendering=\"crispEdges\">");
  for (int r = 0; r < rows; ++r) {
    const int32_t* right = chart.Right.data() + static_cast<size_t>(r) * k;
    const int members = chart.RowSize(r, n);
    int j = 0;
    while (j < k) {
      const int shade = (right[j] * 4 + members - 1) / members;  // 0 only for none right
      int end = j + 1;
      while (end < k && (right[end] * 4 + members - 1) / members == shade) ++end;
      if (shade > 0) {  // tens of thousands of these: written piece by piece
        out += "<rect x=\"";
        AppendFixedPoint(out, left + j * cell_w, 2);
        out += "\" y=\"";
        AppendFixedPoint(out, top + r * cell_h, 2);
        out += "\" width=\"";
        AppendFixedPoint(out, (end - j) * cell_w, 2);
        out += "\" height=\"";
        AppendFixedPoint(out, cell_h, 2);
        out += "\" fill=\"";
        out += kShades[shade];
        out += "\"/>";
      }
      j = end;
    }
  }
  Put(out, "</g>");
  const double scale_y = cell_h / per_row;
  // The S curve: after column s of every student of score s; students in S-P
  // order run down the chart, so each score is one vertical step.
  std::string s_curve;
  int p = 0;
  while (p < n) {
    const int score = run.Students[run.SpStudents[p]].Score;
    int end = p + 1;
    while (end < n && run.Students[run.SpStudents[end]].Score == score) ++end;
    Put(s_curve, " {0:.2f},{1:.2f} {0:.2f},{2:.2f}", left + score * cell_w, top + p * scale_y,
        top + end * scale_y);
    p = end;
  }
  // The P curve: below row n of every item of n right, items in S-P order.
  std::string p_curve;
  for (int j = 0; j < k; ++j) {
    const int right_count = run.Items[run.SpItems[j]].NumRight;
    Put(p_curve, " {1:.2f},{0:.2f} {2:.2f},{0:.2f}", top + right_count * scale_y, left + j * cell_w,
        left + (j + 1) * cell_w);
  }
  Put(out,
      "<polyline points=\"{}\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\"/>"
      "<polyline points=\"{}\" fill=\"none\" stroke=\"#808000\" stroke-width=\"2\" "
      "stroke-dasharray=\"6 3\"/>",
      s_curve.substr(1), p_curve.substr(1));
  Put(out,
      "<text x=\"{:.1f}\" y=\"16\" text-anchor=\"middle\">試題 (S-P 順序，答對人數由多至少)</text>",
      left + cell_w * k / 2);
  Put(out,
      "<text x=\"14\" y=\"{0:.1f}\" text-anchor=\"middle\" transform=\"rotate(-90 14 {0:.1f})\">"
      "學生 (得分由高至低)</text>",
      top + cell_h * rows / 2);
  const double legend_y = top + cell_h * rows + 22;
  Put(out,
      "<g transform=\"translate({},{:.1f})\"><line x1=\"0\" y1=\"0\" x2=\"24\" y2=\"0\" "
      "stroke=\"#ff0000\" stroke-width=\"2\"/><text x=\"30\" y=\"4\">S 曲線</text>"
      "<line x1=\"100\" y1=\"0\" x2=\"124\" y2=\"0\" stroke=\"#808000\" stroke-width=\"2\" "
      "stroke-dasharray=\"6 3\"/><text x=\"130\" y=\"4\">P 曲線</text>"
      "<rect x=\"200\" y=\"-6\" width=\"12\" height=\"12\" fill=\"#1f1f8f\"/>"
      "<text x=\"218\" y=\"4\">答對{}</text></g>",
      left, legend_y, per_row > 1 ? fmt::format(" (每列 {} 人，越深答對越多)", per_row) : "");
  out += "</svg>";
  return out;
}

std::string WrightMapSvg(const std::vector<WrightRow>& rows, double row_logits) {
  constexpr double kRowHeight = 16;
  constexpr double kAxis = 320;     // x of the logit scale
  constexpr double kBarRoom = 230;  // the longest bar, to the left
  constexpr double kTop = 36;
  constexpr double kItemWidth = 26;  // room for one item number
  const double height = kTop + kRowHeight * static_cast<double>(rows.size()) + 30;
  int most = 1;
  for (const WrightRow& row : rows) most = std::max(most, row.Students);
  std::string out = fmt::format(
      "<svg class=\"plot wright\" viewBox=\"0 0 {} {:.0f}\" role=\"img\" "
      "preserveAspectRatio=\"xMidYMid meet\"><title>Wright 圖</title>",
      kWidth, height);
  Put(out, "<text class=\"title\" x=\"{:.0f}\" y=\"20\" text-anchor=\"end\">學生 (人數)</text>",
      kAxis - 8);
  Put(out, "<text class=\"title\" x=\"{:.0f}\" y=\"20\">試題 (題號)</text>", kAxis + 36);
  Put(out, "<g class=\"bar\">");
  for (size_t r = 0; r < rows.size(); ++r) {
    const WrightRow& row = rows[r];
    if (row.Students == 0) continue;
    const double y = kTop + kRowHeight * static_cast<double>(r);
    const double w = kBarRoom * row.Students / most;
    Put(out, "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\"/>", kAxis - w,
        y + 2, w, kRowHeight - 4);
    Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"end\">{}</text>", kAxis - w - 4,
        y + kRowHeight - 4, row.Students);
  }
  Put(out, "</g><g class=\"itemno\">");
  for (size_t r = 0; r < rows.size(); ++r) {
    const double y = kTop + kRowHeight * static_cast<double>(r);
    for (size_t i = 0; i < rows[r].Items.size(); ++i) {
      Put(out, "<text x=\"{:.1f}\" y=\"{:.1f}\">{}</text>",
          kAxis + 36 + kItemWidth * static_cast<double>(i), y + kRowHeight - 4, rows[r].Items[i]);
    }
  }
  // The scale: a tick and its logits at every whole logit.
  Put(out,
      "</g><g class=\"axis\"><line x1=\"{0:.0f}\" y1=\"{1:.0f}\" x2=\"{0:.0f}\" y2=\"{2:.1f}\"/>",
      kAxis, kTop, kTop + kRowHeight * static_cast<double>(rows.size()));
  std::string ticks;
  for (size_t r = 0; r <= rows.size(); ++r) {
    const double top_logits = rows.empty() ? 0 : rows.front().Low + row_logits;
    const double logits = top_logits - row_logits * static_cast<double>(r);
    if (std::fabs(logits - std::round(logits)) > 1e-9) continue;
    const double y = kTop + kRowHeight * static_cast<double>(r);
    Put(out, "<line x1=\"{0:.0f}\" y1=\"{1:.1f}\" x2=\"{2:.0f}\" y2=\"{1:.1f}\"/>", kAxis, y,
        kAxis + 6);
    Put(ticks, "<text x=\"{:.0f}\" y=\"{:.1f}\">{:.0f}</text>", kAxis + 9, y + 4, logits);
  }
  Put(out, "</g><g class=\"ticks\">{}</g>", ticks);
  Put(out,
      "<text class=\"title\" x=\"{:.0f}\" y=\"{:.1f}\" text-anchor=\"middle\">"
      "logits (上方：能力較高的學生、較難的試題)</text>",
      kAxis, height - 8);
  out += "</svg>";
  return out;
}

}  // namespace vodeza::html
