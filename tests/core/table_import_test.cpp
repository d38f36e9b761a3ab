// Tables of answers turned into data files: reading CSV and TSV, answers and
// columns, detection, the data file's text, versions, and the errors that
// name a row and a column.
#include "input/table_import.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/text.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using testing::DataFile;
const std::string kBom = "\xEF\xBB\xBF";

Table Utf8Table(const std::string& text) { return ReadTable(text, InputEncoding::kAuto); }

ImportOptions WithKey(const std::string& key) {
  ImportOptions options;
  options.Key = key;
  options.Label = "Unit 1";
  return options;
}

// The data file as UTF-8 lines.
std::vector<std::string> DataLines(const ImportedData& data) {
  std::vector<std::string> lines;
  for (const auto& line : SplitLines(data.Bytes)) lines.push_back(ToUtf8(line));
  return lines;
}

TEST(TableImport, AnswersReadAsOptionDigits) {
  const struct {
    const char* cell;
    std::optional<char> digit;
  } cases[] = {
      {"A", '1'},
      {"e", '5'},
      {" C ", '3'},
      {"Ａ", '1'},
      {"ｄ", '4'},
      {"7", '7'},
      {"９", '9'},
      {"B. 台北", '2'},
      {"c) 12", '3'},
      {"D、以上皆是", '4'},
      {"E．無", '5'},
      {"A: yes", '1'},
      {"", std::nullopt},
      {"F", std::nullopt},
      {"0", std::nullopt},
      {"10", std::nullopt},
      {"AB", std::nullopt},
      {"Apple", std::nullopt},
      {"1.5", std::nullopt},
      {"B,C", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(AnswerDigit(c.cell), c.digit) << c.cell;
}

TEST(TableImport, ColumnsByNumberLetterAndRange) {
  const struct {
    const char* list;
    std::vector<int> columns;
  } cases[] = {
      {"4", {4}},         {"D", {4}},         {"d", {4}},
      {"AA", {27}},       {"AG", {33}},       {"2,3", {2, 3}},
      {"B-D", {2, 3, 4}}, {"4-6", {4, 5, 6}}, {"A, C-D", {1, 3, 4}},
      {"XFD", {16384}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseColumns(c.list), c.columns) << c.list;
  for (const char* bad : {"", "0", "D-B", "A1", "-3", "XFE", "3,"}) {
    EXPECT_THROW(ParseColumns(bad), ImportError) << bad;
  }
  EXPECT_EQ(ColumnLetters(1), "A");
  EXPECT_EQ(ColumnLetters(26), "Z");
  EXPECT_EQ(ColumnLetters(27), "AA");
  EXPECT_EQ(ColumnLetters(703), "AAA");
}

TEST(TableImport, ReadsQuotingDelimitersAndEncodings) {
  const struct {
    std::string name;
    std::string bytes;
    Rows rows;
    char delimiter;
    bool utf8;
  } cases[] = {
      {"quoted comma, quote and break",
       "a,\"b,1\",\"say \"\"hi\"\"\",\"x\r\ny\"\r\nc,d,,e\r\n",
       {{"a", "b,1", "say \"hi\"", "x\r\ny"}, {"c", "d", "", "e"}},
       ',',
       false},
      {"tabs, blanks kept",
       "ID\tAns\r\nS1\t AB \r\n",
       {{"ID", "Ans"}, {"S1", " AB "}},
       '\t',
       false},
      {"semicolons", "a;b;\"c;d\"\n1;2;3\n", {{"a", "b", "c;d"}, {"1", "2", "3"}}, ';', false},
      {"empty lines keep row numbers",
       "a,b\n\nc,d\r\n\r\ne,f",
       {{"a", "b"}, {}, {"c", "d"}, {}, {"e", "f"}},
       ',',
       false},
      {"byte-order mark", kBom + "學號,1\r\n", {{"學號", "1"}}, ',', true},
      {"Big5",
       Big5("學號,答案\r\n王,B\r\n"),
       {{Big5("學號"), Big5("答案")}, {Big5("王"), "B"}},
       ',',
       false},
      {"UTF-16LE",
       std::string("\xFF\xFE"
                   "a\0\t\0\x78\x5B\n\0",
                   10),
       {{"a", "學"}},
       '\t',
       true},
  };
  for (const auto& c : cases) {
    const Table table = ReadTable(c.bytes, InputEncoding::kAuto);
    EXPECT_EQ(table.Rows, c.rows) << c.name;
    EXPECT_EQ(table.Delimiter, c.delimiter) << c.name;
    EXPECT_EQ(table.Utf8, c.utf8) << c.name;
  }
  try {
    ReadTable("a,b\r\nc,\"d\"x,e\r\n", InputEncoding::kAuto);
    ADD_FAILURE() << "a quote closing inside a field was read";
  } catch (const TableError& e) {
    EXPECT_EQ(e.Row(), 2);
  }
  EXPECT_THROW(ReadTable("a\n\"open", InputEncoding::kAuto), TableError);
  // Nothing but delimiters: an error past 2^24 cells, not gigabytes of empty ones.
  EXPECT_THROW(ReadTable(std::string((size_t{1} << 24) + 1, ','), InputEncoding::kAuto),
               TableError);
  EXPECT_THROW(ReadTable(Big5("甲"), InputEncoding::kUtf8), TableError);
}

TEST(TableImport, WritesTheDataFileWithPaddedIdsCodesAndCriterion) {
  const Table table = Utf8Table(
      "學號,姓名,Q1,Q2,Q3,成績\r\n"
      "S1,王小明,A,b,C,85.5\r\n"
      "S22,李四,,D,c,7 / 10\r\n"
      "S333,Lee,B,9,A,60\r\n");
  ImportOptions options = WithKey("ABC");
  options.IdColumns = "B";
  options.CriterionColumn = "F";
  const ImportedData data = ImportTable(table, options);
  EXPECT_EQ(data.Bytes, DataFile({"003 0 9 06 Y", "123", "243", "Unit 1", "王小明123 85.5",
                                  "李四  043 7", "Lee   291 60"}));
  EXPECT_EQ(data.Items, 3);
  EXPECT_EQ(data.Examinees, 3);
  EXPECT_EQ(data.IdLength, 6);

  // Joined IDs, other codes, options given, UTF-8 out.
  options.IdColumns = "A,B";
  options.CriterionColumn.clear();
  options.BlankCode = '8';
  options.Options = "4";
  options.Utf8Output = true;
  EXPECT_EQ(ImportTable(table, options).Bytes,
            "003 8 9 09 N\r\n123\r\n444\r\nUnit 1\r\nS1 王小明123\r\nS22 李四 843\r\n"
            "S333 Lee 291\r\n");
}

TEST(TableImport, SaysWhenTheBig5DataFileIsAlsoWellFormedUtf8) {
  // "癒" is C2 A1 in Big5, "¡" in UTF-8: the analysis would read the file as UTF-8.
  const auto choices = [](const std::string& id) {
    return ImportTable(ReadTable(Big5("學號,Q1\r\n" + id + ",A\r\n"), InputEncoding::kAuto),
                       WithKey("A"))
        .Choices;
  };
  const std::string note =
      "the data file is also well-formed UTF-8: analyse it with --input-encoding big5, or import "
      "it with --encoding utf-8";
  const auto ambiguous = choices("癒");
  const auto plain = choices("王");
  EXPECT_EQ(std::count(ambiguous.begin(), ambiguous.end(), note), 1);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), note), 0);
}

