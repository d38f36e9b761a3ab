// vodeza-cli import run as a user runs it: tables in the layouts that forms,
// scanners and spreadsheets export, each imported and analysed to the report
// of the same answers typed as a data file by hand; the exit statuses, with
// nothing written on error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "tests/support/cli.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::ReadBytes;

namespace fs = std::filesystem;
using testing::DataFile;
using testing::Quoted;
using testing::RunCli;
using testing::TempDir;

// Lines joined with CR LF, as spreadsheets on Windows write them.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The report of `data` below its file-name and date lines, as UTF-8 lines; the
// analysis must complete.
std::vector<std::string> ReportBody(const fs::path& data) {
  const fs::path report = data.string() + ".out";
  const fs::path errors = data.string() + ".err";
  EXPECT_EQ(RunCli("analyze " + Quoted(data) + " --report " + Quoted(report), errors), 0)
      << data << ": " << ReadBytes(errors);
  const Lines lines = SplitLines(ReadBytes(report));
  std::vector<std::string> body;
  for (size_t i = 2; i < lines.size(); ++i) body.push_back(ToUtf8(lines[i]));
  return body;
}

// The first line where two reports differ.
::testing::AssertionResult SameReport(const std::vector<std::string>& imported,
                                      const std::vector<std::string>& hand_made) {
  for (size_t i = 0; i < std::max(imported.size(), hand_made.size()); ++i) {
    const std::string a = i < imported.size() ? imported[i] : "<none>";
    const std::string b = i < hand_made.size() ? hand_made[i] : "<none>";
    if (a != b) {
      return ::testing::AssertionFailure()
             << "report line " << i + 3 << ": imported [" << a << "], hand-made [" << b << "]";
    }
  }
  if (imported.size() < 10) return ::testing::AssertionFailure() << "no report";
  return ::testing::AssertionSuccess();
}

