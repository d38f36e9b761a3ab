// The students' sheets against the run's records: one sheet per student in
// input order, each list's rows with the student's answer, the key and the
// class's percent right, the rank only when asked for.
#include "html/student_sheets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/engine.h"
#include "input/blueprint.h"

namespace vodeza {
namespace {

RunOutput Analyse(const std::vector<std::string>& utf8_lines, const std::string& file_name,
                  const std::string& blueprint = {}) {
  RunRequest request;
  if (!blueprint.empty()) {
    request.TestBlueprint =
        std::make_shared<const Blueprint>(ReadBlueprint(blueprint, InputEncoding::kAuto));
  }
  std::string bytes;
  for (const auto& line : utf8_lines) bytes += Big5(line) + "\r\n";
  request.DataBytes = std::move(bytes);
  request.FileName = Big5(file_name);
  request.DateTimeText = "2026/1/2 3:04:05";
  return AnalyseData(std::move(request));
}

// The sheets of a page, each the text between its opening and closing tags.
std::vector<std::string> Sheets(const std::string& page) {
  std::vector<std::string> sheets;
  for (size_t at = page.find("<article class=\"sheet\""); at != std::string::npos;
       at = page.find("<article class=\"sheet\"", at + 1)) {
    sheets.push_back(page.substr(at, page.find("</article>", at) - at));
  }
  return sheets;
}

// The rows of a section's tables as "item answer key percent".
std::vector<std::string> Rows(const std::string& sheet, const std::string& section) {
  const size_t begin = sheet.find("<section class=\"" + section + "\">");
  const std::string part = sheet.substr(begin, sheet.find("</section>", begin) - begin);
  static const std::regex row(
      "<tr><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td><td>([^<]*)</td></tr>");
  std::vector<std::string> rows;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), row); it != std::sregex_iterator();
       ++it) {
    rows.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " +
                   (*it)[4].str());
  }
  return rows;
}

// The rows of the objectives not reached as "dimension objective right
// percent items".
std::vector<std::string> ObjectiveRows(const std::string& sheet) {
  const size_t begin = sheet.find("<section class=\"objectives\">");
  if (begin == std::string::npos) return {"(no section)"};
  const std::string part = sheet.substr(begin, sheet.find("</section>", begin) - begin);
  static const std::regex row(
      "<tr><td class=\"text\">([^<]*)</td><td class=\"text\">([^<]*)</td><td>([^<]*)</td>"
      "<td>([^<]*)</td><td class=\"text\">([^<]*)</td></tr>");
  std::vector<std::string> rows;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), row); it != std::sregex_iterator();
       ++it) {
    rows.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str() + " " +
                   (*it)[4].str() + " " + (*it)[5].str());
  }
  return rows;
}

TEST(StudentSheets, EachSheetListsItsStudentsAnswers) {
  // The small class of the S-P tests: right is 1, wrong 2, blank 0, omitted
  // 9. Items 1-6 right 2 4 3 2 2 1 times of 5, S-P order 2 3 1 4 5 6.
  const RunOutput out = Analyse({"006 0 9 01 N", "111111", "444444", "單元一", "A111112", "B911212",
                                 "C102221", "D211122", "E212222"},
                                "/home/teacher/三年甲班.txt");
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const std::string page = StudentSheets(out.Result, "2026/1/2 3:04:05");
  const std::vector<std::string> sheets = Sheets(page);
  ASSERT_EQ(sheets.size(), 5u);
  struct Case {
    size_t sheet;
    std::vector<std::string> wrong, right;
  };
  const Case cases[] = {
      {0, {}, {}},
      {1, {"1 9（未答） 1 40.00%"}, {"5 1 1 40.00%"}},
      {2, {"2 0（空白） 1 80.00%", "3 2 1 60.00%"}, {"1 1 1 40.00%", "6 1 1 20.00%"}},
      {3, {"1 2 1 40.00%"}, {"4 1 1 40.00%"}},
      {4, {}, {}},
  };
  for (const Case& c : cases) {
    const std::string& sheet = sheets[c.sheet];
    EXPECT_EQ(Rows(sheet, "wrong"), c.wrong) << c.sheet;
    EXPECT_EQ(Rows(sheet, "right"), c.right) << c.sheet;
    EXPECT_NE(sheet.find(std::string("<dd class=\"id\">") + char('A' + c.sheet) + "</dd>"),
              std::string::npos);
    EXPECT_NE(sheet.find("<dd>三年甲班</dd>"), std::string::npos);
    EXPECT_NE(sheet.find("單元一"), std::string::npos);
    EXPECT_EQ(sheet.find("名 (共"), std::string::npos);
  }
  // Scores 5 3 2 3 1: B and D share the second place.
  const std::vector<std::string> ranked = Sheets(StudentSheets(out.Result, "", {.Rank = true}));
  EXPECT_NE(ranked[3].find("全班第 <b>2</b> 名 (共 5 人)"), std::string::npos);
  EXPECT_NE(ranked[2].find("全班第 <b>4</b> 名 (共 5 人)"), std::string::npos);
}

