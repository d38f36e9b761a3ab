// Tables of answers turned into data files: reading CSV and TSV, answers and
// columns, detection, the data file's text, versions, and the errors that
// name a row and a column.
#include "input/table_import.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/text.h"
#include "input/import_texts.h"
#include "tests/support/raised_error.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using testing::DataFile;
using testing::KindRaised;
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
    EXPECT_EQ(KindRaised([&] { ParseColumns(bad); }), ErrorKind::kOptions) << bad;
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
}

TEST(TableImport, TablesThatCannotBeReadNameTheRow) {
  const struct {
    std::string name;
    std::string bytes;
    InputEncoding encoding;
    ImportProblem problem;
    int row;
    std::string chinese;
  } cases[] = {
      {"a quote closing inside a field", "a,b\r\nc,\"d\"x,e\r\n", InputEncoding::kAuto,
       ImportProblem::kBadQuote, 2,
       "第 2 列有引號沒有正確括住欄位：欄位中的引號要寫成兩個，整個欄位再用引號括住"},
      {"a quote left open", "a\n\"open", InputEncoding::kAuto, ImportProblem::kBadQuote, 2, ""},
      // Nothing but delimiters: an error past 2^24 cells, not gigabytes of empty ones.
      {"nothing but delimiters", std::string((size_t{1} << 24) + 1, ','), InputEncoding::kAuto,
       ImportProblem::kTooManyCells, 1, "第 1 列：表格超過 16777216 個儲存格與列"},
      {"Big5 read as UTF-8", "ID\n" + Big5("甲"), InputEncoding::kUtf8, ImportProblem::kNotUtf8, 2,
       "第 2 列不是 UTF-8 編碼"},
  };
  for (const auto& c : cases) {
    try {
      ReadTable(c.bytes, c.encoding);
      ADD_FAILURE() << c.name << " was read";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Kind(), ErrorKind::kTable) << c.name;
      EXPECT_EQ(ProblemOf(e), c.problem) << c.name;
      EXPECT_EQ(e.Place().Row, c.row) << c.name;
      EXPECT_EQ(std::string(e.what()).rfind("row " + std::to_string(c.row) + ": ", 0), 0u)
          << e.what();
      EXPECT_EQ(e.EnglishMessage(), e.what()) << c.name;
      if (!c.chinese.empty()) {
        EXPECT_EQ(e.ChineseMessage(), c.chinese) << c.name;
      }
    }
  }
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
  // Every item has the options of the highest answer in the table (D, item 2):
  // an option nobody chose on one item is still one of its options.
  EXPECT_EQ(data.Bytes, DataFile({"003 0 9 06 Y", "123", "444", "Unit 1", "王小明123 85.5",
                                  "李四  043 7", "Lee   291 60"}));
  EXPECT_EQ(data.Items, 3);
  EXPECT_EQ(data.Examinees, 3);
  EXPECT_EQ(data.IdLength, 6);
  EXPECT_EQ(data.Options, "444");
  EXPECT_NE(std::find(data.Choices.begin(), data.Choices.end(),
                      "options: 4 for every item, the highest answer in the table"),
            data.Choices.end());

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
  EXPECT_EQ(lines, (std::vector<std::string>{"003 0 9 02 N", "123", "333", "Unit 1", "S1123",
                                             "S2123", "S3111"}));

  // The scanner's key row holds the key string.
  const Table scanned = Utf8Table("KEY,DCBA\nS1,DCBB\n");
  EXPECT_EQ(DataLines(ImportTable(scanned, WithKey("row:1")))[1], "4321");
}

