// The one way tests run the analysis: data written by the test (or a data
// file of the tree) goes through the engine, and what the run produced is
// kept with every stage it passed. Reports are compared with their
// golden copies section by section, so a failure names the section and the
// line that moved.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "engine/engine.h"
#include "input/data_file.h"
#include "tests/support/test_files.h"

namespace vodeza {

// A stage in a test's message: its place in the order of the stages.
inline std::ostream& operator<<(std::ostream& out, Stage stage) {
  return out << "stage " << static_cast<int>(stage);
}

}  // namespace vodeza

namespace vodeza::testing {

// A fresh folder under the system's temporary folder, removed with the
// fixture.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vodeza-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Data file text from UTF-8 lines: converted to code page 950, CR LF ends.
inline std::string DataFile(const std::vector<std::string>& utf8_lines) {
  std::string bytes;
  for (const auto& line : utf8_lines) bytes += Big5(line) + "\r\n";
  return bytes;
}

// What a test may set before its run.
struct RunSettings {
  InputEncoding Encoding = InputEncoding::kAuto;
  std::string FileName = "data.txt";  // as the report's first line shows it
  std::string Now = "2026/12/15 9:30:00";
  // Called at each stage with the records as they stand.
  std::function<void(Stage, const RunContext&)> OnStage;
  // The test's blueprint and the mastery percent, for the objectives.
  std::shared_ptr<const Blueprint> TestBlueprint;
  double Mastery = kDefaultMastery;
};

struct TestRun {
  RunResult Result;
  Lines Report;  // code page 950
  Lines GraphData;
  std::vector<Stage> Stages;  // the stages passed, in order

  // The report lines from `first` (0-based) on, as UTF-8.
  std::vector<std::string> Utf8(size_t first = 0, size_t count = std::string::npos) const {
    std::vector<std::string> out;
    for (size_t i = first; i < Report.size() && out.size() < count; ++i) {
      out.push_back(ToUtf8(Report[i]));
    }
    return out;
  }
  // Index of the first report line equal to `utf8`, or npos.
  size_t Find(std::string_view utf8) const {
    const std::string big5 = Big5(utf8);
    for (size_t i = 0; i < Report.size(); ++i) {
      if (Report[i] == big5) return i;
    }
    return std::string::npos;
  }
};

// Runs the engine on `bytes`; `script` may change the settings first.
template <typename Script>
TestRun RunOn(std::string_view bytes, Script script) {
  RunSettings settings;
  script(settings);
  struct Recorder : RunObserver {
    TestRun* Out;
    const RunSettings* Settings;
    void OnStage(Stage stage, const RunContext& run, const Lines&) override {
      Out->Stages.push_back(stage);
      if (Settings->OnStage) Settings->OnStage(stage, run);
    }
  };
  TestRun out;
  Recorder recorder;
  recorder.Out = &out;
  recorder.Settings = &settings;
  RunRequest request;
  request.DataBytes = std::string(bytes);
  request.FileName = settings.FileName;
  request.Encoding = settings.Encoding;
  request.DateTimeText = settings.Now;
  request.TestBlueprint = settings.TestBlueprint;
  request.Mastery = settings.Mastery;
  RunOutput output = AnalyseData(std::move(request), &recorder);
  out.Result = std::move(output.Result);
  out.Report = std::move(output.Report);
  out.GraphData = std::move(output.GraphData);
  return out;
}

inline TestRun RunOn(std::string_view bytes) {
  return RunOn(bytes, [](RunSettings&) {});
}

// Runs the engine on a data file of the tree, named in the report as the
// window and the command line name it.
inline TestRun RunFile(const std::filesystem::path& path) {
  return RunOn(ReadBytes(path),
               [&](RunSettings& settings) { settings.FileName = ReportFileName(path); });
}

// The report with its file name and date lines masked.
inline Lines Masked(Lines report) {
  if (report.size() > 0 && report[0].rfind(Big5("檔名:"), 0) == 0) report[0] = Big5("檔名:<file>");
  if (report.size() > 1 && report[1].rfind(Big5("日期:"), 0) == 0) report[1] = Big5("日期:<date>");
  return report;
}

// The name of the report section a line opens, or nothing when the line
// continues the section before it. The sections are those a reader finds in
// the report: the header, the banner, the echo of the control lines, the S-P
// title, the three tables, the summary block and each item of the analysis.
inline std::string SectionOpenedBy(const Lines& report, size_t i) {
  const std::string utf8 = ToUtf8(report[i]);
  if (i == 0) return "header";
  if (i == 2 && utf8.rfind("*****", 0) == 0) return "banner";
  const struct {
    const char* Start;
    const char* Name;
  } kOpenings[] = {
      {"總題數:", "control lines"},
      {"學生注意係數表", "student caution table"},
      {"受試者與試題雙向表", "two-way table"},
      {"問題注意係數表", "item caution table"},
      {"總        和(Sum)", "summary block"},
      {"試題分析", "item analysis"},
      {"題號:", "item analysis, "},
  };
  for (const auto& opening : kOpenings) {
    if (utf8.rfind(opening.Start, 0) != 0) continue;
    const std::string name = opening.Name;
    return name.back() == ' ' ? name + utf8 : name;
  }
  if (utf8 == "=================" && i + 1 < report.size() &&
      ToUtf8(report[i + 1]) == "學生 - 問題表分析") {
    return "S-P title";
  }
  return {};
}

// Compares two reports (or graph data line lists) line by line; the failure
// names the first differing line, its section and its line within the section.
inline ::testing::AssertionResult SameReport(const Lines& expected, const Lines& actual,
                                             const std::string& name) {
  std::string section = "header";
  size_t section_start = 0;
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    if (i < expected.size()) {
      if (std::string opened = SectionOpenedBy(expected, i); !opened.empty()) {
        section = std::move(opened);
        section_start = i;
      }
    }
    const std::string want = i < expected.size() ? expected[i] : "<none>";
    const std::string got = i < actual.size() ? actual[i] : "<none>";
    if (want != got) {
      return ::testing::AssertionFailure()
             << name << ": section \"" << section << "\", its line " << i - section_start + 1
             << " (line " << i + 1 << " of the report) differs\n  expected: [" << ToUtf8(want)
             << "]\n  actual:   [" << ToUtf8(got) << "]";
    }
  }
  return ::testing::AssertionSuccess();
}

#ifdef VODEZA_TEST_DATA
// A report (file name and date masked) against the golden file `name` of the
// test data, byte for byte. With VODEZA_UPDATE_GOLDEN=1 the golden file is
// written from the report instead.
inline ::testing::AssertionResult MatchesGolden(const Lines& report, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(VODEZA_TEST_DATA) / name;
  const Lines actual = Masked(report);
  if (const char* update = std::getenv("VODEZA_UPDATE_GOLDEN"); update && *update == '1') {
    WriteOutputFile(path, JoinCrLf(actual));
    return ::testing::AssertionSuccess();
  }
  if (!std::filesystem::exists(path)) return ::testing::AssertionFailure() << "no golden " << path;
  const std::string bytes = ReadBytes(path);
  if (bytes == JoinCrLf(actual)) return ::testing::AssertionSuccess();
  if (auto lines = SameReport(SplitLines(bytes), actual, name); !lines) return lines;
  return ::testing::AssertionFailure() << name << ": line ends or final break differ";
}
#endif

}  // namespace vodeza::testing