// With the test's blueprint, each sheet lists the objectives its student has
// not reached, before the teacher's note; without one, no such section.
TEST(StudentSheets, TheObjectivesNotReached) {
  // The small class above, scored (1 right): A 111110, B 011010, C 100001,
  // D 011100, E 010000. Item 6 is left out of the blueprint.
  const std::vector<std::string> data = {"006 0 9 01 N", "111111",  "444444",  "單元一", "A111112",
                                         "B911212",      "C102221", "D211122", "E212222"};
  const std::string blueprint =
      "題號,單元,層次\n1,甲,記憶\n2,甲,記憶\n3,甲,應用\n4,乙,應用\n5,乙,記憶\n";
  const std::vector<std::string> sheets =
      Sheets(StudentSheets(Analyse(data, "三年甲班.txt", blueprint).Result, ""));
  ASSERT_EQ(sheets.size(), 5u);
  // Counted from the scored rows: 甲 is items 1-3, 乙 4-5, 記憶 1 2 5, 應用
  // 3 4; mastery 60%.
  const std::vector<std::string> expected[] = {
      {"單元 未分類 0 / 1 題 0.00% 6", "層次 未分類 0 / 1 題 0.00% 6"},
      {"單元 乙 1 / 2 題 50.00% 4、5", "單元 未分類 0 / 1 題 0.00% 6",
       "層次 應用 1 / 2 題 50.00% 3、4", "層次 未分類 0 / 1 題 0.00% 6"},
      {"單元 甲 1 / 3 題 33.33% 1、2、3", "單元 乙 0 / 2 題 0.00% 4、5",
       "層次 記憶 1 / 3 題 33.33% 1、2、5", "層次 應用 0 / 2 題 0.00% 3、4"},
      {"單元 乙 1 / 2 題 50.00% 4、5", "單元 未分類 0 / 1 題 0.00% 6",
       "層次 記憶 1 / 3 題 33.33% 1、2、5", "層次 未分類 0 / 1 題 0.00% 6"},
      {"單元 甲 1 / 3 題 33.33% 1、2、3", "單元 乙 0 / 2 題 0.00% 4、5",
       "單元 未分類 0 / 1 題 0.00% 6", "層次 記憶 1 / 3 題 33.33% 1、2、5",
       "層次 應用 0 / 2 題 0.00% 3、4", "層次 未分類 0 / 1 題 0.00% 6"},
  };
  for (size_t s = 0; s < sheets.size(); ++s) {
    EXPECT_EQ(ObjectiveRows(sheets[s]), expected[s]) << s;
    EXPECT_LT(sheets[s].find("<section class=\"objectives\">"),
              sheets[s].find("<section class=\"note\">"));
  }

  // Item 6 under 乙 and 應用: A reaches every objective (乙 and 應用 2 of 3).
  const std::string all =
      StudentSheets(Analyse(data, "三年甲班.txt", blueprint + "6,乙,應用\n").Result, "");
  EXPECT_TRUE(ObjectiveRows(Sheets(all)[0]).empty());
  EXPECT_NE(Sheets(all)[0].find("每一個學習目標你都已經達到"), std::string::npos);

  const std::string without = StudentSheets(Analyse(data, "三年甲班.txt").Result, "");
  EXPECT_EQ(without.find("objectives"), std::string::npos);
}

