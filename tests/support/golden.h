// Golden reports: code page 950 files with CR LF, compared byte for byte.
// The file name and date lines are masked. With VODEZA_UPDATE_GOLDEN=1 the
// golden file is written from the report instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "input/data_file.h"

namespace vodeza::testing {

// Replaces the first line when it starts with the file name label and the second when it starts
// with the date label, so golden copies stay the same from run to run; a shorter report keeps
// whatever lines it has.
inline Lines Masked(Lines report) {
  if (report.size() > 0 && report[0].rfind(Big5("檔名:"), 0) == 0) report[0] = Big5("檔名:<file>");
  if (report.size() > 1 && report[1].rfind(Big5("日期:"), 0) == 0) report[1] = Big5("日期:<date>");
  return report;
}

inline ::testing::AssertionResult MatchesGolden(const Lines& report, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(VODEZA_TEST_DATA) / name;
  const Lines actual = Masked(report);
  // Any value whose first character is 1 switches to writing; the comparison is then skipped and
  // the test passes.
  if (const char* update = std::getenv("VODEZA_UPDATE_GOLDEN"); update && *update == '1') {
    WriteFileAtomically(path, JoinCrLf(actual));
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no golden file " << path;
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes == JoinCrLf(actual)) return ::testing::AssertionSuccess();
  const Lines expected = SplitLines(bytes);
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "<none>";
    const std::string got = i < actual.size() ? actual[i] : "<none>";
    if (want != got) {
      return ::testing::AssertionFailure()
             << name << ": line " << i + 1 << " differs\n  expected: [" << ToUtf8(want)
             << "]\n  actual:   [" << ToUtf8(got) << "]";
    }
  }
  // Every split line matched yet the bytes differ, so the difference lies in the line breaks that
  // SplitLines leaves out.
  return ::testing::AssertionFailure() << name << ": line ends or final break differ";
}

}  // namespace vodeza::testing