TEST(TableImport, DetectsIdsResponsesAndTheHeader) {
  const struct {
    std::string name;
    std::string table;
    std::string key;
    std::vector<std::string> lines;  // the examinee lines
    std::vector<std::string> choices;
  } cases[] = {
      {"form: timestamp, e-mail, one column per question",
       "Timestamp,Email Address,Q1,Q2,Q3,Comments\n"
       "2024/05/01 9:00:01,a@x.tw,A. 甲,B. 乙,,\"good,\nthanks\"\n"
       "2024/05/01 9:02:11,bb@x.tw,B. 乙,B. 乙,C. 丙,\n",
       "ABC",
       {"a@x.tw 120", "bb@x.tw223"},
       {"ID: column B (Email Address)", "responses: columns C-E, 3 items"}},
      {"student number before the name; an empty column inside the run",
       "姓名,學號,1,2,3,4\n王,S1,A,,B,C\n李,S2,B,,C,D\n",
       "AAAA",
       {"S11023", "S22034"},
       {"ID: column B (學號)", "responses: columns C-F, 4 items"}},
      {"no header: the first row reads as answers",
       "S1,2,1,3\nS2,2,2,2\n",
       "123",
       {"S1213", "S2222"},
       {"table: ASCII, comma-separated, 2 rows, no header row"}},
      {"scanner: one answer string, blanks kept",
       "ID,Answers\n1001,ABCD\n1002, BC \n1003,AB\n",
       "ABCD",
       {"10011234", "10020230", "10031200"},
       {"responses: column B, one answer string per row, 4 items"}},
  };
  for (const auto& c : cases) {
    const ImportedData data = ImportTable(Utf8Table(c.table), WithKey(c.key));
    const auto lines = DataLines(data);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), c.lines) << c.name;
    for (const auto& choice : c.choices) {
      EXPECT_NE(std::find(data.Choices.begin(), data.Choices.end(), choice), data.Choices.end())
          << c.name << ": no \"" << choice << "\"";
    }
  }
}