// Six examinees, five items keyed BADCA (21431); examinee 5 left item 1 empty.
//   S1 BADCA  S2 DADCB  S3 BCDAD  S4 ADCDA  S5 -ADDC  S6 CBBCA
TEST(CliImport, CommonExportsGiveTheReportOfTheHandMadeFile) {
  const struct {
    std::string name;
    std::string file;
    std::string table;
    std::string arguments;
    std::string hand_made;
  } cases[] = {
      {"online form: timestamp, e-mail, score, options with their text, a comment", "form.csv",
       "\xEF\xBB\xBF" +
           CrLf({"Timestamp,Email Address,Score,1. 首都,2. 河流,3. 山,4. 湖,5. 島,意見",
                 "2024/5/1 上午 9:00:01,s1@a.tw,5 / 5,\"B. 台北, 台灣\",A. 淡水河,D. 玉山,C. "
                 "日月潭,A. 綠島,",
                 "2024/5/1 上午 9:01:15,s2@a.tw,3 / 5,D. 台中,A. 淡水河,D. 玉山,C. 日月潭,B. "
                 "蘭嶼,\"太難了\n下次加油\"",
                 "2024/5/1 上午 9:02:40,s3@a.tw,2 / 5,\"B. 台北, 台灣\",C. 濁水溪,D. 玉山,A. "
                 "澄清湖,D. 龜山島,",
                 "2024/5/1 上午 9:03:05,s4@a.tw,1 / 5,A. 高雄,D. 大甲溪,C. 雪山,D. 鯉魚潭,A. "
                 "綠島,\"說 \"\"好\"\"\"",
                 "2024/5/1 上午 9:04:59,s5@a.tw,2 / 5,,A. 淡水河,D. 玉山,D. 鯉魚潭,C. 小琉球,",
                 "2024/5/1 上午 9:05:30,long.s6@a.tw,3 / 5,C. 台南,B. 高屏溪,B. 合歡山,C. "
                 "日月潭,A. 綠島,"}),
       "--key BADCA --criterion C --label 期中考",
       DataFile({"005 0 9 12 Y", "21431", "44444", "期中考", "s1@a.tw     21431 5",
                 "s2@a.tw     41432 3", "s3@a.tw     23414 2", "s4@a.tw     14341 1",
                 "s5@a.tw     01443 2", "long.s6@a.tw32231 3"})},
      {"scanner: one answer string, the key in the first row", "scan.csv",
       CrLf({"StudentID,Name,Answers", "KEY,,BADCA", "S001,Chen,BADCA", "S002,Wu,DADCB",
             "S003,Lin,BCDAD", "S004,Hsu,ADCDA", "S005,Kuo, ADDC", "S006,Tsai,CBBCA"}),
       "--key row:2",
       DataFile({"005 0 9 04 N", "21431", "44444", "scan", "S00121431", "S00241432", "S00323414",
                 "S00414341", "S00501443", "S00632231"})},
      {"TSV pasted from a spreadsheet: seat and name joined, digits and small letters",
       "pasted.tsv",
       "座號\t姓名\t1\t2\t3\t4\t5\t成績\n"
       "1\t王小明\tb\ta\t4\tc\ta\t80\n"
       "2\t李四\t4\t1\td\t3\tb\t75.5\n"
       "3\t張三豐\tB\tC\tD\tA\tD\t60\n"
       "4\t陳一\t1\t4\t3\t4\t1\t55\n"
       "5\t林小華\t\tA\tD\tD\tC\t40\n"
       "6\t黃明\tc\tb\tb\tc\ta\t30\n",
       "--id 1,2 --criterion H --key KEYFILE --options 4 --label TSV",
       DataFile({"005 0 9 08 Y", "21431", "44444", "TSV", "1 王小明21431 80", "2 李四  41432 75.5",
                 "3 張三豐23414 60", "4 陳一  14341 55", "5 林小華01443 40", "6 黃明  32231 30"})},
      {"Big5 CSV of an older spreadsheet, full-width letters, written as UTF-8", "old.csv",
       Big5(CrLf({"學號,姓名,第1題,第2題,第3題,第4題,第5題,總分", "S001,王小明,B,A,D,C,A,90",
                  "S002,李四,D,A,D,C,B,85", "S003,張三豐,Ｂ,Ｃ,Ｄ,Ａ,Ｄ,70",
                  "S004,陳一,A,D,C,D,A,65", "S005,林小華,,A,D,D,C,50", "S006,黃明,C,B,B,C,A,45"})),
       "--id B --criterion H --key BADCA --options 44444 --label 舊檔 --encoding utf-8",
       DataFile({"005 0 9 06 Y", "21431", "44444", "舊檔", "王小明21431 90", "李四  41432 85",
                 "張三豐23414 70", "陳一  14341 65", "林小華01443 50", "黃明  32231 45"})},
      {"two versions, the second with the items in the order 3 1 2 5 4", "versions.csv",
       CrLf({"ID,Version,Q1,Q2,Q3,Q4,Q5", "S001,A,B,A,D,C,A", "S002,B,D,D,A,B,C",
             "S003,A,B,C,D,A,D", "S004,B,C,1,D,A,D", "S005,B,D,,A,C,D", "S006,A,C,B,B,C,A"}),
       "--key BADCA --versions MAPFILE",
       DataFile({"005 0 9 04 N", "21431", "44444", "versions", "S00121431", "S00241432",
                 "S00323414", "S00414341", "S00501443", "S00632231"})},
  };
  const TempDir dir;
  const fs::path map_file = dir.Write("map.txt", "column B\nA 1 2 3 4 5\nB 3 1 2 5 4\n");
  const fs::path key_file = dir.Write("key.txt", "B A D C A\n");
  for (const auto& c : cases) {
    const fs::path table = dir.Write(c.file, c.table);
    const fs::path imported = dir.path() / (c.file + ".txt");
    const fs::path errors = dir.path() / (c.file + ".err");
    std::string arguments = c.arguments;
    if (const size_t at = arguments.find("KEYFILE"); at != std::string::npos) {
      arguments.replace(at, 7, Quoted(key_file));
    }
    if (const size_t at = arguments.find("MAPFILE"); at != std::string::npos) {
      arguments.replace(at, 7, Quoted(map_file));
    }
    ASSERT_EQ(
        RunCli("import " + Quoted(table) + " --out " + Quoted(imported) + " " + arguments, errors),
        0)
        << c.name << ": " << ReadBytes(errors);
    const fs::path hand_made = dir.Write(c.file + "-hand.txt", c.hand_made);
    EXPECT_TRUE(SameReport(ReportBody(imported), ReportBody(hand_made))) << c.name;
  }
  // The UTF-8 data file is the hand-made one converted, not merely read alike.
  EXPECT_EQ(ReadBytes(dir.path() / "old.csv.txt"),
            ToUtf8(ReadBytes(dir.path() / "old.csv-hand.txt")));
}

