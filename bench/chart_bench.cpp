// The chart of a graph data file far larger than its picture: 100 lines of
// 200 KB each, drawn into the picture vodeza-cli chart makes for it.
#include <benchmark/benchmark.h>

#include "chart/chart_bitmap.h"
#include "chart/chart_drawing.h"
#include "chart/chart_font.h"
#include "chart/chart_picture.h"
#include "chart/svg_document_canvas.h"
#include "testdata/graph_lines.h"

namespace vodeza {
namespace {

const Lines& WideFile() {
  static const Lines lines = testing::WideGraphLines(100, 200'000);
  return lines;
}

ChartFont* Font() {
  static const FoundChartFont found = FindChartFont();
  return found.Font.get();
}

// The picture's size from the lines, as the command line takes it.
void BM_MeasureWideChart(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ChartPictureSize(WideFile()));
}
BENCHMARK(BM_MeasureWideChart)->Unit(benchmark::kMillisecond);

// Measured and drawn into the bitmap, texts included, not encoded.
void BM_DrawWideChartBitmap(benchmark::State& state) {
  ChartFont* font = Font();
  if (!font) state.SkipWithError("no font with Chinese characters");
  for (auto _ : state) {
    BitmapCanvas canvas(ChartPictureSize(WideFile()), font);
    DrawChart(WideFile(), canvas);
    benchmark::DoNotOptimize(canvas.Bitmap().Rgb.data());
  }
}
BENCHMARK(BM_DrawWideChartBitmap)->Unit(benchmark::kMillisecond);

// The whole picture file's bytes, as vodeza-cli chart writes them.
void BM_WideChartPicture(benchmark::State& state) {
  const auto format = static_cast<PictureFormat>(state.range(0));
  ChartFont* font = Font();
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawChartPicture(WideFile(), format, font).Bytes.size());
  }
}
BENCHMARK(BM_WideChartPicture)
    ->Arg(static_cast<int>(PictureFormat::kSvg))
    ->Arg(static_cast<int>(PictureFormat::kPng))
    ->Arg(static_cast<int>(PictureFormat::kBmp))
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vodeza

BENCHMARK_MAIN();
