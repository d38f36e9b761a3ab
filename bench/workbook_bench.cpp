// Workbooks at the limits (10000 examinees, 250 items, a criterion): a table
// of answers in a workbook read and imported, as `vodeza-cli import` does it,
// and the results workbook of a complete run, as `--xlsx` writes it.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <string>

#include "base/files.h"
#include "engine/engine.h"
#include "export/result_workbook.h"
#include "input/table_import.h"
#include "input/workbook_reader.h"
#include "testdata/generated_data.h"

namespace vodeza {
namespace {

// The generated data file at the limits as a form's workbook: a header row,
// the key in row 2, then one row per examinee: the ID as text, each answer
// as the number Excel keeps when 1 to 4 are typed, the criterion a number.
const std::string& AnswersWorkbook() {
  static const std::string bytes = [] {
    const testing::GeneratedDataOptions shape = testing::AtTheLimits();
    const Lines lines = SplitLines(testing::GeneratedDataFile(1, shape));
    const int k = shape.Items;
    return BytesWrittenThroughFile([&](const std::filesystem::path& path) {
      lxw_workbook* book = workbook_new(path.string().c_str());
      lxw_worksheet* sheet = workbook_add_worksheet(book, "答案");
      worksheet_write_string(sheet, 0, 0, "學號", nullptr);
      for (int j = 0; j < k; ++j) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(j + 1),
                               ("Q" + std::to_string(j + 1)).c_str(), nullptr);
      }
      worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(k + 1), "分數", nullptr);
      worksheet_write_string(sheet, 1, 0, "KEY", nullptr);
      for (int j = 0; j < k; ++j) {
        worksheet_write_number(sheet, 1, static_cast<lxw_col_t>(j + 1), lines[1][j] - '0', nullptr);
      }
      for (size_t i = 4; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const auto row = static_cast<lxw_row_t>(i - 2);
        worksheet_write_string(sheet, row, 0, line.substr(0, shape.IdLength).c_str(), nullptr);
        for (int j = 0; j < k; ++j) {
          worksheet_write_number(sheet, row, static_cast<lxw_col_t>(j + 1),
                                 line[static_cast<size_t>(shape.IdLength + j)] - '0', nullptr);
        }
        worksheet_write_number(sheet, row, static_cast<lxw_col_t>(k + 1),
                               std::stod(line.substr(static_cast<size_t>(shape.IdLength + k))),
                               nullptr);
      }
      workbook_close(book);
    });
  }();
  return bytes;
}

void BM_ImportWorkbook(benchmark::State& state) {
  const std::string& bytes = AnswersWorkbook();
  ImportOptions options;
  options.Key = "row:2";
  options.ResponseColumns = "B-IQ";
  options.CriterionColumn = "IR";
  size_t written = 0;
  for (auto _ : state) {
    const ImportOutcome outcome = TryImportTable(ReadWorkbook(bytes), options);
    if (outcome.Error) {
      state.SkipWithError(outcome.Error->EnglishMessage().c_str());
      break;
    }
    written = outcome.Data.Bytes.size();
  }
  state.counters["workbook_bytes"] = static_cast<double>(bytes.size());
  state.counters["data_file_bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_ImportWorkbook)->Unit(benchmark::kMillisecond);

void BM_ResultWorkbook(benchmark::State& state) {
  RunRequest request;
  request.DataBytes = testing::GeneratedDataFile(1, testing::AtTheLimits());
  request.FileName = "limits.txt";
  request.DateTimeText = "2026/1/1 12:00:00";
  const RunOutput output = AnalyseData(std::move(request));
  size_t bytes = 0;
  for (auto _ : state) bytes = ResultWorkbook(output.Result).size();
  state.counters["xlsx_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ResultWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vodeza

BENCHMARK_MAIN();
