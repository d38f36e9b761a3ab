// The HTML report of a complete run at the limits (10000 examinees, 250
// items, a criterion): the whole page from the run's result, its size beside.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "html/html_report.h"
#include "testdata/generated_data.h"

namespace vodeza {
namespace {

void BM_HtmlReport(benchmark::State& state) {
  RunRequest request;
  request.DataBytes = testing::GeneratedDataFile(1, testing::AtTheLimits());
  request.FileName = "limits.txt";
  request.DateTimeText = "2026/1/1 12:00:00";
  const RunOutput output = AnalyseData(std::move(request));
  size_t bytes = 0;
  for (auto _ : state) bytes = HtmlReport(output.Result, "2026/1/1 12:00:00").size();
  state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HtmlReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vodeza

BENCHMARK_MAIN();
