// vodeza-cli batch over classes written by the tests: each class's files as
// analyze writes them, the school's tables against figures worked out by
// hand, classes left out, names that collide, a blueprint that does not fit,
// a school of no class and school files that cannot be written, and outputs
// that do not depend on the number of jobs. The result Batch hands both faces, each error in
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
#include "outputs/analyze_file.h"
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
  for (const char* part : {"<svg", "<details>", "<table", "與其他班相差超過兩個標準誤的試題"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Nothing to run or load: the SVG namespace is the only address, and it is a name.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  const std::string kSvgNamespace = "xmlns=\"http://www.w3.org/2000/svg\"";
  ASSERT_NE(page.find(kSvgNamespace), std::string::npos);
  std::string without = page;
  for (size_t at = without.find(kSvgNamespace); at != std::string::npos;
       at = without.find(kSvgNamespace, at)) {
    without.erase(at, kSvgNamespace.size());
  }
  EXPECT_EQ(without.find("://"), std::string::npos);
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
  // The page's heat map of objectives: the names upright as the table's
  // heads, each cell its percent; both maps' scales in percent, whole.
  const std::string page = ReadBytes(out / "school.html");
  EXPECT_NE(page.find("各班各學習目標答對率"), std::string::npos);
  const size_t heat = page.find("<table class=\"heat\">");
  ASSERT_NE(heat, std::string::npos);
  const std::string map = page.substr(heat, page.find("</table>", heat) - heat);
  EXPECT_NE(map.find("<th colspan=\"3\">單元</th>"), std::string::npos) << map;
  for (const char* head : {"<th>A</th>", "<th>B</th>", "<th>未分類</th>"}) {
    EXPECT_NE(map.find(head), std::string::npos) << head;
  }
  EXPECT_EQ(map.find("rotate"), std::string::npos);
  const std::regex cell(
      R"(<tr><th>a</th><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td>)");
  std::smatch a;
  ASSERT_TRUE(std::regex_search(map, a, cell)) << map;
  EXPECT_EQ(a[1].str() + " " + a[2].str() + " " + a[3].str(), "87.50% 50.00% 25.00%");
  const std::regex legend(R"re(<svg class="legend"[^>]* width="(\d+)"[\s\S]*?</svg>)re");
  int legends = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), legend);
       it != std::sregex_iterator(); ++it, ++legends) {
    const std::string picture = (*it)[0].str();
    const int width = std::stoi((*it)[1].str());
    for (const char* end : {"0%", "50%", "100%"}) {
      const std::regex label("<text x=\"(\\d+)\"[^>]*>" + std::string(end) + "</text>");
      std::smatch at;
      ASSERT_TRUE(std::regex_search(picture, at, label)) << end << " in " << picture;
      // "100%" is about 24 pixels wide at 11 pixels, centred on its tick.
      EXPECT_LE(std::stoi(at[1].str()) + 12, width) << end;
    }
  }
  EXPECT_EQ(legends, 2);
}

// The rows of the page's table of differences as "class item class-percent
// others-percent difference margin".
std::vector<std::string> DifferenceRows(const std::string& page) {
  const size_t table = page.find("<table class=\"differences\">");
  if (table == std::string::npos) return {};
  const std::string part = page.substr(table, page.find("</table>", table) - table);
  static const std::regex row(
      "<tr><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td>"
      "<td>([^<]*)</td></tr>");
  std::vector<std::string> rows;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), row); it != std::sregex_iterator();
       ++it) {
    std::string text;
    for (size_t i = 1; i <= 6; ++i) text += (i > 1 ? " " : "") + (*it)[i].str();
    rows.push_back(text);
  }
  return rows;
}

