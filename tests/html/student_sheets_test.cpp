// The students' sheets against the run's records: one sheet per student in
// input order, each list's rows with the student's answer, the key and the
// class's percent right, the rank only when asked for.
#include "html/student_sheets.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/engine.h"

namespace vodeza {
namespace {

RunOutput Analyse(const std::vector<std::string>& utf8_lines, const std::string& file_name) {
  RunRequest request;
  for (const auto& line : utf8_lines) request.DataBytes += Big5(line) + "\r\n";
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