// The README's worked example, command and data file as it prints them.
TEST(CliImport, TheFormExampleOfTheReadme) {
  const TempDir dir;
  const fs::path out = dir.path() / "form.txt";
  const fs::path choices = dir.path() / "choices.txt";
  const std::string command =
      Quoted(VODEZA_CLI) + " import " + Quoted(fs::path(VODEZA_EXAMPLES) / "form.csv") + " --out " +
      Quoted(out) + " --key ACBDA --options 4 --criterion C --label 地理小考 >" + Quoted(choices);
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadBytes(choices),
            "table: UTF-8, comma-separated, 7 rows, row 1 the header\n"
            "ID: column D (姓名)\n"
            "criterion: column C (Score)\n"
            "responses: columns E-I, 5 items\n"
            "examinees: 6, IDs of 6 bytes\n");
  EXPECT_EQ(ReadBytes(out), DataFile({"005 0 9 06 Y", "13241", "44444", "地理小考", "林小華13241 5",
                                      "陳一  12243 3", "王小明23141 3", "黃明  10311 2",
                                      "李四  13221 4", "張三豐31442 1"}));
}

// The exit statuses, and the texts of standard error: the failures a missing
// or wrong option causes name the option, and a field is quoted with its
// control characters shown as escapes.
TEST(CliImport, ExitStatusesAndNothingWrittenOnError) {
  const TempDir dir;
  const std::string good = "ID,Q1,Q2\nS1,A,B\nS2,B,A\n";
  const fs::path map_twice = dir.Write("twice.txt", "column B\nA 1 2\nA 2 1\n");
  const struct {
    std::string name;
    std::string table;
    std::string arguments;
    int status;
    std::string message;  // part of standard error
  } cases[] = {
      {"an answer that is not an option", good + "S3,A,F\n", "--key AB", 1,
       "row 4, column C: \"F\" is not an answer; nothing written"},
      {"a criterion that is not a number", "ID,Q1,Q2,Mark\nS1,A,B,x\n",
       "--key AB --criterion D --responses B-C", 1,
       "row 2, column D: the criterion \"x\" is not a number"},
      {"quoting that is not RFC 4180", good + "S3,\"A\"B,A\n", "--key AB", 1,
       "table.csv, row 4: a quote that does not open or close a quoted field\n"},
      {"bad rows left out and listed", good + "S3,A,F\nS4\n", "--key AB --skip-bad-rows", 0,
       "left out row 4, column C"},
      {"a NUL in a field", std::string("ID,Q1,Q2\nS1,A,\0B\n", 17),
       "--key AB --id A --responses B-C", 1,
       "vodeza-cli: row 2, column C: \"\\x00B\" is not an answer; nothing written\n"},
      {"a key of the wrong length", good, "--key ABC", 2, "the key has 3 answers for 2"},
      {"no key", good, "", 2,
       "vodeza-cli: no key: give the answers (--key ABDC...), the row holding them (row:N) or a "
       "file; nothing written\n"},
      {"no column of answers", "Name,Comment\nS1,hello there\nS2,what now\n", "--key AB", 2,
       "vodeza-cli: no column of answers was found: name the columns with --responses; nothing "
       "written\n"},
      {"no column of IDs", "1,2,3\nA,B,C\nB,C,D\n", "--key ABC", 2,
       "vodeza-cli: no column of IDs was found: name it with --id; nothing written\n"},
      {"options that are no digits", good, "--key AB --options 4x", 2,
       "vodeza-cli: --options is one digit 1-9 for every item or 2 digits, not \"4x\"; nothing "
       "written\n"},
      {"a version map that cannot be used", good, "--key AB --versions " + Quoted(map_twice), 2,
       "vodeza-cli: version map, line 3: version \"A\" is given twice\n"},
      {"a code that is no digit", good, "--key AB --blank X", 2, "one digit"},
      {"a table that cannot be read", "", "--key AB", 2, "cannot read"},
      {"a version map that cannot be read", good, "--key AB --versions /nonexistent/map.txt", 2,
       "cannot read"},
      {"a data file that cannot be written", good, "--key AB --out /nonexistent/dir/x.txt", 2,
       "cannot write the data file"},
  };
  for (const auto& c : cases) {
    const fs::path table = c.name == "a table that cannot be read"
                               ? dir.path() / "missing.csv"
                               : dir.Write("table.csv", c.table);
    const fs::path out = dir.path() / "out.txt";
    const fs::path errors = dir.path() / "errors.txt";
    fs::remove(out);
    const std::string out_option =
        c.arguments.find("--out") == std::string::npos ? " --out " + Quoted(out) : "";
    const int status = RunCli("import " + Quoted(table) + out_option + " " + c.arguments, errors);
    EXPECT_EQ(status, c.status) << c.name << ": " << ReadBytes(errors);
    EXPECT_NE(ReadBytes(errors).find(c.message), std::string::npos)
        << c.name << ": " << ReadBytes(errors);
    EXPECT_EQ(fs::exists(out), c.status == 0) << c.name;
  }
}

}  // namespace
}  // namespace vodeza