// A class is set against the school's other classes together, and only a
// difference of more than twice its standard error is listed; the page says
// so, and says when every difference is within chance.
TEST(Batch, TheSchoolPageListsOnlyDifferencesBeyondChance) {
  const TempDir dir;
  const std::vector<fs::path> three = ThreeClasses(dir);
  const fs::path out = dir.path() / "out";
  ASSERT_EQ(RunCli(Batch(three, out)), 0);
  const std::string page = ReadBytes(out / "school.html");
  EXPECT_NE(page.find("相差不到約兩個標準誤時，差異在機率範圍內"), std::string::npos);
  // By hand, from the right answers per item 4 3 2 1 of 4 (a), 0 1 2 3 of 3
  // (b) and 3 2 1 1 of 3 (c), 7 6 5 5 of 10 in all: b on item 1, 0/3
  // against 7/7, 2 sqrt(0.7 x 0.3 x (1/3 + 1/7)) = 0.6325, and item 4, 3/3
  // against 2/7, 2 sqrt(0.5 x 0.5 x (1/3 + 1/7)) = 0.6901. a on item 1 (4/4
  // against 3/6, 0.5 within 2 sqrt(0.7 x 0.3 x (1/4 + 1/6)) = 0.5916), c on
  // item 1 (3/3 against 4/7) and the rest are within chance.
  const std::vector<std::string> expected = {
      "b 1 0.00% 100.00% -100.00 63.25",
      "b 4 100.00% 28.57% +71.43 69.01",
  };
  EXPECT_EQ(DifferenceRows(page), expected);
  EXPECT_EQ(page.find("差異最大"), std::string::npos);

  // Two classes of the same answers: nothing to list.
  const fs::path same = dir.Write("a2.txt", ReadBytes(three[0]));
  ASSERT_EQ(RunCli(Batch({three[0], same}, dir.path() / "same")), 0);
  const std::string quiet = ReadBytes(dir.path() / "same" / "school.html");
  EXPECT_TRUE(DifferenceRows(quiet).empty());
  EXPECT_NE(quiet.find("各班的差異都在機率範圍內"), std::string::npos);
  ASSERT_EQ(RunCli(Batch({three[0]}, dir.path() / "one")), 0);
  EXPECT_NE(ReadBytes(dir.path() / "one" / "school.html").find("只有一班，沒有其他班可以比較"),
            std::string::npos);
}