// Each failure in English for the command line and in Chinese for the window
// and the page, both naming the row and the column, which the place holds
// too; neither names an option of the command line.
TEST(TableImport, ErrorsNameTheRowAndTheColumn) {
  const std::string table =
      "ID,Q1,Q2,Score\n"
      "S1,A,B,10\n";
  const struct {
    std::string name;
    std::string extra_row;  // appended as row 3
    std::function<void(ImportOptions&)> change;
    ImportProblem problem;
    ErrorPlace place;
    std::string message;
    std::string chinese;
  } cases[] = {
      {"an answer that is not an option",
       "S2,A,E,5",
       [](ImportOptions& o) { o.Options = "4"; },
       ImportProblem::kAnswerAboveOptions,
       {.Column = 3, .Item = 2, .Row = 3},
       "row 3, column C: answer 5 is not an option of item 2 (4 options)",
       "第 3 列 C 欄：作答 5 不是第 2 題的選項（共 4 個選項）"},
      {"an answer that is no answer",
       "S2,A,maybe,5",
       [](ImportOptions&) {},
       ImportProblem::kNotAnAnswer,
       {.Column = 3, .Row = 3},
       "row 3, column C: \"maybe\" is not an answer",
       "第 3 列 C 欄：「maybe」不是答案"},
      {"an answer holding a NUL and a tab",
       "S2,A,\"B" + std::string(1, '\0') + "\tC\",5",
       [](ImportOptions&) {},
       ImportProblem::kNotAnAnswer,
       {.Column = 3, .Row = 3},
       "row 3, column C: \"B\\x00\\tC\" is not an answer",
       "第 3 列 C 欄：「B\\x00\\tC」不是答案"},
      {"a row with too few columns",
       "S2,A",
       [](ImportOptions&) {},
       ImportProblem::kTooFewColumns,
       {.Column = 3, .Row = 3},
       "row 3, column C: the row has 2 columns, 4 are needed",
       "第 3 列 C 欄：這一列只有 2 欄，需要 4 欄"},
      {"an ID with no Big5 form",
       "😀,A,B,5",
       [](ImportOptions&) {},
       ImportProblem::kIdNotBig5,
       {.Column = 1, .Row = 3},
       "row 3, column A: the ID \"😀\" has no Big5 form",
       "第 3 列 A 欄：學號「😀」有 Big5 沒有的字"},
      {"an ID of bytes that are no Big5 character",
       "\xC7\xAB\xFF,A,B,5",
       [](ImportOptions&) {},
       ImportProblem::kIdBadBytes,
       {.Column = 1, .Row = 3},
       "row 3, column A: the ID holds bytes that are no Big5 character",
       "第 3 列 A 欄：學號中有不成 Big5 字的位元組"},
      {"a criterion that is not a number",
       "S2,A,B,ten",
       [](ImportOptions&) {},
       ImportProblem::kCriterionNotANumber,
       {.Column = 4, .Row = 3},
       "row 3, column D: the criterion \"ten\" is not a number",
       "第 3 列 D 欄：效標「ten」不是數字"},
      {"an ID with a line break",
       "\"S\n2\",A,B,5",
       [](ImportOptions&) {},
       ImportProblem::kIdLineBreak,
       {.Column = 1, .Row = 3},
       "row 3, column A: the ID holds a line break",
       "第 3 列 A 欄：學號中有換行"},
      {"an ID too long for the control line",
       std::string(100, 'x') + ",A,B,5",
       [](ImportOptions&) {},
       ImportProblem::kIdTooLong,
       {.Column = 1, .Row = 3},
       "row 3, column A: the ID takes 100 bytes in Big5; at most 99 fit the data file",
       "第 3 列 A 欄：學號在 Big5 佔 100 個位元組，資料檔最多只容得下 99 個"},
      {"a key of the wrong length",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Key = "ABC"; },
       ImportProblem::kKeyLength,
       {},
       "the key has 3 answers for 2 response columns",
       "答案有 3 題，作答欄卻有 2 欄"},
      {"a key letter that is no answer",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Key = "AX"; },
       ImportProblem::kKeyNotAnAnswer,
       {},
       "the key holds \"X\", which is not an answer",
       "答案中的「X」不是答案"},
      {"a key row out of the table",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Key = "row:9"; },
       ImportProblem::kKeyRowOutside,
       {},
       "the key row \"row:9\" is not a row of the table (rows 1-3)",
       "答案列「row:9」不是表格中的列（表格有第 1-3 列）"},
      {"a key row with a cell that is no answer",
       "KEY,A,Z,5",
       [](ImportOptions& o) { o.Key = "row:3"; },
       ImportProblem::kBadKeyRow,
       {.Column = 3, .Row = 3},
       "the key: row 3, column C: \"Z\" is not an answer",
       "答案列有誤：第 3 列 C 欄：「Z」不是答案"},
      {"a key row with an item left blank",
       "KEY,A,,5",
       [](ImportOptions& o) { o.Key = "row:3"; },
       ImportProblem::kKeyRowBlank,
       {.Item = 2, .Row = 3},
       "the key row 3 has no answer for item 2",
       "答案列（第 3 列）沒有第 2 題的答案"},
      {"no key",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Key.clear(); },
       ImportProblem::kNoKey,
       {},
       "no key",
       "沒有答案：請寫出各題的答案（例如 ACBDA），或以 row:2 取第 2 列的答案"},
      {"options that are no digits",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Options = "4x"; },
       ImportProblem::kOptionsNotDigits,
       {},
       "the options are one digit 1-9 for every item or 2 digits, not \"4x\"",
       "選項數是一個 1-9 的數字（各題相同）或每題一個數字（共 2 個），不是「4x」"},
      {"a key above the options given",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Options = "41"; },
       ImportProblem::kKeyAboveOptions,
       {.Item = 2},
       "the key of item 2 is not one of its 1 options",
       "第 2 題的答案不在它的 1 個選項之內"},
      {"answers that are also the criterion",
       "S2,A,B,5",
       [](ImportOptions& o) { o.CriterionColumn = "C"; },
       ImportProblem::kColumnTwice,
       {.Column = 3},
       "column C cannot hold answers and something else",
       "C 欄不能既是作答欄又是其他的欄"},
      {"a criterion of two columns",
       "S2,A,B,5",
       [](ImportOptions& o) { o.CriterionColumn = "C-D"; },
       ImportProblem::kNotOneColumn,
       {},
       "the criterion is one column, not \"C-D\"",
       "效標欄只能是一欄，不是「C-D」"},
      {"a column that is none",
       "S2,A,B,5",
       [](ImportOptions& o) { o.IdColumns = "A1"; },
       ImportProblem::kNotAColumn,
       {},
       "\"A1\" is no column: give a number from 1 or a letter such as D or AG",
       "「A1」不是欄：欄以從 1 起的數字或 D、AG 這樣的字母表示"},
      {"no answers found",
       "S2,x,y,5",
       [](ImportOptions& o) { o.ResponseColumns.clear(); },
       ImportProblem::kNoResponses,
       {},
       "no column of answers was found",
       "找不到作答的欄：請指定作答欄"},
      {"no IDs found",
       "S2,A,B,5",
       [](ImportOptions& o) {
         o.IdColumns.clear();
         o.ResponseColumns = "A-C";
         o.Key = "AAB";
       },
       ImportProblem::kNoIds,
       {},
       "no column of IDs was found",
       "找不到學號的欄：請指定學號欄"},
      {"a label with a line break",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Label = "a\r\nb"; },
       ImportProblem::kLabelLineBreak,
       {},
       "the label holds a line break",
       "測驗別中有換行"},
      {"a label with no Big5 form",
       "S2,A,B,5",
       [](ImportOptions& o) { o.Label = "😀"; },
       ImportProblem::kLabelNotBig5,
       {},
       "the label \"😀\" has no Big5 form",
       "測驗別「😀」有 Big5 沒有的字"},
  };
  for (const auto& c : cases) {
    ImportOptions options = WithKey("AB");
    options.IdColumns = "A";
    options.ResponseColumns = "B-C";
    options.CriterionColumn = "D";
    c.change(options);
    const ImportOutcome outcome = TryImportTable(Utf8Table(table + c.extra_row + "\n"), options);
    ASSERT_TRUE(outcome.Error) << c.name << ": no error";
    const RunError& e = *outcome.Error;
    EXPECT_EQ(ProblemOf(e), c.problem) << c.name;
    EXPECT_EQ(e.Kind(), KindOf(c.problem)) << c.name;
    EXPECT_EQ(e.Place().Row, c.place.Row) << c.name;
    EXPECT_EQ(e.Place().Column, c.place.Column) << c.name;
    EXPECT_EQ(e.Place().Item, c.place.Item) << c.name;
    EXPECT_EQ(e.EnglishMessage(), c.message) << c.name;
    EXPECT_EQ(e.ChineseMessage(), c.chinese) << c.name;
    EXPECT_EQ(e.EnglishMessage().find("--"), std::string::npos) << c.name;
    EXPECT_TRUE(outcome.Data.Bytes.empty()) << c.name;
  }
  // A row that cannot become an examinee stops the import with status 1, the
  // options with status 2: the kinds keep them apart.
  EXPECT_EQ(KindOf(ImportProblem::kNotAnAnswer), ErrorKind::kRow);
  EXPECT_EQ(KindOf(ImportProblem::kNoRowLeft), ErrorKind::kRow);
  EXPECT_EQ(KindOf(ImportProblem::kKeyLength), ErrorKind::kOptions);
  EXPECT_EQ(KindOf(ImportProblem::kLabelLineBreak), ErrorKind::kOptions);
  EXPECT_EQ(KindOf(ImportProblem::kBadQuote), ErrorKind::kTable);
  EXPECT_EQ(ProblemOf(RunError::Input("not an integer")), ImportProblem::kNone);
}

