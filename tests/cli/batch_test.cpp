// vodeza-cli batch over classes written by the tests: each class's files as
// analyze writes them, the school's tables against figures worked out by
// hand, classes left out, names that collide, and outputs that do not depend
// on the number of jobs. The result Batch hands both faces, each error in
// English and in Chinese. The school's roll-up itself on figures given whole.
#include "outputs/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "ctt/school.h"
#include "export/school_tables.h"
#include "tests/support/cli.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::FileNames;
using testing::ReadBytes;

namespace fs = std::filesystem;
using testing::Quoted;
using testing::RunCli;
using testing::TempDir;

// A report file without its date line, which says when it ran.
Lines Undated(const fs::path& path) {
  Lines lines = SplitLines(ReadBytes(path));
  if (lines.size() > 1) lines.erase(lines.begin() + 1);
  return lines;
}

// CSV rows of a school table, its byte-order mark checked and dropped.
std::vector<std::string> Rows(const fs::path& path) {
  const std::string text = ReadBytes(path);
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << path;
  std::vector<std::string> rows;
  for (const std::string& line : SplitLines(text.substr(3))) rows.push_back(line);
  return rows;
}

std::string Batch(const std::vector<fs::path>& files, const fs::path& out,
                  const std::string& options = "") {
  std::string arguments = "batch";
  for (const fs::path& file : files) arguments += " " + Quoted(file);
  return arguments + " --out " + Quoted(out) + (options.empty() ? "" : " " + options);
}

// Three classes of one four-item test (key 1234), small enough to work out:
//   a: 1234 1230 1200 1000  scores 4 3 2 1  p 1   3/4 1/2 1/4
//   b: 0234 0034 0004       scores 3 2 1    p 0   1/3 2/3 1
//   c: 1234 1000 1200       scores 4 1 2    p 1   2/3 1/3 1/3
// The school: 10 examinees, items right 7 6 5 5.
std::vector<fs::path> ThreeClasses(const TempDir& dir) {
  const std::string head = "004 0 9 02 N\r\n1234\r\n4444\r\nsmall test\r\n";
  return {
      dir.Write("a.txt", head + "a11234\r\na21230\r\na31200\r\na41000\r\n"),
      dir.Write("b.txt", head + "b10234\r\nb20034\r\nb30004\r\n"),
      dir.Write("c.txt", head + "c11234\r\nc21000\r\nc31200\r\n"),
  };
}

// The SD the report prints: the square root of the single-precision sample
// variance.
std::string Sd(float variance) { return ShortestText(std::sqrt(static_cast<double>(variance))); }

