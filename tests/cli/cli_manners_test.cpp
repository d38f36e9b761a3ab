// How vodeza-cli behaves towards the person at the terminal: its version, the
// exit statuses its help lists, options it cannot honour refused as usage
// errors that write nothing, and no message that waits for a key.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/cli.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::ReadBytes;

namespace fs = std::filesystem;
using testing::Quoted;
using testing::TempDir;

// A completed run of 51 examinees: too large for the offer of the two-way
// table, so the window ends it with a message box that asks for a key.
std::string Class51() {
  std::string bytes = "003 0 9 02 N\r\n123\r\n444\r\nx\r\n";
  for (int i = 0; i < 51; ++i) {
    bytes += std::to_string(10 + i) + (i % 3 == 0 ? "213" : i % 3 == 1 ? "123" : "133") + "\r\n";
  }
  return bytes;
}

TEST(CliManners, VersionHelpAndUsageErrors) {
  const TempDir dir;
  const fs::path class51 = dir.Write("class51.txt", Class51());
  const fs::path gds = fs::path(VODEZA_TEST_DATA) / "sp4.gds";
  const std::string class40 = Quoted(fs::path(VODEZA_EXAMPLES) / "class40.txt");
  const std::string blueprint = Quoted(fs::path(VODEZA_EXAMPLES) / "class40-blueprint.csv");
  const std::string exit_statuses = "Exit status: 0 ";
  const struct {
    std::string why;
    std::string arguments;  // {dir} stands for the folder of the outputs
    int status;
    std::vector<std::string> out;     // in standard output, in this order
    std::vector<std::string> error;   // in standard error; none: it stays empty
    std::vector<std::string> absent;  // files of {dir} that must not exist afterwards
  } cases[] = {
      {"the version of the build",
       "--version",
       0,
       {std::string("vodeza-cli ") + VODEZA_VERSION + "\n"},
       {},
       {}},
      {"the program's help",
       "--help",
       0,
       {exit_statuses, " 1 ", " 2 ", " 3 ", "--version"},
       {},
       {}},
      {"analyze's help", "analyze --help", 0, {exit_statuses, " 1 ", " 2 ", " 3 "}, {}, {}},
      {"chart's help", "chart --help", 0, {exit_statuses, " 1 ", " 2 "}, {}, {}},
      {"import's help", "import --help", 0, {exit_statuses, " 1 ", " 2 "}, {}, {}},
      {"no command", "", 2, {}, {"A subcommand is required"}, {}},
      {"a picture it cannot write",
       "chart " + Quoted(gds) + " --out {dir}/chart.jpg",
       2,
       {},
       {"chart.jpg", "SVG (.svg), PNG (.png) or BMP (.bmp)"},
       {"chart.jpg"}},
      {"--encoding without --report: standard output is always UTF-8",
       "analyze " + class40 + " --encoding big5",
       2,
       {},
       {"--encoding requires --report"},
       {}},
      {"--encoding with --report",
       "analyze " + class40 + " --encoding utf-8 --report {dir}/r.out",
       0,
       {},
       {},
       {}},
      {"--mastery that is no number",
       "analyze " + class40 + " --blueprint " + blueprint + " --mastery abc --json {dir}/m.json",
       2,
       {},
       {"--mastery: \"abc\" is not a number", "Run with --help"},
       {"m.json"}},
      {"--mastery that reads as no number",
       "analyze " + class40 + " --blueprint " + blueprint + " --mastery nan --json {dir}/m.json",
       2,
       {},
       {"--mastery: \"nan\" is not a number"},
       {"m.json"}},
      {"--mastery past 100",
       "batch " + class40 + " --out {dir}/school --blueprint " + blueprint + " --mastery 120",
       2,
       {},
       {"--mastery: \"120\" is not from 0 to 100"},
       {"school"}},
      {"--jobs that is no whole number",
       "batch " + class40 + " --out {dir}/school --jobs 1.5",
       2,
       {},
       {"--jobs: \"1.5\" is not a whole number from 1 up"},
       {"school"}},
      {"a large run completes without a word", "analyze " + Quoted(class51), 0, {"檔名:"}, {}, {}},
      {"a large run asked for the graph data file says why there is none",
       "analyze " + Quoted(class51) + " --gds {dir}/g.gds",
       0,
       {},
       {"vodeza-cli: no graph data file written"},
       {"g.gds"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string arguments = c.arguments;
    if (const size_t at = arguments.find("{dir}"); at != std::string::npos) {
      arguments.replace(at, 5, dir.path().string());
    }
    const fs::path out = dir.path() / "out.txt", errors = dir.path() / "errors.txt";
    const std::string command =
        Quoted(VODEZA_CLI) + " " + arguments + " >" + Quoted(out) + " 2>" + Quoted(errors);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    for (const auto& [texts, file] : {std::pair{&c.out, out}, std::pair{&c.error, errors}}) {
      const std::string text = ReadBytes(file);
      size_t from = 0;
      for (const std::string& expected : *texts) {
        const size_t at = text.find(expected, from);
        EXPECT_NE(at, std::string::npos) << expected << " in\n" << text;
        if (at != std::string::npos) from = at + expected.size();
      }
    }
    if (c.error.empty()) {
      EXPECT_EQ(ReadBytes(errors), "");
    }
    if (c.status == 2 && c.out.empty()) {
      EXPECT_EQ(ReadBytes(out), "");  // nothing written
    }
    for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    EXPECT_EQ(ReadBytes(errors).find("請按"), std::string::npos)
        << "a message that waits for a key";
  }
  EXPECT_TRUE(fs::exists(dir.path() / "r.out"));
}

}  // namespace
}  // namespace vodeza
