// The chart drawing on arbitrary bytes as a graph data file: the drawing must
// end, either whole or at the first field that is not an integer, with every
// coordinate held within the range a canvas clips. The picture measured from
// the same lines must hold everything drawn.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/numeric.h"
#include "base/text.h"
#include "chart/chart_drawing.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "chart_fuzzer: %s\n", what);
  std::abort();
}

// Checks every call and keeps only the extent of what was drawn, each text
// one cell per Big5 byte, so a long file costs no memory here.
class CheckingCanvas : public vodeza::ChartCanvas {
 public:
  void FillWhite() override {}
  void Text(int x, int y, std::string_view text, vodeza::ChartColour, std::string_view) override {
    Check(x, y);
    Extend(x + vodeza::kCellWidth * static_cast<long long>(vodeza::Big5(text).size()),
           y + static_cast<long long>(vodeza::kRowHeight));
  }
  void Line(int x1, int y1, int x2, int y2, vodeza::ChartColour, int width) override {
    Check(x1, y1);
    Check(x2, y2);
    if (width < 1) Fail("a line without width");
    Extend(std::max(x1, x2), std::max(y1, y2));
  }

  long long Width = 0, Height = 0;

 private:
  void Extend(long long x, long long y) {
    Width = std::max(Width, x);
    Height = std::max(Height, y);
  }
  static void Check(int x, int y) {
    constexpr int kFar = 1 << 24;
    if (x < -kFar || x > kFar || y < -kFar || y > kFar) Fail("a coordinate out of range");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vodeza::Lines lines =
      vodeza::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
  CheckingCanvas canvas;
  try {
    vodeza::DrawChart(lines, canvas);
  } catch (const vodeza::RunError& e) {
    // A field that is not an integer: the drawing stops there.
    if (e.Kind() != vodeza::ErrorKind::kInput) throw;
  }
  const vodeza::ChartExtent measured = vodeza::MeasureChart(lines);
  constexpr long long kLimit = 1 << 20;  // where every extent is held
  if (measured.Width < std::min(canvas.Width, kLimit) ||
      measured.Height < std::min(canvas.Height, kLimit)) {
    Fail("the measured picture does not hold what was drawn");
  }
  return 0;
}