TEST(TableImport, LayoutIsDetectedWithoutAKey) {
  const TableLayout layout = DetectLayout(
      Utf8Table(
          "Timestamp,Email,Mark,Q1,Q2\n2024/5/1 9:00,a@x.tw,5,A,B\n2024/5/1 9:01,b@x.tw,3,C,\n"),
      [] {
        ImportOptions options;
        options.CriterionColumn = "C";
        return options;
      }());
  EXPECT_EQ(layout.IdColumns, std::vector<int>{2});
  EXPECT_EQ(layout.ResponseColumns, (std::vector<int>{4, 5}));
  EXPECT_EQ(layout.CriterionColumn, 3);
  EXPECT_EQ(layout.KeyRow, 0);
  EXPECT_TRUE(layout.HeaderRow);
}

TEST(TableImport, KeyFromARowAndAnswersOfVersionsInMasterOrder) {
  // Version B asks the items in the order 3, 1, 2 of the master version A.
  const Table table = Utf8Table(
      "ID,Form,1,2,3\n"
      "KEY,A,A,B,C\n"
      "S1,A,A,B,C\n"
      "S2,B,C,A,B\n"
      "S3,B,A,A,A\n");
  ImportOptions options = WithKey("row:2");
  options.IdColumns = "A";
  options.ResponseColumns = "C-E";
  options.Versions = ParseVersionMap("# two versions\ncolumn B\nA 1 2 3\nB 3,1,2\n");
  const auto lines = DataLines(ImportTable(table, options));
  EXPECT_EQ(lines, (std::vector<std::string>{"003 0 9 02 N", "123", "123", "Unit 1", "S1123",
                                             "S2123", "S3111"}));

  // The scanner's key row holds the key string.
  const Table scanned = Utf8Table("KEY,DCBA\nS1,DCBB\n");
  EXPECT_EQ(DataLines(ImportTable(scanned, WithKey("row:1")))[1], "4321");
}

