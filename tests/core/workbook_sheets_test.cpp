// The sheets a workbook offers to choose from: their names in the order of
// the workbook's tabs, read from workbooks that minizip writes here part by
// part (a writer apart from the reader's unzipping), and the failures of
// bytes that are no workbook.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "input/import_problem.h"
#include "input/workbook_reader.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;

// A zip of `parts`, deflated, as its bytes.
std::string Zipped(const Parts& parts) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("vodeza-sheets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zip");
  zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zip, nullptr);
  for (const auto& [name, text] : parts) {
    zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
    EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
  std::string bytes = testing::ReadBytes(path);
  std::filesystem::remove(path);
  return bytes;
}

// A workbook whose xl/workbook.xml holds `sheets` (its <sheet> elements).
std::string WorkbookWith(const std::string& sheets) {
  return Zipped({{"[Content_Types].xml", "<Types/>"},
                 {"xl/workbook.xml",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                  "relationships\"><sheets>" +
                      sheets + "</sheets></workbook>"}});
}

std::string Sheet(const std::string& name, int id) {
  return "<sheet name=\"" + name + "\" sheetId=\"" + std::to_string(id) + "\" r:id=\"rId" +
         std::to_string(id) + "\"/>";
}

TEST(WorkbookSheets, NamesInTheOrderOfTheTabs) {
  const struct {
    const char* what;
    std::string sheets;
    std::vector<std::string> names;
  } cases[] = {
      {"one sheet", Sheet("工作表1", 1), {"工作表1"}},
      {"two, Chinese", Sheet("七年級", 1) + Sheet("備註", 2), {"七年級", "備註"}},
      // A sheet moved to the front keeps its id: the tabs' order is the list's.
      {"moved", Sheet("後來", 3) + Sheet("先", 1) + Sheet("中", 2), {"後來", "先", "中"}},
      {"escaped", Sheet("A&amp;B &lt;1&gt; &quot;x&quot;", 1), {"A&B <1> \"x\""}},
      {"blanks kept", Sheet(" 8 年級 ", 1), {" 8 年級 "}},
      {"prefixed",
       "<x:sheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "name=\"Form Responses 1\" sheetId=\"1\" r:id=\"rId1\"/>",
       {"Form Responses 1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WorkbookSheetNames(WorkbookWith(c.sheets)), c.names) << c.what;
  }
}

TEST(WorkbookSheets, TheShippedGradeHasItsOneSheet) {
  EXPECT_EQ(WorkbookSheetNames(testing::ExampleBytes("grade.xlsx")),
            std::vector<std::string>{"七年級數學"});
}

TEST(WorkbookSheets, BytesThatAreNoWorkbookAreRefused) {
  const std::string compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const std::string workbook = WorkbookWith(Sheet("a", 1));
  const struct {
    const char* what;
    std::string bytes;
    ImportProblem problem;
  } cases[] = {
      {"a CSV table", "ID,Q1\r\nS1,A\r\n", ImportProblem::kNotAWorkbook},
      {"an Excel 97-2003 file", compound + std::string(504, '\0'), ImportProblem::kOldExcelFile},
      {"a zip of something else", Zipped({{"readme.txt", "hello"}}), ImportProblem::kNotAWorkbook},
      {"a workbook without sheets", WorkbookWith(""), ImportProblem::kNotAWorkbook},
      {"a workbook cut short", workbook.substr(0, workbook.size() / 2),
       ImportProblem::kNotAWorkbook},
  };
  for (const auto& c : cases) {
    try {
      WorkbookSheetNames(c.bytes);
      ADD_FAILURE() << c.what << ": read";
    } catch (const RunError& e) {
      EXPECT_EQ(ProblemOf(e), c.problem) << c.what << ": " << e.EnglishMessage();
    }
  }
}

// A workbook of one sheet whose worksheet part is `sheet_data` (the
// children of <sheetData>).
std::string OneSheetWorkbook(const std::string& sheet_data) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  return Zipped(
      {{"[Content_Types].xml", "<Types/>"},
       {"xl/workbook.xml", "<workbook xmlns=\"" + main +
                               "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                               "relationships\"><sheets>" +
                               Sheet("a", 1) + "</sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
        "</Relationships>"},
       {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData>" + sheet_data +
                                        "</sheetData></worksheet>"}});
}

TEST(WorkbookSheets, CellsThatStandNowhereAreRefused) {
  // The cells that do stand somewhere are read, so the refusals below are
  // the cells' own.
  const Table table = ReadWorkbook(OneSheetWorkbook(
      "<row r=\"1\"><c t=\"inlineStr\"><is><t>ID</t></is></c><c><v>2</v></c></row>"));
  EXPECT_EQ(table.Rows, (std::vector<std::vector<std::string>>{{"ID", "2"}}));
  const struct {
    const char* what;
    std::string sheet_data;
  } cases[] = {
      {"a cell before any row", "<c><v>1</v></c>"},
      {"a cell before any row, then a row", "<c t=\"str\"><v>x</v></c><row><c><v>1</v></c></row>"},
      {"a cell past the last column",
       "<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>"},
  };
  for (const auto& c : cases) {
    try {
      ReadWorkbook(OneSheetWorkbook(c.sheet_data));
      ADD_FAILURE() << c.what << ": read";
    } catch (const RunError& e) {
      EXPECT_EQ(ProblemOf(e), ImportProblem::kNotAWorkbook) << c.what << ": " << e.EnglishMessage();
    }
  }
}

}  // namespace
}  // namespace vodeza
