// A school's batch: 100 classes of 40 examinees and 50 items, each analysed
// with its report, graph data file and JSON document written, then the
// school's tables and page, on two threads as on a two-core machine.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "outputs/batch.h"
#include "testdata/generated_data.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

constexpr int kClasses = 100;

// The classes' data files, written once into a folder of their own.
const std::vector<fs::path>& ClassFiles() {
  static const std::vector<fs::path> files = [] {
    const fs::path folder = fs::temp_directory_path() / "vodeza-batch-bench";
    fs::create_directories(folder / "data");
    std::vector<fs::path> paths;
    testing::GeneratedDataOptions options;  // one test: its key from one seed
    options.Examinees = 40;
    options.Items = 50;
    options.IdLength = 8;
    options.AnyDigit = true;
    options.TestSeed = 1000;
    for (int c = 0; c < kClasses; ++c) {
      paths.push_back(folder / "data" / ("class" + std::to_string(c + 1) + ".txt"));
      std::ofstream(paths.back(), std::ios::binary)
          << testing::GeneratedDataFile(static_cast<uint64_t>(c + 1), options);
    }
    return paths;
  }();
  return files;
}

void BM_Batch(benchmark::State& state) {
  BatchOptions options;
  options.DataFiles = ClassFiles();
  options.OutputFolder = fs::temp_directory_path() / "vodeza-batch-bench" / "out";
  options.Json = true;
  options.Jobs = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    if (Batch(options).ExitStatus != kExitOk) state.SkipWithError("a class was left out");
  }
}
BENCHMARK(BM_Batch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vodeza

BENCHMARK_MAIN();
