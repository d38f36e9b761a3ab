// vodeza-cli with the files a user hands it, run through the shell as a user
// runs it: data from a pipe, a FIFO or standard input, a folder by mistake,
// outputs that name one file, standard output that is full or closed early,
// devices and read-only files as outputs, and the line that tells which
// encoding a data file was read in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "testdata/generated_data.h"
#include "tests/support/cli.h"
#include "tests/support/run_fixture.h"
#include "tests/support/system_cp950.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::FileNames;
using testing::ReadBytes;

namespace fs = std::filesystem;
using testing::Quoted;
using testing::TempDir;

const std::string kCli = Quoted(VODEZA_CLI);

fs::path Example(const std::string& name) { return fs::path(VODEZA_EXAMPLES) / name; }

// The exit status of a bash command line; -1 when it did not exit.
int Shell(const std::string& command) {
  std::string quoted = "\"";
  for (const char c : command) {
    if (c == '\\' || c == '"' || c == '$' || c == '`') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  const int status = std::system(("bash -c " + quoted).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `text` with every `from` replaced by `to`, in one pass from the start.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string out;
  size_t start = 0;
  for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
    out += text.substr(start, at - start) + to;
  }
  return out + text.substr(start);
}

// The report file below its file name and date lines.
Lines ReportBody(const fs::path& path) { return testing::Masked(SplitLines(ReadBytes(path))); }

TEST(CliFiles, DataFromAPipeAFifoOrStandardInputGivesTheReportOfTheFile) {
  const TempDir dir;
  const std::string data = Quoted(Example("class40.txt"));
  const std::string fifo = Quoted(dir.path() / "data.fifo");
  ASSERT_EQ(Shell(kCli + " analyze " + data + " --report " + Quoted(dir.path() / "file.out")), 0);
  const Lines expected = ReportBody(dir.path() / "file.out");
  ASSERT_GT(expected.size(), 100u);
  const struct {
    const char* name;
    std::string command;  // the report goes to {OUT}
    std::string file_name_line;
  } cases[] = {
      {"dash", kCli + " analyze - --report {OUT} < " + data, "檔名:-"},
      {"pipe", "cat " + data + " | " + kCli + " analyze - --report {OUT}", "檔名:-"},
      {"dev-stdin", "cat " + data + " | " + kCli + " analyze /dev/stdin --report {OUT}", ""},
      {"fifo",
       "mkfifo " + fifo + " && { cat " + data + " > " + fifo + " & } && " + kCli + " analyze " +
           fifo + " --report {OUT}",
       ""},
  };
  for (const auto& c : cases) {
    const fs::path out = dir.path() / (std::string(c.name) + ".out");
    EXPECT_EQ(Shell(ReplaceAll(c.command, "{OUT}", Quoted(out))), 0) << c.name;
    EXPECT_EQ(ReportBody(out), expected) << c.name;
    if (!c.file_name_line.empty()) {
      EXPECT_EQ(ToUtf8(SplitLines(ReadBytes(out), 1).at(0)), c.file_name_line);
    }
  }
}

// The HTML page comes beside the report and leaves every byte of it as it was.
TEST(CliFiles, TheHtmlReportLeavesTheReportAsItWas) {
  const TempDir dir;
  const std::string data = Quoted(Example("class40.txt"));
  ASSERT_EQ(Shell(kCli + " analyze " + data + " --report " + Quoted(dir.path() / "alone.out")), 0);
  ASSERT_EQ(Shell(kCli + " analyze " + data + " --report " + Quoted(dir.path() / "beside.out") +
                  " --html " + Quoted(dir.path() / "page.html")),
            0);
  EXPECT_EQ(ReportBody(dir.path() / "beside.out"), ReportBody(dir.path() / "alone.out"));
  const std::string page = ReadBytes(dir.path() / "page.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("</html>"), std::string::npos);
}

TEST(CliFiles, AFolderGivenAsTheDataFileIsRefusedAsAFolder) {
  const TempDir dir;
  const fs::path errors = dir.path() / "errors";
  EXPECT_EQ(testing::RunCli("analyze " + Quoted(VODEZA_EXAMPLES), errors), 2);
  EXPECT_NE(ReadBytes(errors).find("Is a directory"), std::string::npos) << ReadBytes(errors);
}

TEST(CliFiles, TwoOutputsNamingOneFileAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* why;
    std::string outputs;  // {R} stands for the existing file report.out, {D} for the folder
  } cases[] = {
      {"report and graph data", "--report {R} --gds {R}"},
      {"report and JSON", "--json {R} --report {R}"},
      {"another path of the same file", "--report {R} --json {D}/sub/../report.out"},
      {"a link and its file", "--report {R} --gds {D}/link.out"},
      {"a hard link and its file", "--json {D}/hard.out --report {R}"},
      {"JSON and a CSV table", "--json {D}/csv/items.csv --csv {D}/csv"},
      {"two new files of one path", "--report {D}/new.out --json {D}/./new.out"},
      {"HTML and the report", "--html {R} --report {D}/link.out"},
      {"HTML and a CSV table", "--csv {D}/csv --html {D}/csv/students.csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const TempDir dir;
    const fs::path report = dir.Write("report.out", "old");
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink("report.out", dir.path() / "link.out");
    fs::create_hard_link(report, dir.path() / "hard.out");
    const auto before = FileNames(dir.path());
    const std::string outputs =
        ReplaceAll(ReplaceAll(c.outputs, "{D}", dir.path().string()), "{R}", Quoted(report));
    const fs::path errors = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    EXPECT_EQ(testing::RunCli("analyze " + Quoted(Example("unit5.txt")) + " " + outputs, errors),
              2);
    const std::string message = ReadBytes(errors);
    fs::remove(errors);
    EXPECT_NE(message.find("name the same file"), std::string::npos) << message;
    EXPECT_EQ(ReadBytes(report), "old");
    EXPECT_EQ(FileNames(dir.path()), before);
  }
}

TEST(CliFiles, AFullStandardOutputIsAnError) {
  const TempDir dir;
  const fs::path errors = dir.path() / "errors";
  const int status = Shell(kCli + " analyze " + Quoted(Example("class40.txt")) +
                           " > /dev/full 2> " + Quoted(errors));
  EXPECT_EQ(status, 2);
  EXPECT_NE(ReadBytes(errors).find("No space left on device"), std::string::npos)
      << ReadBytes(errors);
}

// A reader that stops early ends the program as it ends any careful tool: by
// the broken-pipe signal (status 128 + 13 in the shell), without a message,
// also when the signal was set to be ignored.
TEST(CliFiles, AReaderThatClosesThePipeEarlyEndsTheProgramQuietly) {
  const TempDir dir;
  const fs::path errors = dir.path() / "errors";
  testing::GeneratedDataOptions large;  // a report far longer than a pipe holds
  large.Items = 120;
  large.Examinees = 700;
  const fs::path data = dir.Write("large.txt", testing::GeneratedDataFile(1, large));
  const std::string run =
      kCli + " analyze " + Quoted(data) + " 2> " + Quoted(errors) + " | head -c 1 > /dev/null";
  for (const std::string& prefix : {std::string(), std::string("trap '' PIPE; ")}) {
    EXPECT_EQ(Shell(prefix + run + "; exit ${PIPESTATUS[0]}"), 128 + SIGPIPE) << prefix;
    EXPECT_EQ(ReadBytes(errors).find("vodeza-cli:"), std::string::npos) << ReadBytes(errors);
  }
}

// As root, a device node made here stands for /dev/null, which a faulty
// write would replace for the whole system.
TEST(CliFiles, ADeviceAsTheReportIsWrittenIntoAndStaysADevice) {
  const TempDir dir;
  const fs::path null = dir.path() / "null";
  if (mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device node can be made here";
  }
  EXPECT_EQ(testing::RunCli("analyze " + Quoted(Example("unit5.txt")) + " --report " +
                            Quoted(null) + " --json " + Quoted(null)),
            0);
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(null)));
  EXPECT_EQ(FileNames(dir.path()), std::vector<std::string>{"null"});
}

