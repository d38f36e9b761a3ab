// vodeza-cli with the files a user hands it, run through the shell as a user
// runs it: data from a pipe, a FIFO or standard input, a folder by mistake,
// outputs that name one file, standard output that is full or closed early,
// devices and read-only files as outputs, outputs that cannot be written and
// data files that cannot be read (nothing written), and the line that tells
// which encoding a data file was read in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// Every file under a folder by its path below it, with its bytes; a folder
// as "(folder)".
std::map<std::string, std::string> FilesUnder(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[fs::relative(entry.path(), folder).string()] =
        entry.is_directory() ? "(folder)" : ReadBytes(entry.path());
  }
  return files;
}

// Every output option of analyze, each naming a file (or for --csv a
// folder) of the folder {D}.
const std::pair<std::string, std::string> kEveryOutput[] = {
    {"--report", "{D}/r.out"},   {"--gds", "{D}/g.gds"},   {"--json", "{D}/r.json"},
    {"--csv", "{D}/tables"},     {"--xlsx", "{D}/r.xlsx"}, {"--html", "{D}/r.html"},
    {"--students", "{D}/s.html"}};

// The options of every output in `dir`, `option` naming `path` instead.
std::string EveryOutput(const fs::path& dir, const std::string& option = "",
                        const std::string& path = "") {
  std::string options;
  for (const auto& [name, file] : kEveryOutput) {
    options +=
        " " + name + " " + Quoted(ReplaceAll(name == option ? path : file, "{D}", dir.string()));
  }
  return options;
}

// A run writes all its files or none: an output that cannot be written is
// found before anything is written (or, for a device that fails while it is
// written, before any file is put in its place), and every file of an
// earlier run stays as it was, with no temporary file left beside it.
TEST(CliFiles, AnOutputThatCannotBeWrittenLeavesEveryFileAsItWas) {
  const struct {
    std::string option;
    std::string path;     // {D} stands for the folder of the outputs
    std::string message;  // in standard error
  } cases[] = {
      {"--report", "{D}/missing/r.out",
       "cannot write the report: {D}/missing/r.out: No such file or directory"},
      {"--gds", "{D}/missing/g.gds",
       "cannot write the graph data file: {D}/missing/g.gds: No such file or directory"},
      {"--json", "{D}/missing/r.json",
       "cannot write the JSON document: {D}/missing/r.json: No such file or directory"},
      {"--csv", "{D}/file/tables", "cannot write the CSV tables: {D}/file/tables: Not a directory"},
      {"--xlsx", "{D}/missing/r.xlsx",
       "cannot write the workbook: {D}/missing/r.xlsx: No such file or directory"},
      {"--html", "{D}/tables", "cannot write the HTML report: {D}/tables: Is a directory"},
      {"--students", "{D}/missing/s.html",
       "cannot write the students' sheets: {D}/missing/s.html: No such file or directory"},
      {"--students", "{D}/tables/students.csv/s.html",
       "cannot write the students' sheets: {D}/tables/students.csv/s.html: Not a directory"},
      {"--students", "/dev/full",
       "cannot write the run's files: /dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option + " " + c.path);
    if (c.path == "/dev/full" && !fs::exists(c.path)) continue;
    const TempDir dir;
    for (const auto& [option, file] : kEveryOutput) {
      const fs::path path = ReplaceAll(file, "{D}", dir.path().string());
      if (option == "--csv") {
        fs::create_directory(path);
        for (const char* table : {"students.csv", "items.csv"})
          testing::WriteBytes(path / table, "old");
      } else {
        testing::WriteBytes(path, "old");
      }
    }
    testing::WriteBytes(dir.path() / "file", "not a folder");
    const auto before = FilesUnder(dir.path());
    const fs::path errors = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    const fs::path out = dir.path().parent_path() / (dir.path().filename().string() + ".out");
    EXPECT_EQ(Shell(kCli + " analyze " + Quoted(Example("sp4.txt")) +
                    EveryOutput(dir.path(), c.option, c.path) + " >" + Quoted(out) + " 2>" +
                    Quoted(errors)),
              2);
    const std::string message = ReadBytes(errors);
    fs::remove(errors);
    EXPECT_EQ(message, "vodeza-cli: " + ReplaceAll(c.message, "{D}", dir.path().string()) + "\n");
    EXPECT_EQ(ReadBytes(out), "");
    fs::remove(out);
    EXPECT_EQ(FilesUnder(dir.path()), before);
  }
}

// A data file that cannot be read (a name mistyped, or a Big5 file read as
// UTF-8) writes nothing: the files of the run before stay as they were.
TEST(CliFiles, AnUnreadableDataFileLeavesTheFilesOfTheRunBeforeAsTheyWere) {
  const struct {
    std::string data;  // with its options
    std::string message;
  } cases[] = {
      {Quoted(Example("class4O.txt")),
       "vodeza-cli: cannot read the data file: " + Example("class4O.txt").string() +
           ": No such file or directory\n"},
      {Quoted(Example("class40.txt")) + " --input-encoding utf-8",
       "vodeza-cli: cannot read the data file: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const TempDir dir;
    ASSERT_EQ(
        testing::RunCli("analyze " + Quoted(Example("class40.txt")) + EveryOutput(dir.path())), 0);
    const auto before = FilesUnder(dir.path());
    ASSERT_EQ(before.size(), 12u);  // six files and the folder of five tables
    const fs::path errors = dir.path().parent_path() / (dir.path().filename().string() + ".err");
    EXPECT_EQ(testing::RunCli("analyze " + c.data + EveryOutput(dir.path()), errors), 2);
    const std::string message = ReadBytes(errors);
    fs::remove(errors);
    EXPECT_TRUE(message.starts_with(c.message)) << message;
    EXPECT_EQ(FilesUnder(dir.path()), before);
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