// A class of full scores and a class of one student: the page shows the
// figures that cannot be computed as "—", each reason said once.
TEST(Batch, TheSchoolPageSaysWhyAFigureCannotBeComputed) {
  const TempDir dir;
  std::vector<fs::path> files = ThreeClasses(dir);
  const std::string head = "004 0 9 02 N\r\n1234\r\n4444\r\nsmall test\r\n";
  files.push_back(dir.Write("full.txt", head + "f11234\r\nf21234\r\nf31234\r\n"));
  files.push_back(dir.Write("one.txt", head + "o11230\r\n"));
  const fs::path out = dir.path() / "out";
  ASSERT_EQ(RunCli(Batch(files, out)), 0);
  const std::string page = ReadBytes(out / "school.html");
  EXPECT_FALSE(std::regex_search(page, std::regex("\\bnan\\b|\\binf\\b", std::regex::icase)));
  // Name, examinees, mean, SD, KR-20, disparity.
  EXPECT_NE(page.find("<tr><td>full</td><td>3</td><td>4.00</td><td>0.00</td><td>—</td><td>—</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>one</td><td>1</td><td>3.00</td><td>—</td><td>—</td><td>0.00</td>"),
            std::string::npos);
  for (const char* reason : {"只有一人時無法計算 (one)", "全班得分不全相同才能計算 (full、one)",
                             "差異係數無法計算 (full)"}) {
    const size_t at = page.find(reason);
    EXPECT_NE(at, std::string::npos) << reason;
    EXPECT_EQ(page.find(reason, at + 1), std::string::npos) << reason;
  }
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

// A blueprint is checked once, against the item count most classes' data
// files give (4 here, a class of 5 items beside them): one that does not fit
// it is a usage error, and nothing is written.
TEST(Batch, ABlueprintThatDoesNotFitTheTestIsRefusedBeforeAnythingIsWritten) {
  const TempDir dir;
  std::vector<fs::path> files = ThreeClasses(dir);
  files.push_back(dir.Write("e.txt", "005 0 9 02 N\r\n12341\r\n44444\r\nx\r\ne112341\r\n"));
  const fs::path blueprint = dir.Write("blueprint.csv", "題號,單元\n1,A\n5,B\n");
  const fs::path out = dir.path() / "out";
  const fs::path errors = dir.path() / "errors";
  EXPECT_EQ(RunCli(Batch(files, out, "--json --blueprint " + Quoted(blueprint)), errors), 2);
  EXPECT_EQ(ReadBytes(errors),
            "vodeza-cli: the blueprint does not fit the test of the classes: row 3: item 5 is not "
            "an item of the test, whose items are 1 to 4\n");
  EXPECT_FALSE(fs::exists(out));

  BatchOptions options;
  options.DataFiles = files;
  options.OutputFolder = out;
  options.TestBlueprint = ReadBlueprintFile(blueprint);
  const BatchResult result = vodeza::Batch(options);
  EXPECT_EQ(result.ExitStatus, kExitUsage);
  EXPECT_TRUE(result.Classes.empty());
  ASSERT_TRUE(result.Failure);
  EXPECT_EQ(result.Failure->Kind(), ErrorKind::kBlueprint);
  EXPECT_EQ(result.Failure->ChineseMessage(),
            "細目表與各班的測驗不合\n細目表第 3 列：第 5 題不在測驗之內 (測驗是第 1 至 4 題)");
  EXPECT_FALSE(fs::exists(out));
}

// When no class is in the school (each failed, or could not be read), the
// school's files are not written, not even as a page of no class: those of
// an earlier batch stay as they were. Each class keeps its own files as
// analyze writes them, none for the file that cannot be read.
TEST(Batch, ASchoolOfNoClassWritesNoneOfItsFiles) {
  const TempDir dir;
  const fs::path error =
      dir.Write("error.txt", "004 0 9 02 N\r\n1234\r\n4444\r\nt\r\ne11234\r\ne21A34\r\n");
  const fs::path missing = dir.path() / "missing.txt";
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  testing::WriteBytes(out / "school.html", "an earlier school");
  const fs::path errors = dir.path() / "errors";
  EXPECT_EQ(RunCli(Batch({error, missing}, out, "--xlsx"), errors), 1);
  const std::string said = ReadBytes(errors);
  EXPECT_TRUE(said.ends_with(
      "vodeza-cli: no class is in the school, so the school's files are not written\n"))
      << said;
  EXPECT_EQ(FileNames(out), (std::vector<std::string>{"error.out", "error.xlsx", "school.html"}));
  EXPECT_EQ(ReadBytes(out / "school.html"), "an earlier school");

  BatchOptions options;
  options.DataFiles = {error, missing};
  options.OutputFolder = out;
  const BatchResult result = vodeza::Batch(options);
  EXPECT_EQ(result.ExitStatus, kExitRunError);
  EXPECT_EQ(result.Classes.size(), 2u);
  ASSERT_TRUE(result.Failure);
  EXPECT_EQ(result.Failure->ChineseMessage(), "沒有一班列入全校統計，所以沒有寫出全校的統計檔");
}

// The school's files are checked before any class runs, as a class's are
// before its run: one that cannot be written refuses the batch.
TEST(Batch, ASchoolFileThatCannotBeWrittenIsFoundBeforeAnyClassRuns) {
  const TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out / "items.csv");
  const fs::path errors = dir.path() / "errors";
  EXPECT_EQ(RunCli(Batch(ThreeClasses(dir), out, "--json"), errors), 2);
  EXPECT_EQ(ReadBytes(errors), "vodeza-cli: cannot write the school's files: " +
                                   (out / "items.csv").string() + ": Is a directory\n");
  EXPECT_EQ(FileNames(out), std::vector<std::string>{"items.csv"});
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
// examinees, not the mean of the classes'.
TEST(School, ProportionsOverAllExamineesAndTheStandardErrorOfEachClass) {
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
  // sqrt(0.5 x 0.5 / 30) and sqrt(0.5 x 0.5 / 10); none for all or none right.
  ASSERT_EQ(school.StandardErrors.size(), 2u);
  EXPECT_EQ(school.StandardErrors[0][0], 0);
  EXPECT_NEAR(static_cast<double>(school.StandardErrors[0][1]), 0.0912870929175277, 1e-15);
  EXPECT_NEAR(static_cast<double>(school.StandardErrors[1][2]), 0.1581138830084190, 1e-15);
  EXPECT_TRUE(SchoolOf({}).Items.empty());
}

// A class's item is listed when its proportion correct differs from the other
// classes' together by more than twice the standard error of the
// difference, 2 sqrt(p1 (1 - p1) / n1 + p2 (1 - p2) / n2); a difference of
// exactly that much is chance.
TEST(School, DifferencesListedOnlyBeyondTwiceTheirStandardError) {
  auto one_item = [](const std::string& name, int32_t right, int32_t examinees) {
    ClassFigures c;
    c.Name = name;
    c.Examinees = examinees;
    c.Key = "1";
    c.NumRight = {right};
    c.P = {static_cast<Extended>(right) / examinees};
    return c;
  };
  const struct {
    int32_t a, b, c, d;
    bool listed;
  } cases[] = {
      // The margin is 2 sqrt(p (1 - p) (1/b + 1/d)) of the pooled p = (a + c) / (b + d).
      {30, 40, 20, 40, true},   // 0.25 against 2 sqrt(0.625 x 0.375 x 2/40) = 0.2165
      {28, 40, 20, 40, false},  // 0.2 against 2 sqrt(0.6 x 0.4 x 2/40) = 0.2191
      {2, 2, 0, 2, false},      // 1 against 2 sqrt(0.5 x 0.5 x 1) = 1 exactly
      {3, 6, 0, 6, false},      // 0.5 against 2 sqrt(0.25 x 0.75 x 2/6) = 0.5 exactly
      {4, 6, 0, 6, true},       // 2/3 against 2 sqrt(1/3 x 2/3 x 2/6) = 0.5443
      {4, 12, 0, 12, true},     // 1/3 against 2 sqrt(1/6 x 5/6 x 2/12) = 0.3043
      {3, 12, 0, 12, false},    // 0.25 against 2 sqrt(1/8 x 7/8 x 2/12) = 0.2700
      {0, 30, 6, 60, false},    // 0.1 against 2 sqrt(1/15 x 14/15 x 3/60) = 0.1116: a class at 0%
      {7, 7, 7, 7, false},      // no difference, and no standard error
  };
  for (const auto& c : cases) {
    const School school = SchoolOf({one_item("x", c.a, c.b), one_item("y", c.c, c.d)});
    // Either both classes are listed (each against the other) or neither.
    EXPECT_EQ(school.Differences.size(), c.listed ? 2u : 0u)
        << c.a << "/" << c.b << " " << c.c << "/" << c.d;
  }

  // Two classes of 40, four items: x 30 28 20 10 right, y 20 20 20 30. x's
  // items 1 (+0.25) and 4 (-0.5) go beyond chance, the larger first; y's the
  // same the other way.
  ClassFigures x = one_item("x", 0, 40), y = one_item("y", 0, 40);
  x.Key = y.Key = "1234";
  x.NumRight = {30, 28, 20, 10};
  y.NumRight = {20, 20, 20, 30};
  for (ClassFigures* c : {&x, &y}) {
    c->P.clear();
    for (const int32_t right : c->NumRight) c->P.push_back(static_cast<Extended>(right) / 40);
  }
  const School school = SchoolOf({x, y});
  const struct {
    size_t c, item;
    double others, difference, margin;
  } expected[] = {
      {0, 3, 0.75, -0.5, 0.22360679774997896},  // 2 sqrt(0.5 x 0.5 x 2/40)
      {0, 0, 0.5, 0.25, 0.21650635094610965},   // 2 sqrt(0.625 x 0.375 x 2/40)
      {1, 3, 0.25, 0.5, 0.22360679774997896},
      {1, 0, 0.75, -0.25, 0.21650635094610965},
  };
  ASSERT_EQ(school.Differences.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ClassDifference& d = school.Differences[i];
    EXPECT_EQ(d.Class, expected[i].c) << i;
    EXPECT_EQ(d.Item, expected[i].item) << i;
    EXPECT_EQ(static_cast<double>(d.Others), expected[i].others) << i;
    EXPECT_EQ(static_cast<double>(d.Difference), expected[i].difference) << i;
    EXPECT_NEAR(static_cast<double>(d.Margin), expected[i].margin, 1e-15) << i;
  }
  EXPECT_TRUE(SchoolOf({x}).Differences.empty());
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
