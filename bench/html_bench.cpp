// The HTML report and the students' sheets of a complete run at the limits
// (10000 examinees, 250 items, a criterion): the whole page from the run's
// result, its size beside.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "html/html_report.h"
#include "html/student_sheets.h"
#include "testdata/generated_data.h"

namespace vodeza {
namespace {

RunOutput RunAtTheLimits() {
  RunRequest request;
  request.DataBytes = testing::GeneratedDataFile(1, testing::AtTheLimits());
  request.FileName = "limits.txt";
  request.DateTimeText = "2026/1/1 12:00:00";
  return AnalyseData(std::move(request));
}

void BM_HtmlReport(benchmark::State& state) {
  const RunOutput output = RunAtTheLimits();
  size_t bytes = 0;
  for (auto _ : state) bytes = HtmlReport(output.Result, "2026/1/1 12:00:00").size();
  state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_HtmlReport)->Unit(benchmark::kMillisecond);

// Ten thousand sheets, each with its lists of up to 250 items.
void BM_StudentSheets(benchmark::State& state) {
  const RunOutput output = RunAtTheLimits();
  size_t bytes = 0;
  for (auto _ : state) bytes = StudentSheets(output.Result, "2026/1/1 12:00:00").size();
  state.counters["html_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StudentSheets)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vodeza

BENCHMARK_MAIN();