// What was chosen before a failure comes back beside it, as the command line
// prints it.
TEST(TableImport, AFailureKeepsTheChoicesMadeBeforeIt) {
  const Table table = Utf8Table("ID,Q1,Q2\nS1,A,B\nS2,A,C\nS3,B,Z\n");
  const ImportOutcome bad_row = TryImportTable(table, WithKey("AB"));
  ASSERT_TRUE(bad_row.Error);
  EXPECT_EQ(bad_row.Error->Place().Row, 4);
  EXPECT_EQ(bad_row.Data.Choices,
            (std::vector<std::string>{"table: ASCII, comma-separated, 4 rows, row 1 the header",
                                      "ID: column A (ID)", "responses: columns B-C, 2 items"}));
  const ImportOutcome no_key = TryImportTable(table, WithKey(""));
  ASSERT_TRUE(no_key.Error);
  EXPECT_EQ(no_key.Data.Choices.size(), 2u);
  EXPECT_THROW(ImportTable(table, WithKey("")), RunError);
}

TEST(TableImport, TextsTheFacesShare) {
  const struct {
    std::vector<int> columns;
    std::string fields;  // as the window's and the page's fields take them
    std::string named;   // as the command line's choices name them
  } lists[] = {
      {{4}, "D", "column D"},          {{5, 6, 7, 8, 9}, "E-I", "columns E-I"},
      {{1, 2}, "A-B", "columns A-B"},  {{1, 3}, "A,C", "columns A, C"},
      {{3, 2}, "C,B", "columns C, B"}, {{26, 27, 28}, "Z-AB", "columns Z-AB"},
  };
  for (const auto& c : lists) {
    EXPECT_EQ(ColumnLetterList(c.columns), c.fields);
    EXPECT_EQ(ColumnsNamed(c.columns), c.named);
    EXPECT_EQ(ParseColumns(c.fields), c.columns) << c.fields;
  }
  const struct {
    const char* file;
    const char* label;
  } labels[] = {
      {"form.csv", "form"}, {"期中考.tsv", "期中考"}, {"a.b.csv", "a.b"}, {"plain", "plain"},
      {".csv", ".csv"},     {"form.", "form"},        {"😀.csv", ""},      {"..", ".."},
  };
  for (const auto& c : labels) EXPECT_EQ(LabelOfTableFile(c.file), c.label) << c.file;

  TableLayout layout;
  layout.IdColumns = {4};
  layout.ResponseColumns = {5, 6, 7, 8, 9};
  layout.HeaderRow = true;
  EXPECT_EQ(LayoutStatus(layout), "學號欄 D；作答欄 E-I；第 1 列為標題");
  layout.IdColumns = {1, 2};
  layout.CriterionColumn = 3;
  layout.KeyRow = 2;
  layout.HeaderRow = false;
  EXPECT_EQ(LayoutStatus(layout), "學號欄 A-B；作答欄 E-I；效標欄 C；答案在第 2 列；無標題列");

  EXPECT_EQ(OptionsStatus("4444"), "選項數 4");
  EXPECT_EQ(OptionsStatus("4455"), "選項數 4455（各題）");
  // The page's sentence under its preview: before the key is given, and after.
  // (Seat numbers 1-3 read as answers: the name is the ID.)
  const Table form = Utf8Table("座號,姓名,Q1,Q2,分數\n1,王,A,B,5\n2,李,C,,3\n3,張,9,B,4\n");
  ImportOptions options = WithKey("AB");
  options.CriterionColumn = "E";
  options.SkipBadRows = true;
  const TableLayout form_layout = DetectLayout(form, options);
  EXPECT_EQ(ImportSummary(form, form_layout, nullptr),
            "學號：B 欄（姓名）；作答：C-D 欄；效標：E 欄（分數）");
  const ImportedData data = ImportTable(form, options);
  EXPECT_EQ(ImportSummary(form, form_layout, &data),
            "學號：B 欄（姓名）；作答：C-D 欄，2 題；效標：E 欄（分數）；選項數：3；3 位學生");
  options.Options = "43";
  const ImportedData given = ImportTable(form, options);
  EXPECT_EQ(ImportSummary(form, form_layout, &given),
            "學號：B 欄（姓名）；作答：C-D 欄，2 題；效標：E 欄（分數）；選項數：43（各題）；"
            "3 位學生");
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
  std::vector<std::string> english, chinese;
  for (const RunError& row : data.Skipped) {
    english.push_back(row.EnglishMessage());
    chinese.push_back(row.ChineseMessage());
  }
  EXPECT_EQ(english,
            (std::vector<std::string>{"row 3, column C: \"Z\" is not an answer",
                                      "row 4, column B: the row has 1 columns, 3 are needed"}));
  EXPECT_EQ(chinese, (std::vector<std::string>{"第 3 列 C 欄：「Z」不是答案",
                                               "第 4 列 B 欄：這一列只有 1 欄，需要 3 欄"}));
  const auto lines = DataLines(data);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
            (std::vector<std::string>{"S112", "S422"}));

  options.SkipBadRows = false;
  EXPECT_EQ(KindRaised([&] { ImportTable(table, options); }), ErrorKind::kRow);
}

