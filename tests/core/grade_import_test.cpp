// A whole grade's table as the window's and the page's import tell it: the
// sentence under the preview with its classes, and two classes whose data
// files would have one name refused at the rows that name them.
#include <gtest/gtest.h>

#include <string>

#include "input/class_split.h"
#include "input/import_texts.h"

namespace vodeza {
namespace {

Table Utf8Table(const std::string& text) { return ReadTable(text, InputEncoding::kAuto); }

ImportOptions GradeOptions(const std::string& key) {
  ImportOptions options;
  options.Key = key;
  options.Label = "Unit 1";
  options.ClassColumn = "A";
  return options;
}

// Class in A, the key in row 2, two classes and a row without a class.
const char* const kGrade =
    "班級,學號,Q1,Q2,Q3\n"
    ",答案,A,B,C\n"
    "701,s1,A,B,C\n"
    "702,s2,B,A,C\n"
    ",s3,A,A,A\n"
    "701,s4,C,B,A\n";

TEST(GradeImport, TheSummaryNamesTheClassesAndTheRowsLeftOut) {
  const Table table = Utf8Table(kGrade);
  const struct {
    const char* what;
    std::string key;
    std::string summary;
  } cases[] = {
      {"imported", "row:2",
       "學號：B 欄（學號）；作答：C-E 欄，3 題；答案：第 2 列；班級：A 欄（班級）；選項數：3；"
       "2 班：701（2 位）、702（1 位），共 3 位學生；1 列沒有班級，不匯入"},
      // Before the key is given the classes are named all the same; the key
      // row, not yet known as one, is a row without a class.
      {"no key yet", "",
       "學號：B 欄（學號）；作答：C-E 欄；班級：A 欄（班級）；2 班：701、702；"
       "2 列沒有班級，不匯入"},
  };
  for (const auto& c : cases) {
    const ImportOptions options = GradeOptions(c.key);
    const GradeImport grade = ImportGrade(table, options);
    EXPECT_EQ(grade.Error.has_value(), c.key.empty()) << c.what;
    EXPECT_EQ(GradeSummary(table, DetectLayout(table, options), 1, grade), c.summary) << c.what;
  }
}

TEST(GradeImport, ClassesOfOneFileNameAreRefusedAtTheirRows) {
  const struct {
    const char* first;
    const char* second;
    const char* file;
  } cases[] = {
      {"7/1", "7_1", "7_1.txt"},   // a character no file name holds
      {"701", "701.", "701.txt"},  // a dot at the end dropped
      {"A1", "a1", "a1.txt"},      // one name on a system that ignores case
  };
  for (const auto& c : cases) {
    const Table table = Utf8Table(std::string("班級,學號,Q1,Q2\n,答案,A,B\n") + c.first +
                                  ",s1,A,B\n702,s2,B,A\n" + c.second + ",s3,A,A\n");
    const GradeImport grade = ImportGrade(table, GradeOptions("row:2"));
    ASSERT_TRUE(grade.Error.has_value()) << c.second;
    EXPECT_EQ(ProblemOf(*grade.Error), ImportProblem::kClassesOfOneFileName);
    EXPECT_EQ(grade.Error->Place().Row, 5) << c.second;
    EXPECT_EQ(grade.Error->Place().Column, 1) << c.second;
    EXPECT_EQ(grade.Error->ChineseMessage(), std::string("班級「") + c.first + "」（第 3 列）與「" +
                                                 c.second + "」（第 5 列）的資料檔同名 (" + c.file +
                                                 ")：請先改正班級欄")
        << c.second;
    EXPECT_EQ(grade.ClassNames, (std::vector<std::string>{c.first, "702", c.second}));
    EXPECT_TRUE(grade.Classes.empty()) << "nothing is imported";
  }
}

}  // namespace
}  // namespace vodeza