// class40 with its blueprint: the first student's objectives not reached.
TEST(StudentSheets, Class40sObjectivesNotReached) {
  auto read = [](const std::string& name) {
    std::ifstream file(std::string(VODEZA_EXAMPLES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  RunRequest request;
  request.DataBytes = read("class40.txt");
  request.FileName = "class40.txt";
  request.TestBlueprint = std::make_shared<const Blueprint>(
      ReadBlueprint(read("class40-blueprint.csv"), InputEncoding::kAuto));
  const RunOutput out = AnalyseData(std::move(request));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const std::vector<std::string> sheets = Sheets(StudentSheets(out.Result, ""));
  ASSERT_EQ(sheets.size(), 40u);
  // 甲班01 answers 231332223121231221443122222421 to the key
  // 314332213131214424331123442431: right on items 4-7, 9, 10, 12, 13, 17,
  // 22, 23, 27, 28, 30. 理解 is 6 of 10, just the mastery.
  const std::vector<std::string> expected = {
      "單元 負數與數線 3 / 6 題 50.00% 1、2、3、4、5、6",
      "單元 整數的乘除 2 / 6 題 33.33% 13、14、15、16、17、18",
      "單元 指數律 2 / 6 題 33.33% 19、20、21、22、23、24",
      "單元 科學記號 3 / 6 題 50.00% 25、26、27、28、29、30",
      "認知層次 記憶 2 / 10 題 20.00% 1、2、3、7、8、13、19、20、25、26",
  };
  EXPECT_EQ(ObjectiveRows(sheets[0]), expected);
}

// The words of a section outside its tables, tags dropped.
std::string SectionWords(const std::string& sheet, const std::string& section) {
  const size_t begin = sheet.find("<section class=\"" + section + "\">");
  if (begin == std::string::npos) return "(no section)";
  std::string part = sheet.substr(begin, sheet.find("</section>", begin) - begin);
  part = std::regex_replace(part, std::regex("<table>[\\s\\S]*?</table>"), "");
  return std::regex_replace(part, std::regex("<[^>]*>"), "");
}

// The two lists are relative to the student's own score: an item the score
// says the student should know may be one most of the class missed, and one
// it says is hard may be one most of the class knew. Neither list says how
// many of the class knew its items.
TEST(StudentSheets, ListsAreRelativeToTheStudentsScore) {
  // Items 1-5 right 4 3 3 2 1 times of 5 (80% 60% 60% 40% 20%), in S-P
  // order 1 to 5. P (right 1 2 3 5, score 4) should know items 1-4 and
  // misses item 4, which 40% of the class knew; Q (right on 3, score 1)
  // should know item 1 and knows item 3, which 60% of the class knew.
  const RunOutput out = Analyse({"005 0 9 01 N", "11111", "44444", "單元一", "P11121", "Q22122",
                                 "R11112", "S11212", "T12222"},
                                "三年甲班.txt");
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const std::vector<std::string> sheets = Sheets(StudentSheets(out.Result, ""));
  ASSERT_EQ(sheets.size(), 5u);
  ASSERT_EQ(Rows(sheets[0], "wrong"), std::vector<std::string>{"4 2 1 40.00%"});
  ASSERT_EQ(Rows(sheets[1], "right"), std::vector<std::string>{"3 1 1 60.00%"});
  const struct {
    size_t sheet;
    const char* section;
    const char* heading;
    std::vector<const char*> claims;  // none true of every listed item
  } cases[] = {
      {0,
       "wrong",
       "依你的分數應該會、卻答錯的題",
       {"多數", "大多", "大部分", "過半", "都會", "很多人"}},
      {1,
       "right",
       "依你的分數不容易、卻答對的題",
       {"少數", "較少", "很少", "比較少", "沒幾", "難題"}},
  };
  for (const auto& c : cases) {
    const std::string words = SectionWords(sheets[c.sheet], c.section);
    EXPECT_NE(words.find(c.heading), std::string::npos) << words;
    for (const char* claim : c.claims) {
      EXPECT_EQ(words.find(claim), std::string::npos) << claim << " in " << words;
    }
  }
  // The note on the caution index names the lists as their headings do.
  EXPECT_EQ(sheets[0].find("該會卻答錯"), std::string::npos);
  EXPECT_EQ(sheets[0].find("答對難題"), std::string::npos);
}

// A class where a figure cannot be computed (every score full, so no spread
// of scores; one student) still gives sheets without a NaN in them.
TEST(StudentSheets, NoFigureShowsNaN) {
  const std::vector<std::string> classes[] = {
      {"004 0 9 01 N", "1234", "4444", "滿分", "A1234", "B1234", "C1234"},
      {"004 0 9 01 N", "1234", "4444", "一人", "A1230"},
  };
  for (const auto& data : classes) {
    const RunOutput out = Analyse(data, "班.txt");
    ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted) << data[3];
    const std::string page = StudentSheets(out.Result, "");
    EXPECT_EQ(Sheets(page).size(), data.size() - 4) << data[3];
    EXPECT_FALSE(std::regex_search(page, std::regex("\\bnan\\b|\\binf\\b", std::regex::icase)))
        << data[3];
  }
}

TEST(StudentSheets, ClassNameOfAFile) {
  const struct {
    const char* report_name;
    const char* class_name;
  } cases[] = {
      {"/home/teacher/class40.txt", "class40"},
      {"C:\\許\\三年甲班.txt", "三年甲班"},  // 許 ends in a backslash byte in code page 950
      {"D:\\許.txt", "許"},
      {"乙班", "乙班"},
      {"a.b/甲.c.txt", "甲.c"},
      {".hidden", ".hidden"},
      {"-", "-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassNameOfFile(Big5(c.report_name)), c.class_name) << c.report_name;
  }
}

}  // namespace
}  // namespace vodeza