TEST(TableImport, ErrorsNameTheRowAndTheColumn) {
  const std::string table =
      "ID,Q1,Q2,Score\n"
      "S1,A,B,10\n";
  const struct {
    std::string name;
    std::string extra_row;  // appended as row 3
    std::function<void(ImportOptions&)> change;
    ImportError::Kind kind;
    int row;
    int column;
    std::string message;
  } cases[] = {
      {"an answer that is not an option", "S2,A,E,5", [](ImportOptions& o) { o.Options = "4"; },
       ImportError::kBadRow, 3, 3,
       "row 3, column C: answer 5 is not an option of item 2 (4 options)"},
      {"an answer that is no answer", "S2,A,maybe,5", [](ImportOptions&) {}, ImportError::kBadRow,
       3, 3, "row 3, column C: \"maybe\" is not an answer"},
      {"a row with too few columns", "S2,A", [](ImportOptions&) {}, ImportError::kBadRow, 3, 3,
       "row 3, column C: the row has 2 columns, 4 are needed"},
      {"an ID with no Big5 form", "😀,A,B,5", [](ImportOptions&) {}, ImportError::kBadRow, 3, 1,
       "row 3, column A: the ID \"😀\" has no Big5 form"},
      {"an ID of bytes that are no Big5 character", "\xC7\xAB\xFF,A,B,5", [](ImportOptions&) {},
       ImportError::kBadRow, 3, 1,
       "row 3, column A: the ID holds bytes that are no Big5 character"},
      {"a criterion that is not a number", "S2,A,B,ten", [](ImportOptions&) {},
       ImportError::kBadRow, 3, 4, "row 3, column D: the criterion \"ten\" is not a number"},
      {"an ID with a line break", "\"S\n2\",A,B,5", [](ImportOptions&) {}, ImportError::kBadRow, 3,
       1, "row 3, column A: the ID holds a line break"},
      {"an ID too long for the control line", std::string(100, 'x') + ",A,B,5",
       [](ImportOptions&) {}, ImportError::kBadRow, 3, 1,
       "row 3, column A: the ID takes 100 bytes in Big5; at most 99 fit the data file"},
      {"a key of the wrong length", "S2,A,B,5", [](ImportOptions& o) { o.Key = "ABC"; },
       ImportError::kUsage, 0, 0, "the key has 3 answers for 2 response columns"},
      {"a key letter that is no answer", "S2,A,B,5", [](ImportOptions& o) { o.Key = "AX"; },
       ImportError::kUsage, 0, 0, "the key holds \"X\", which is not an answer"},
      {"a key row out of the table", "S2,A,B,5", [](ImportOptions& o) { o.Key = "row:9"; },
       ImportError::kUsage, 0, 0, "the key row \"row:9\" is not a row of the table (rows 1-3)"},
      {"a key above the options given", "S2,A,B,5", [](ImportOptions& o) { o.Options = "41"; },
       ImportError::kUsage, 0, 0, "the key of item 2 is not one of its 1 options"},
      {"a label with a line break", "S2,A,B,5", [](ImportOptions& o) { o.Label = "a\r\nb"; },
       ImportError::kUsage, 0, 0, "the label holds a line break"},
      {"a label with no Big5 form", "S2,A,B,5", [](ImportOptions& o) { o.Label = "😀"; },
       ImportError::kUsage, 0, 0, "the label \"😀\" has no Big5 form"},
  };
  for (const auto& c : cases) {
    ImportOptions options = WithKey("AB");
    options.IdColumns = "A";
    options.ResponseColumns = "B-C";
    options.CriterionColumn = "D";
    c.change(options);
    try {
      ImportTable(Utf8Table(table + c.extra_row + "\n"), options);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const ImportError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.name;
      EXPECT_EQ(e.Row(), c.row) << c.name;
      EXPECT_EQ(e.Column(), c.column) << c.name;
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }
}

TEST(TableImport, SkippingBadRowsListsThemAndKeepsTheRest) {
  const Table table = Utf8Table(
      "ID,Q1,Q2\n"
      "S1,A,B\n"
      "S2,A,Z\n"
      "S3\n"
      "S4,B,B\n");
  ImportOptions options = WithKey("AB");
  options.IdColumns = "A";
  options.ResponseColumns = "B-C";
  options.SkipBadRows = true;
  const ImportedData data = ImportTable(table, options);
  EXPECT_EQ(data.Skipped,
            (std::vector<std::string>{"row 3, column C: \"Z\" is not an answer",
                                      "row 4, column B: the row has 1 columns, 3 are needed"}));
  const auto lines = DataLines(data);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
            (std::vector<std::string>{"S112", "S422"}));

  options.SkipBadRows = false;
  EXPECT_THROW(ImportTable(table, options), ImportError);
}

TEST(TableImport, VersionMapsThatCannotBeUsed) {
  const Table table = Utf8Table("ID,V,Q1,Q2\nS1,A,A,B\nS2,C,A,B\n");
  ImportOptions options = WithKey("AB");
  options.IdColumns = "A";
  options.ResponseColumns = "C-D";
  for (const char* bad :
       {"A 1 2\n", "column B\n", "column B\nA 1 x\n", "column B\nA 1 2\nA 2 1\n"}) {
    EXPECT_THROW(ParseVersionMap(bad), ImportError) << bad;
  }
  options.Versions = ParseVersionMap("column B\nA 1 1\nC 2 1\n");
  EXPECT_THROW(ImportTable(table, options), ImportError);  // item 1 twice
  options.Versions = ParseVersionMap("column B\nA 1 2\n");
  try {
    ImportTable(table, options);
    ADD_FAILURE() << "an unknown version was read";
  } catch (const ImportError& e) {
    EXPECT_EQ(std::string(e.what()), "row 3, column B: \"C\" is not a version of the map");
  }
}

}  // namespace
}  // namespace vodeza
