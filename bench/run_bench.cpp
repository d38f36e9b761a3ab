// The analysis run at its limits: 10000 examinees, 250 items, a criterion.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "base/files.h"
#include "ctt/item_analysis.h"
#include "ctt/reliability.h"
#include "ctt/score_stats.h"
#include "ctt/summary.h"
#include "engine/engine.h"
#include "export/result_json.h"
#include "input/loading.h"
#include "rasch/rasch.h"
#include "report/two_way_table.h"
#include "sp/caution.h"
#include "sp/disparity.h"
#include "sp/sp_order.h"
#include "testdata/generated_data.h"

namespace vodeza {
namespace {

const std::string& LimitsFile() {
  static const std::string bytes = testing::GeneratedDataFile(1, testing::AtTheLimits());
  return bytes;
}

// A context with the control values read, as the driver has it before loading.
RunContext Prepared(Lines& report, Lines& graph_data) {
  RunContext run;
  run.DataLines = DataText(LimitsFile());
  run.ItemCount = 250;
  run.IdLength = 8;
  run.CriterionFlag = "Y";
  run.ExamineeCount = static_cast<int32_t>(run.DataLines.size()) - 4;
  run.Report = &report;
  run.GraphData = &graph_data;
  return run;
}

void BM_LoadAndScore(benchmark::State& state) {
  Lines report, graph_data;
  for (auto _ : state) {
    RunContext run = Prepared(report, graph_data);
    LoadExaminees(run);
    benchmark::DoNotOptimize(run.Totals.SumScore);
  }
}
BENCHMARK(BM_LoadAndScore)->Unit(benchmark::kMillisecond);

// The steps after the S-P student order: the item order, the disparity
// coefficient and the student caution indices.
void ItemOrderDisparityAndCaution(RunContext& run) {
  OrderItemsSp(run);
  AssignSpRanks(run);
  ComputeSpArea(run);
  ComputeDisparityCoefficient(run);
  ComputeStudentCaution(run);
}

// Statistics, S-P orders, groups, disparity and student caution indices,
// on a context loaded once per iteration outside the timing.
void BM_StatisticsAndSpSteps(benchmark::State& state) {
  Lines report, graph_data;
  RunContext loaded = Prepared(report, graph_data);
  LoadExaminees(loaded);
  RunContext run;
  for (auto _ : state) {
    state.PauseTiming();  // the copy and the release of the last one are not timed
    run = loaded;
    state.ResumeTiming();
    FinishTotals(run);
    ComputeItemDifficulties(run);
    ComputeReliabilityIfDeleted(run);
    BuildScoreTables(run);
    ComputeItemCriterion(run);
    OrderStudentsSp(run);
    MarkGroups(run);
    ItemOrderDisparityAndCaution(run);
    benchmark::DoNotOptimize(run.DisparityCoefficient);
  }
}
BENCHMARK(BM_StatisticsAndSpSteps)->Unit(benchmark::kMillisecond);

// The S-P steps alone (orders, disparity, student caution), as the
// statistics leave them.
void BM_SpSteps(benchmark::State& state) {
  Lines report, graph_data;
  RunContext ready = Prepared(report, graph_data);
  LoadExaminees(ready);
  FinishTotals(ready);
  ComputeItemDifficulties(ready);
  BuildScoreTables(ready);
  RunContext run;
  for (auto _ : state) {
    state.PauseTiming();
    run = ready;
    state.ResumeTiming();
    OrderStudentsSp(run);
    ItemOrderDisparityAndCaution(run);
    benchmark::DoNotOptimize(run.DisparityCoefficient);
  }
}
BENCHMARK(BM_SpSteps)->Unit(benchmark::kMillisecond);

// The run as a face makes it: the data file read from the disk, then the engine.
RunOutput RunFromDisk(const std::filesystem::path& path) {
  RunRequest request;
  request.DataBytes = ReadFileBytes(path);
  request.FileName = ReportFileName(path);
  request.DateTimeText = LocalDateTimeText();
  return AnalyseData(std::move(request));
}

// The whole run from the data file on disk to the last line of the report.
void BM_CompleteRun(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "vodeza-bench-limits.txt";
  std::ofstream(path, std::ios::binary) << LimitsFile();
  size_t lines = 0;
  for (auto _ : state) lines = RunFromDisk(path).Report.size();
  state.counters["report_lines"] = static_cast<double>(lines);
  std::filesystem::remove(path);
}
BENCHMARK(BM_CompleteRun)->Unit(benchmark::kMillisecond);

// The result of a complete run at the limits, made once.
const RunResult& LimitsResult() {
  static const RunResult result = [] {
    const auto path = std::filesystem::temp_directory_path() / "vodeza-bench-limits.txt";
    std::ofstream(path, std::ios::binary) << LimitsFile();
    RunResult made = RunFromDisk(path).Result;
    std::filesystem::remove(path);
    return made;
  }();
  return result;
}

// The JSON document of a complete run at the limits, written from its records.
void BM_ResultJson(benchmark::State& state) {
  const RunResult& result = LimitsResult();
  size_t bytes = 0;
  for (auto _ : state) bytes = ResultJsonText(result).size();
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ResultJson)->Unit(benchmark::kMillisecond);

// The JSON document and both CSV tables of the same run, as `analyze --json
// --csv` writes them.
void BM_ResultJsonAndCsv(benchmark::State& state) {
  const RunResult& result = LimitsResult();
  size_t bytes = 0;
  for (auto _ : state) {
    const ResultExports exports(result);
    bytes = exports.JsonText().size() + exports.StudentsCsv().size() + exports.ItemsCsv().size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ResultJsonAndCsv)->Unit(benchmark::kMillisecond);

// The Rasch model of the same run: difficulties, measures and fit.
void BM_Rasch(benchmark::State& state) {
  RunContext run = *LimitsResult().Context;
  for (auto _ : state) {
    ComputeRaschMeasures(run);
    benchmark::DoNotOptimize(run.Rasch.PersonReliability);
  }
  state.counters["iterations"] = run.Rasch.Iterations;
}
BENCHMARK(BM_Rasch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vodeza

BENCHMARK_MAIN();
