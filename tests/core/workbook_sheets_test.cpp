// The sheets a workbook offers to choose from: their names in the order of
// the workbook's tabs, read from workbooks that minizip writes here part by
// part (a writer apart from the reader's unzipping), and the failures of
// bytes that are no workbook.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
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
// children of <sheetData>), with the styles part `styles` when one is given.
std::string OneSheetWorkbook(const std::string& sheet_data, const std::string& styles = {}) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  Parts parts = {
      {"[Content_Types].xml", "<Types/>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + main +
                              "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                              "relationships\"><sheets>" +
                              Sheet("a", 1) + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + main + "\"><sheetData>" + sheet_data + "</sheetData></worksheet>"}};
  if (!styles.empty()) parts.emplace_back("xl/styles.xml", styles);
  return Zipped(parts);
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

// A format code as an XML attribute's value.
std::string AttributeText(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '"') {
      escaped += "&quot;";
    } else if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Dates and times in the formats online forms and Excel in Taiwan write, each
// shown as Excel shows it. The serials are those of the 1900 date system:
//   46086.40347222222  2026/3/5 9:41:00      46086.57021990741  2026/3/5 13:41:07
//   46086.00357638889  2026/3/5 0:05:09      46381.5            2026/12/25 12:00:00
//   1.2548958333333334 one day, 6 h, 7 min 3 s (108423 s) as a duration
TEST(WorkbookCells, DatesAndTimesReadAsTheirFormatShowsThem) {
  constexpr const char* kMorning = "46086.40347222222";
  constexpr const char* kAfternoon = "46086.57021990741";
  constexpr const char* kMidnight = "46086.00357638889";
  constexpr const char* kNoon = "46381.5";
  constexpr const char* kDuration = "1.2548958333333334";
  const struct {
    std::string code;  // a custom format; "#22" a format Excel builds in, by its number
    const char* serial;
    std::string shown;
  } cases[] = {
      // A form's timestamp: m before the day is the month, mm after the hour minutes.
      {"yyyy/m/d h:mm:ss", kMorning, "2026/3/5 9:41:00"},
      {"yyyy/m/d h:mm:ss", kAfternoon, "2026/3/5 13:41:07"},
      {"yyyy/m/d", kMorning, "2026/3/5"},
      {"m/d/yyyy h:mm", kAfternoon, "3/5/2026 13:41"},
      {"m/d/yyyy h:mm:ss", kMorning, "3/5/2026 9:41:00"},
      {"yyyy-mm-dd hh:mm:ss", kMidnight, "2026-03-05 00:05:09"},
      {"yy/mm/dd", kMorning, "26/03/05"},
      {"h:mm:ss", kAfternoon, "13:41:07"},
      {"mm:ss", kAfternoon, "41:07"},
      {"[h]:mm:ss", kDuration, "30:07:03"},
      {"[mm]:ss", kDuration, "1807:03"},
      {"[ss]", kDuration, "108423"},
      // Twelve hours: 上午/下午 and AM/PM as the code writes them.
      {"上午/下午 hh:mm:ss", kMorning, "上午 09:41:00"},
      {"上午/下午 hh:mm:ss", kAfternoon, "下午 01:41:07"},
      {"上午/下午 hh:mm:ss", kMidnight, "上午 12:05:09"},
      {"上午/下午 hh:mm:ss", kNoon, "下午 12:00:00"},
      {"yyyy/m/d 上午/下午 hh:mm:ss", kAfternoon, "2026/3/5 下午 01:41:07"},
      {"yyyy/m/d 上午/下午 h:mm", kMorning, "2026/3/5 上午 9:41"},
      {"h:mm:ss AM/PM", kAfternoon, "1:41:07 PM"},
      {"yyyy/m/d AM/PM h:mm:ss", kMorning, "2026/3/5 AM 9:41:00"},
      {"h:mm A/P", kAfternoon, "1:41 P"},
      // Text in quotes and escaped characters, with letters of fields in them.
      {"yyyy\"年\"m\"月\"d\"日\"", kMorning, "2026年3月5日"},
      {"hh\"時\"mm\"分\"ss\"秒\"", kAfternoon, "13時41分07秒"},
      {"yyyy/m/d\" (sent)\"", kMorning, "2026/3/5 (sent)"},
      {"yyyy\\/mm\\/dd\\ hh:mm", kMorning, "2026/03/05 09:41"},
      {"\\m\\s m", kMorning, "ms 3"},
      // A locale, and the section of text Excel adds to a date format chosen from its list.
      {"[$-404]yyyy/m/d h:mm;@", kMorning, "2026/3/5 9:41"},
      {"yyyy/m/d;@", kAfternoon, "2026/3/5"},
      {"mmm d, yyyy", kMorning, "Mar 5, 2026"},
      {"#14", kMorning, "2026/3/5"},
      {"#19", kAfternoon, "1:41:07 PM"},
      {"#21", kAfternoon, "13:41:07"},
      {"#22", kAfternoon, "2026/3/5 13:41"},
      {"#45", kAfternoon, "41:07"},
      {"#46", kDuration, "30:07:03"},
  };
  std::string formats, styles = "<xf numFmtId=\"0\"/>", rows;
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string id = cases[i].code.substr(1);
    if (!cases[i].code.starts_with('#')) {
      id = std::to_string(164 + i);
      formats +=
          "<numFmt numFmtId=\"" + id + "\" formatCode=\"" + AttributeText(cases[i].code) + "\"/>";
    }
    styles += "<xf numFmtId=\"" + id + "\"/>";
    const std::string row = std::to_string(i + 1);
    rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\" s=\"" + std::to_string(i + 1) + "\"><v>" +
            cases[i].serial + "</v></c></row>";
  }
  const Table table = ReadWorkbook(OneSheetWorkbook(
      rows,
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<numFmts>" +
          formats + "</numFmts><cellXfs>" + styles + "</cellXfs></styleSheet>"));
  ASSERT_EQ(table.Rows.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    ASSERT_EQ(table.Rows[i].size(), 1u) << cases[i].code;
    EXPECT_EQ(table.Rows[i][0], cases[i].shown) << cases[i].code << " of " << cases[i].serial;
  }
}

}  // namespace
}  // namespace vodeza