// Run as a user the permission bits hold: as root, through setpriv as nobody.
TEST(CliFiles, AReadOnlyReportFileIsRefusedByNameAndKept) {
  const TempDir dir;
  chmod(dir.path().c_str(), 0777);
  const fs::path report = dir.Write("report.out", "old");
  chmod(report.c_str(), 0444);
  const fs::path errors = dir.path() / "errors";
  std::string as_user;
  if (geteuid() == 0) {
    if (Shell("setpriv --reuid=65534 --regid=65534 --clear-groups true") != 0) {
      GTEST_SKIP() << "no unprivileged user to run as";
    }
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  EXPECT_EQ(Shell(as_user + kCli + " analyze " + Quoted(Example("unit5.txt")) + " --report " +
                  Quoted(report) + " 2> " + Quoted(errors)),
            2);
  EXPECT_NE(ReadBytes(errors).find(report.string() + ": Permission denied"), std::string::npos)
      << ReadBytes(errors);
  EXPECT_EQ(ReadBytes(report), "old");
  EXPECT_EQ(FileNames(dir.path()), (std::vector<std::string>{"errors", "report.out"}));
}

using testing::Cp950;

TEST(CliFiles, StandardErrorTellsWhichEncodingWasUsedWhenItMatters) {
  const TempDir dir;
  // 禮 C2 A7, 繩 C3 B7, 蘇 C4 AC, 翻譯聽讀: Big5 pairs that are also UTF-8.
  const std::string lookalike = Cp950(
      "005 0 9 04 N\r\n21341\r\n44444\r\n翻譯聽讀\r\n蘇0121341\r\n繩0221140\r\n禮0312341\r\n");
  const std::string class40 = ReadBytes(Example("class40.txt"));
  const struct {
    const char* name;
    std::string bytes;
    std::string options;
    std::string notice;  // a part of the line; empty for no line
  } cases[] = {
      {"lookalike", lookalike, "",
       "read as Big5, though it is also valid UTF-8; --input-encoding utf-8"},
      {"utf8", ToUtf8(class40), "", "read as UTF-8 and converted to Big5; --input-encoding big5"},
      {"big5", class40, "", ""},
      {"forced", lookalike, "--input-encoding big5", ""},
  };
  for (const auto& c : cases) {
    const fs::path data = dir.Write(std::string(c.name) + ".txt", c.bytes);
    const fs::path out = dir.path() / (std::string(c.name) + ".out");
    const fs::path errors = dir.path() / (std::string(c.name) + ".err");
    EXPECT_EQ(testing::RunCli(
                  "analyze " + Quoted(data) + " --report " + Quoted(out) + " " + c.options, errors),
              0)
        << c.name;
    const std::string message = ReadBytes(errors);
    const size_t line = message.find("vodeza-cli: the data file was read as");
    if (c.notice.empty()) {
      EXPECT_EQ(line, std::string::npos) << c.name << ": " << message;
    } else {
      EXPECT_NE(message.find(c.notice), std::string::npos) << c.name << ": " << message;
    }
  }
  // The lookalike file's report holds its IDs as they are in the file.
  const std::string report = ReadBytes(dir.path() / "lookalike.out");
  EXPECT_NE(report.find(Cp950("測驗別:翻譯聽讀")), std::string::npos);
  EXPECT_EQ(ReportBody(dir.path() / "lookalike.out"), ReportBody(dir.path() / "forced.out"));
}

}  // namespace
}  // namespace vodeza