TEST(TableImport, VersionMapsThatCannotBeUsed) {
  const Table table = Utf8Table("ID,V,Q1,Q2\nS1,A,A,B\nS2,C,A,B\n");
  ImportOptions options = WithKey("AB");
  options.IdColumns = "A";
  options.ResponseColumns = "C-D";
  const struct {
    const char* map;
    int line;  // of the map, 0 for the whole map
    const char* message;
    const char* chinese;
  } bad_maps[] = {
      {"A 1 2\n", 0, "the version map has no line \"column COL\"",
       "版本對照表沒有指出版本欄的一行（column 欄）"},
      {"column B\n", 0, "the version map has no versions", "版本對照表沒有任何版本"},
      {"column B\nA 1 x\n", 2, "version map, line 2: \"x\" is not an item number",
       "版本對照表第 2 行：「x」不是題號"},
      {"column B\nA 1 2\nA 2 1\n", 3, "version map, line 3: version \"A\" is given twice",
       "版本對照表第 3 行：版本「A」出現了兩次"},
  };
  for (const auto& c : bad_maps) {
    try {
      ParseVersionMap(c.map);
      ADD_FAILURE() << c.map << " was read";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Kind(), ErrorKind::kOptions) << c.map;
      EXPECT_EQ(e.Place().Line, c.line) << c.map;
      EXPECT_EQ(e.EnglishMessage(), c.message) << c.map;
      EXPECT_EQ(e.ChineseMessage(), c.chinese) << c.map;
    }
  }
  options.Versions = ParseVersionMap("column B\nA 1 1\nC 2 1\n");
  EXPECT_EQ(ProblemOf(*TryImportTable(table, options).Error),
            ImportProblem::kVersionNotPermutation);  // item 1 twice
  options.Versions = ParseVersionMap("column B\nA 1 2\n");
  const ImportOutcome unknown = TryImportTable(table, options);
  ASSERT_TRUE(unknown.Error) << "an unknown version was read";
  EXPECT_EQ(unknown.Error->EnglishMessage(), "row 3, column B: \"C\" is not a version of the map");
  EXPECT_EQ(unknown.Error->ChineseMessage(), "第 3 列 B 欄：「C」不是版本對照表中的版本");
}

}  // namespace
}  // namespace vodeza