TEST(Batch, SchoolTablesHoldTheFiguresWorkedOutByHandAndEachClassReport) {
  const TempDir dir;
  const std::vector<fs::path> files = ThreeClasses(dir);
  const fs::path out = dir.path() / "out";
  ASSERT_EQ(RunCli(Batch(files, out, "--json")), 0);

  const std::vector<std::string> items = Rows(out / "items.csv");
  const std::vector<std::string> expected_items = {
      "item,key,all,a,b,c",
      "1,1,0.7,1.0,0.0,1.0",
      "2,2,0.6,0.75,0.3333333333333333,0.6666666666666666",
      "3,3,0.5,0.5,0.6666666666666666,0.3333333333333333",
      "4,4,0.5,0.25,1.0,0.3333333333333333",
  };
  EXPECT_EQ(items, expected_items);

  // Examinees, means and SDs by hand; KR-20, the disparity coefficient and
  // the caution classes as each class's own document (and so its report)
  // gives them.
  const std::vector<std::string> classes = Rows(out / "classes.csv");
  ASSERT_EQ(classes.size(), 4u);
  EXPECT_EQ(classes[0], "class,examinees,mean,sd,kr20,disparity,A,A',B,B',C,C'");
  const struct {
    std::string name, examinees, mean, sd;
  } hand[] = {
      {"a", "4", "2.5", Sd(5.0f / 3)},
      {"b", "3", "2.0", Sd(1)},
      {"c", "3", ShortestText(7.0f / 3), Sd(7.0f / 3)},
  };
  for (size_t i = 0; i < std::size(hand); ++i) {
    const auto document = nlohmann::json::parse(ReadBytes(out / (hand[i].name + ".json")));
    std::map<std::string, int> caution;
    for (const auto& student : document["students"]) {
      ++caution[student["caution_class"].get<std::string>()];
    }
    const std::string expected =
        hand[i].name + "," + hand[i].examinees + "," + hand[i].mean + "," + hand[i].sd + "," +
        document["summary"]["kr20"].dump() + "," + document["disparity"]["coefficient"].dump() +
        "," + std::to_string(caution["A"]) + "," + std::to_string(caution["A'"]) + "," +
        std::to_string(caution["B"]) + "," + std::to_string(caution["B'"]) + "," +
        std::to_string(caution["C"]) + "," + std::to_string(caution["C'"]);
    EXPECT_EQ(classes[i + 1], expected);
    EXPECT_EQ(document["summary"]["mean"].dump(), hand[i].mean);
    EXPECT_EQ(document["summary"]["sd_sample"].dump(), hand[i].sd);
  }

  const std::string page = ReadBytes(out / "school.html");
  for (const char* part : {"<svg", "<details>", "<table>", "差異最大"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Nothing to run or load: the SVG namespace is the only address, and it is a name.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  const std::string kSvgNamespace = "xmlns=\"http://www.w3.org/2000/svg\"";
  const std::string::size_type svg = page.find(kSvgNamespace);
  ASSERT_NE(svg, std::string::npos);
  EXPECT_EQ(page.find("://", svg + kSvgNamespace.size()), std::string::npos);
  EXPECT_EQ(page.find("://"), svg + kSvgNamespace.find("://"));
}

// With a blueprint (items 1 and 2 unit A, 3 unit B, 4 left out), the school's
// objectives.csv, class by objective, from the right answers per item above:
//   A   a (4 + 3) / 8   b (0 + 1) / 6   c (3 + 2) / 6   school 13 / 20
//   B   a 2 / 4         b 2 / 3         c 1 / 3         school 5 / 10
//   未分類 a 1 / 4       b 3 / 3         c 1 / 3         school 5 / 10
// A class whose items the blueprint does not fit is left out, with no files.
TEST(Batch, TheSchoolsObjectivesByClass) {
  const TempDir dir;
  std::vector<fs::path> files = ThreeClasses(dir);
  files.push_back(dir.Write("d.txt", "002 0 9 02 N\r\n12\r\n44\r\nx\r\nd112\r\n"));
  const fs::path blueprint = dir.Write("blueprint.csv", "題號,單元\n1,A\n2,A\n3,B\n");
  const fs::path out = dir.path() / "out";
  const fs::path errors = dir.path() / "errors";
  ASSERT_EQ(RunCli(Batch(files, out, "--json --blueprint " + Quoted(blueprint)), errors), 1);
  EXPECT_NE(ReadBytes(errors).find("d (" + files[3].string() +
                                   "):\nvodeza-cli: the blueprint does not fit the data file: "
                                   "row 4: item 3 is not an item of the test"),
            std::string::npos)
      << ReadBytes(errors);
  EXPECT_FALSE(fs::exists(out / "d.out"));

  const std::vector<std::string> rows = Rows(out / "objectives.csv");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "dimension,objective,items,all,a,b,c");
  const struct {
    std::string head;
    double all, a, b, c;
  } hand[] = {
      {"單元,A,1 2,", 65, 87.5, 100.0 / 6, 500.0 / 6},
      {"單元,B,3,", 50, 50, 200.0 / 3, 100.0 / 3},
      {"單元,未分類,4,", 50, 25, 100, 100.0 / 3},
  };
  for (size_t o = 0; o < std::size(hand); ++o) {
    const std::string& row = rows[o + 1];
    ASSERT_TRUE(row.starts_with(hand[o].head)) << row;
    std::vector<double> figures;
    for (size_t at = hand[o].head.size() - 1; at != std::string::npos; at = row.find(',', at + 1)) {
      figures.push_back(std::strtod(row.c_str() + at + 1, nullptr));
    }
    ASSERT_EQ(figures.size(), 4u) << row;
    const double want[] = {hand[o].all, hand[o].a, hand[o].b, hand[o].c};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(figures[i], want[i], 1e-12) << row;
  }
  // Each class's own figures are those of its document.
  const auto document = nlohmann::json::parse(ReadBytes(out / "a.json"));
  EXPECT_EQ(document["blueprint"]["objectives"][0]["percent_right"], 87.5);
  EXPECT_NE(ReadBytes(out / "school.html").find("各班各學習目標答對率"), std::string::npos);
}

TEST(Batch, EachClassWritesWhatAnalyzeWritesForIt) {
  const TempDir dir;
  const fs::path examples = fs::path(VODEZA_EXAMPLES) / "classes";
  std::vector<fs::path> files;
  for (const char* name : {"701.txt", "702.txt", "703.txt"}) files.push_back(examples / name);
  files.push_back(fs::path(VODEZA_EXAMPLES) / "class40.txt");
  const fs::path out = dir.path() / "out";
  // class40 took another test: it keeps its own files but stays out of the school.
  ASSERT_EQ(RunCli(Batch(files, out, "--json --students --rank")), 1);
  // The students' sheets show when they were made.
  const std::regex date(R"(\d{4}/\d{1,2}/\d{1,2}( \d{1,2}:\d{2}:\d{2})?)");
  auto undated = [&](const fs::path& path) {
    return std::regex_replace(ReadBytes(path), date, "DATE");
  };
  for (const fs::path& file : files) {
    const std::string name = file.stem().string();
    const fs::path single = dir.path() / name;
    ASSERT_EQ(RunCli("analyze " + Quoted(file) + " --report " + Quoted(single.string() + ".out") +
                     " --gds " + Quoted(single.string() + ".gds") + " --json " +
                     Quoted(single.string() + ".json") + " --students " +
                     Quoted(single.string() + "-students.html") + " --rank"),
              0)
        << name;
    EXPECT_EQ(Undated(out / (name + ".out")), Undated(single.string() + ".out")) << name;
    EXPECT_EQ(ReadBytes(out / (name + ".gds")), ReadBytes(single.string() + ".gds")) << name;
    EXPECT_EQ(ReadBytes(out / (name + ".json")), ReadBytes(single.string() + ".json")) << name;
    EXPECT_EQ(undated(out / (name + "-students.html")), undated(single.string() + "-students.html"))
        << name;
  }
}

TEST(Batch, ClassesOfAnotherTestOrEndingInErrorsAreNamedAndLeftOut) {
  const TempDir dir;
  std::vector<fs::path> files = ThreeClasses(dir);
  const std::string head = "004 0 9 02 N\r\n";
  const fs::path other_key =
      dir.Write("key.txt", head + "1243\r\n4444\r\nt\r\nk11234\r\nk21200\r\n");
  const fs::path other_count =
      dir.Write("count.txt", "003 0 9 02 N\r\n123\r\n444\r\nt\r\nn1123\r\nn2120\r\n");
  const fs::path error = dir.Write("error.txt", head + "1234\r\n4444\r\nt\r\ne11234\r\ne21A34\r\n");
  const fs::path missing = dir.path() / "missing.txt";
  for (const fs::path& file : {other_key, other_count, error, missing}) {
    files.insert(files.begin() + 1, file);
  }
  const fs::path out = dir.path() / "out";
  const fs::path errors = dir.path() / "errors.txt";
  ASSERT_EQ(RunCli(Batch(files, out), errors), 1);
  const std::string said = ReadBytes(errors);
  for (const char* left_out : {"key.txt", "count.txt", "error.txt", "missing.txt"}) {
    EXPECT_NE(said.find(std::string(left_out) + ") is left out"), std::string::npos)
        << left_out << "\n"
        << said;
  }
  EXPECT_EQ(said.find("a.txt) is left out"), std::string::npos) << said;
  EXPECT_EQ(Rows(out / "items.csv")[0], "item,key,all,a,b,c");
  EXPECT_EQ(Rows(out / "classes.csv").size(), 4u);
  // The class that ended in its error message keeps its partial report, as
  // analyze writes it.
  ASSERT_EQ(RunCli("analyze " + Quoted(error) + " --report " + Quoted(dir.path() / "e.out")), 1);
  EXPECT_EQ(Undated(out / "error.out"), Undated(dir.path() / "e.out"));
}

TEST(Batch, ClassesOfOneNameAreRefusedBeforeAnythingIsWritten) {
  const TempDir dir;
  fs::create_directories(dir.path() / "x");
  fs::create_directories(dir.path() / "y");
  const std::string data = "004 0 9 02 N\r\n1234\r\n4444\r\nt\r\na11234\r\n";
  const fs::path x = dir.Write("x/7A.txt", data);
  const fs::path y = dir.Write("y/7a.dat", data);
  const fs::path out = dir.path() / "out";
  const fs::path errors = dir.path() / "errors.txt";
  EXPECT_EQ(RunCli(Batch({x, y}, out), errors), 2);
  const std::string said = ReadBytes(errors);
  EXPECT_NE(said.find("x/7A.txt"), std::string::npos) << said;
  EXPECT_NE(said.find("y/7a.dat"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(out));
  // The sheets of 7a would be the HTML report of 7a-students.
  const fs::path z = dir.Write("y/7A-Students.txt", data);
  EXPECT_EQ(RunCli(Batch({x, z}, out, "--html --students"), errors), 2);
  EXPECT_NE(ReadBytes(errors).find("the students' sheets of the class 7A"), std::string::npos)
      << ReadBytes(errors);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(RunCli(Batch({x, z}, out, "--students"), errors), 0);
  EXPECT_TRUE(fs::exists(out / "7A-students.html"));
  EXPECT_TRUE(fs::exists(out / "7A-Students-students.html"));
}

TEST(Batch, OutputsDoNotDependOnTheNumberOfJobs) {
  const TempDir dir;
  std::vector<fs::path> files;
  for (int i = 0; i < 12; ++i) {
    // One test; classes of different sizes and answers, one of them failing.
    std::string data = "010 0 9 03 N\r\n1234123412\r\n4444444444\r\nt\r\n";
    for (int s = 0; s < 5 + i * 3; ++s) {
      std::string answers = "1234123412";
      for (int j = 0; j < 10; ++j) {
        if ((s * 7 + j * 3 + i) % 5 < (s + i) % 4) answers[j] = '0';
      }
      data += std::to_string(100 + s) + answers + "\r\n";
    }
    if (i == 5) data += "999123412341x\r\n";
    files.push_back(dir.Write("class" + std::to_string(i) + ".txt", data));
  }
  const fs::path one = dir.path() / "one";
  const fs::path four = dir.path() / "four";
  EXPECT_EQ(RunCli(Batch(files, one, "--jobs 1 --json"), dir.path() / "one.err"), 1);
  EXPECT_EQ(RunCli(Batch(files, four, "--jobs 4 --json"), dir.path() / "four.err"), 1);
  EXPECT_EQ(ReadBytes(dir.path() / "one.err"), ReadBytes(dir.path() / "four.err"));
  EXPECT_EQ(ReadBytes(dir.path() / "one.err").find(" of 12"), std::string::npos);  // no terminal
  ASSERT_EQ(FileNames(one), FileNames(four));
  EXPECT_EQ(FileNames(one).size(), 12u * 3 + 3 - 1);  // no graph data file for the failed class
  for (const std::string& name : FileNames(one)) {
    if (fs::path(name).extension() == ".out") {
      EXPECT_EQ(Undated(one / name), Undated(four / name)) << name;
    } else {
      EXPECT_EQ(ReadBytes(one / name), ReadBytes(four / name)) << name;
    }
  }
}

TEST(Batch, ATerminalSeesTheClassesCounted) {
  const TempDir dir;
  const std::vector<fs::path> files = ThreeClasses(dir);
  // script(1) gives the command a terminal and copies what it shows.
  const fs::path shown = dir.path() / "shown.txt";
  const std::string command = Quoted(VODEZA_CLI) + " " + Batch(files, dir.path() / "out");
  std::string quoted;
  for (const char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  ASSERT_EQ(std::system(("script -qec '" + quoted + "' /dev/null >" + Quoted(shown)).c_str()), 0);
  const std::string text = ReadBytes(shown);
  for (const char* line : {"class 1 of 3", "class 2 of 3", "class 3 of 3"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// What Batch hands the faces: each class's outcome, its place in the school
// and the error that keeps it out, with the texts both faces show; a refused
// batch names its fault and runs nothing.
TEST(BatchResult, EachClassCarriesItsOutcomeAndItsErrorInBothLanguages) {
  const TempDir dir;
  std::vector<fs::path> files = ThreeClasses(dir);
  const std::string head = "004 0 9 02 N\r\n";
  files.push_back(dir.Write("key.txt", head + "1243\r\n4444\r\nt\r\nk11234\r\nk21200\r\n"));
  files.push_back(dir.Write("error.txt", head + "1234\r\n4444\r\nt\r\ne11234\r\ne21A34\r\n"));
  files.push_back(dir.path() / "missing.txt");
  BatchOptions options;
  options.DataFiles = files;
  options.OutputFolder = dir.path() / "out";
  options.Jobs = 2;
  const BatchResult result = vodeza::Batch(options);
  EXPECT_EQ(result.ExitStatus, kExitRunError);
  EXPECT_FALSE(result.Failure);

  const struct {
    std::string name;
    RunOutcome outcome;
    bool in_school;
    std::optional<ErrorKind> kind;
    std::string english;  // its start
    std::string chinese;
  } expected[] = {
      {"a", RunOutcome::kCompleted, true, {}, "", ""},
      {"b", RunOutcome::kCompleted, true, {}, "", ""},
      {"c", RunOutcome::kCompleted, true, {}, "", ""},
      {"key", RunOutcome::kCompleted, false, ErrorKind::kInput,
       "its item count or key differs from that of a (" + files[0].string() + ")",
       "題數或答案與 a 班不同"},
      {"error", RunOutcome::kFailed, false, ErrorKind::kInput, "", "第 6 行第 2 題的作答不是數字"},
      {"missing", RunOutcome::kUnreadable, false, ErrorKind::kFile, files[5].string(),
       "分析資料檔無法讀取"},
  };
  ASSERT_EQ(result.Classes.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ClassRun& c = result.Classes[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(c.Name, expected[i].name);
    EXPECT_EQ(c.DataFile, files[i]);
    EXPECT_EQ(c.Outcome, expected[i].outcome);
    EXPECT_EQ(c.InSchool, expected[i].in_school);
    ASSERT_EQ(c.Error.has_value(), expected[i].kind.has_value());
    if (!c.Error) continue;
    EXPECT_EQ(c.Error->Kind(), *expected[i].kind);
    EXPECT_TRUE(c.Error->EnglishMessage().starts_with(expected[i].english))
        << c.Error->EnglishMessage();
    EXPECT_EQ(c.Error->ChineseMessage(), expected[i].chinese);
  }

  options.DataFiles = {files[0], files[0]};
  options.OutputFolder = dir.path() / "refused";
  const BatchResult refused = vodeza::Batch(options);
  EXPECT_EQ(refused.ExitStatus, kExitUsage);
  EXPECT_TRUE(refused.Classes.empty());
  ASSERT_TRUE(refused.Failure);
  EXPECT_EQ(refused.Failure->EnglishMessage(),
            "the classes a (" + files[0].string() + ") and a (" + files[0].string() +
                ") have one name: their files would overwrite each other");
  EXPECT_EQ(refused.Failure->ChineseMessage(), "a 班（" + files[0].string() + "）與 a 班（" +
                                                   files[0].string() +
                                                   "）同名，兩班的結果檔會互相覆蓋");
  EXPECT_FALSE(fs::exists(options.OutputFolder));
}

// The page's batch: its reports show the date and time it gives and name each
// data file as the teacher gave it, without the folders of the worker's memory.
TEST(BatchResult, ReportsShowTheDateGivenAndTheFileNamesWithoutFolders) {
  const TempDir dir;
  BatchOptions options;
  options.DataFiles = ThreeClasses(dir);
  options.OutputFolder = dir.path() / "out";
  options.Jobs = 1;
  options.DateTimeText = "2024/5/1 9:30:00";
  options.NamesWithoutFolders = true;
  ASSERT_EQ(vodeza::Batch(options).ExitStatus, kExitOk);
  const Lines report = SplitLines(ReadBytes(options.OutputFolder / "b.out"));
  ASSERT_GT(report.size(), 2u);
  EXPECT_EQ(ToUtf8(report[0]), "檔名:b.txt");
  EXPECT_EQ(ToUtf8(report[1]), "日期:2024/5/1 9:30:00");
}

// The roll-up on figures given whole: the school's proportion is over all its
// examinees, not the mean of the classes', and each class lists its largest
// differences either way, the lower item first among equal ones.
TEST(School, ProportionsOverAllExamineesAndTheLargestDifferencesOfEachClass) {
  ClassFigures big, small;
  big.Name = "big";
  big.Examinees = 30;
  big.Key = "1234";
  big.NumRight = {30, 15, 15, 0};
  big.P = {1, 0.5L, 0.5L, 0};
  small.Name = "small";
  small.Examinees = 10;
  small.Key = "1234";
  small.NumRight = {0, 5, 5, 10};
  small.P = {0, 0.5L, 0.5L, 1};
  ASSERT_TRUE(SameTest(big, small));
  small.Key = "1243";
  EXPECT_FALSE(SameTest(big, small));
  small.Key = "1234";

  const School school = SchoolOf({big, small});
  ASSERT_EQ(school.Items.size(), 4u);
  EXPECT_EQ(school.Items[0].All, 30.0L / 40);
  EXPECT_EQ(school.Items[1].All, 20.0L / 40);
  EXPECT_EQ(school.Items[3].All, 10.0L / 40);
  EXPECT_EQ(school.Items[3].Key, "4");
  // big: +0.25 on items 1 and 4 (-0.25), 0 on 2 and 3; small: -0.75 and +0.75.
  ASSERT_EQ(school.Differences.size(), 2 * kDifferencesPerClass);
  const std::vector<std::pair<size_t, size_t>> expected = {{0, 0}, {0, 3}, {0, 1},
                                                           {1, 0}, {1, 3}, {1, 1}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(school.Differences[i].Class, expected[i].first) << i;
    EXPECT_EQ(school.Differences[i].Item, expected[i].second) << i;
  }
  EXPECT_EQ(school.Differences[3].Difference, -0.75L);
  EXPECT_TRUE(SchoolOf({}).Items.empty());
}

// An item whose key a class's answers make likely wrong is marked in the
// school's page, in its heat map's head and its table, and named once with
// the classes.
TEST(School, AnItemWhoseKeyAClassMakesLikelyWrongIsMarked) {
  ClassFigures a, b, c;
  for (ClassFigures* figures : {&a, &b, &c}) {
    figures->Examinees = 10;
    figures->Key = "123";
    figures->NumRight = {5, 0, 5};
    figures->P = {0.5L, 0, 0.5L};
  }
  a.Name = "甲";
  b.Name = "乙";
  c.Name = "丙";
  a.LikelyMiskeyed = {2};
  c.LikelyMiskeyed = {2};
  const School school = SchoolOf({a, b, c});
  EXPECT_TRUE(school.Items[0].LikelyMiskeyedIn.empty());
  EXPECT_EQ(school.Items[1].LikelyMiskeyedIn, (std::vector<size_t>{0, 2}));
  const std::string page = SchoolHtml(school);
  for (const char* part : {">2※</text>", "<tr><td>2※</td>", "<li>第 2 題 (正答 2)：甲、丙</li>",
                           "請檢查正確答案是否有誤"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(page.find("1※"), std::string::npos);
  // No class making a key likely wrong: no note.
  EXPECT_EQ(SchoolHtml(SchoolOf({b})).find("※"), std::string::npos);
}

}  // namespace
}  // namespace vodeza
