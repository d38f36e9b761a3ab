// How `vodeza-cli analyze` ends, as one table: the exit status (0 complete,
// 1 the run's error, 2 a usage or file error, 3 a limit), what standard
// error says, in order, and what reaches standard output and the report file
// in each report encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "tests/support/cli.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;
using testing::ReadBytes;
using testing::TempDir;

struct Ended {
  int Status;
  std::string Out;
  std::string Errors;
};

// Runs `vodeza-cli analyze ARGUMENTS` in `dir`, keeping both output streams.
Ended Analyze(const fs::path& dir, const std::string& arguments) {
  const fs::path out = dir / "stdout", errors = dir / "stderr";
  const std::string command = "cd " + Quoted(dir) + " && " + Quoted(VODEZA_CLI) + " analyze " +
                              arguments + " >" + Quoted(out) + " 2>" + Quoted(errors);
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(errors)};
}

TEST(CliAnalyze, EveryEndingHasItsStatusMessagesAndOutput) {
  std::string class51 = "003 0 9 02 N\r\n123\r\n444\r\nx\r\n";
  for (int i = 0; i < 51; ++i) {
    class51 += std::to_string(10 + i) + (i % 3 == 0 ? "213" : i % 3 == 1 ? "123" : "133") + "\r\n";
  }
  const std::string small = "003 0 9 01 N\r\n123\r\n444\r\nx\r\na123\r\nb213\r\nc321\r\n";
  const std::string letter = "003 0 9 01 N\r\n123\r\n444\r\nx\r\na123\r\nb1x3\r\nc321\r\n";
  const std::string title = "學生 - 問題表分析";    // in every report past the limits
  const std::string last_table = "問題注意係數表";  // in every report of a loaded file
  const std::string item_two = "題號:2";            // the item analysis of item 2
  enum Where { kNowhere, kStdout, kReportBig5, kReportUtf8 };
  const struct {
    std::string name;
    std::string bytes;  // empty: no data file
    std::string options;
    int status;
    std::vector<std::string> messages;  // in standard error, in this order
    Where report;                       // where the report went and in which encoding
    std::vector<std::string> lines;     // (UTF-8) in the report
  } cases[] = {
      {"complete, to standard output", small, "", 0, {}, kStdout, {title, item_two}},
      {"complete, report file", small, "--report r.out", 0, {}, kReportBig5, {title, item_two}},
      {"complete, report file in UTF-8",
       small,
       "--report r.out --encoding utf-8",
       0,
       {},
       kReportUtf8,
       {title, item_two}},
      {"complete, graph data saved", small, "--gds g.gds", 0, {}, kStdout, {title}},
      {"complete, too large to offer",
       class51,
       "--gds g51.gds",
       0,
       {"vodeza-cli: no graph data file written"},
       kStdout,
       {title}},
      {"graph data file in a folder that does not exist: nothing is written",
       small,
       "--gds missing/g.gds",
       2,
       {"vodeza-cli: cannot write the graph data file: missing/g.gds: No such file or directory"},
       kNowhere,
       {}},
      {"a letter among the answers: the partial report",
       letter,
       "--report r.out --encoding utf-8",
       1,
       {"程式執行有錯，請檢查分析資料檔",
        "vodeza-cli: item 2: an answer is not a digit (line 6, column 3, item 2, examinee 2)"},
       kReportUtf8,
       {last_table, item_two}},
      {"too many items: the report up to the S-P title",
       "251 0 9 01 N\r\n1\r\n4\r\nx\r\na1\r\n",
       "",
       3,
       {"題數超過250請聯絡系統設計者"},
       kStdout,
       {title}},
      {"no data file", "", "", 2, {"vodeza-cli: cannot read the data file: "}, kNowhere, {}},
      {"an unknown report encoding", small, "--encoding latin1", 2, {"latin1"}, kNowhere, {}},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    const fs::path data =
        c.bytes.empty() ? dir.path() / "absent.txt" : dir.Write("data.txt", c.bytes);
    const Ended ended = Analyze(dir.path(), Quoted(data) + " " + c.options);
    EXPECT_EQ(ended.Status, c.status) << c.name;

    size_t from = 0;
    for (const std::string& message : c.messages) {
      const size_t at = ended.Errors.find(message, from);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << message << " in\n" << ended.Errors;
      if (at != std::string::npos) from = at + message.size();
    }
    if (c.messages.empty()) {
      EXPECT_EQ(ended.Errors, "") << c.name;
    }

    // The report: UTF-8 on standard output, Big5 or UTF-8 in its file.
    std::string report;
    if (c.report == kStdout) {
      report = ended.Out;
    } else if (c.report != kNowhere) {
      EXPECT_EQ(ended.Out, "") << c.name;
      const std::string bytes = ReadBytes(dir.path() / "r.out");
      EXPECT_EQ(IsValidUtf8(bytes), c.report == kReportUtf8) << c.name;
      report = c.report == kReportUtf8 ? bytes : ToUtf8(bytes);
    } else {
      EXPECT_EQ(ended.Out, "") << c.name;
    }
    EXPECT_TRUE(IsValidUtf8(ended.Out)) << c.name;
    for (const std::string& line : c.lines) {
      EXPECT_NE(report.find(line), std::string::npos) << c.name << ": " << line;
    }
    if (c.status == 1 && !c.bytes.empty() && c.bytes == letter) {
      // The partial report stops inside item 2, before item 3.
      EXPECT_EQ(report.find("題號:3"), std::string::npos) << c.name;
    }
    if (c.status == 3) {
      EXPECT_EQ(report.find(last_table), std::string::npos) << c.name;
    }
    if (c.options.find("--gds g.gds") != std::string::npos) {
      EXPECT_TRUE(fs::exists(dir.path() / "g.gds")) << c.name;
    }
    if (c.options.find("--gds g51.gds") != std::string::npos) {
      EXPECT_FALSE(fs::exists(dir.path() / "g51.gds")) << c.name;
    }
  }
}

}  // namespace
}  // namespace vodeza
