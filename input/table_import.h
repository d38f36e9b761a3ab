// Turning a table of answers (see table_reader.h) into an analysis data file.
//
// One row is one examinee: an ID from one or more columns, one answer per item
// (or one answer string holding them all) and, when asked, a criterion. An
// answer is a letter A-E (either case, also full-width), a digit 1-9, or a
// form's "A. text" option, whose leading letter counts; letters become the
// option digits 1-5 that the item analysis counts. An empty cell is the blank
// code. The result is the data file's text in code page 950 with CR LF: the
// control line, the key, the options, the label and the examinee lines, IDs
// padded with blanks to the longest ID in bytes. Anything that cannot become a
// data file raises ImportError naming the row and column; nothing is written
// by halves.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input/table_reader.h"

namespace vodeza {

enum class HeaderRow { kAuto, kYes, kNo };

// Tests given in several versions, the items of each in another order: the
// column naming a row's version, and for each version the master item number
// of each of its answers, in column order.
struct VersionMap {
  std::string Column;
  std::map<std::string, std::vector<int>> MasterItems;
};

// A map file: lines of blank- or comma-separated words, '#' starting a
// comment. "column COL" names the version column; every other line is a
// version's name followed by the master item numbers of its answers.
// Throws ImportError (kind kUsage) naming the line.
VersionMap ParseVersionMap(std::string_view text);

struct ImportOptions {
  // Columns as 1-based numbers or spreadsheet letters, with ranges "4-33" or
  // "D-AG", joined by commas. Empty: detected (IDs, responses) or none.
  std::string IdColumns;
  std::string ResponseColumns;
  std::string CriterionColumn;
  // The answer string ("ABDC..." or "2143..."), or "row:N" for the table row
  // holding the key (that row is then no examinee).
  std::string Key;
  std::string Label;    // UTF-8; must have a Big5 form
  std::string Options;  // one digit for every item, K digits, or empty: the highest seen
  char BlankCode = '0';
  char OmitCode = '9';
  HeaderRow Header = HeaderRow::kAuto;
  bool SkipBadRows = false;
  bool Utf8Output = false;  // the data file in UTF-8 rather than code page 950
  std::optional<VersionMap> Versions;
};

class ImportError : public std::runtime_error {
 public:
  enum Kind {
    kUsage,   // the options do not fit the table (a key of the wrong length, ...)
    kBadRow,  // a row of the table cannot become an examinee line
  };
  ImportError(Kind kind, const std::string& message, int row = 0, int column = 0);
  Kind kind() const { return kind_; }
  int Row() const { return row_; }        // 1-based; 0 when no row is concerned
  int Column() const { return column_; }  // 1-based; 0 when no column is concerned

  std::vector<std::string> Choices;  // what was chosen before the error (UTF-8)

 private:
  Kind kind_;
  int row_;
  int column_;
};

struct ImportedData {
  std::string Bytes;                 // the data file, code page 950 or UTF-8, CR LF
  std::vector<std::string> Choices;  // UTF-8 lines saying what was chosen and detected
  std::vector<std::string> Skipped;  // UTF-8: one line per row left out (SkipBadRows)
  int Items = 0;
  int Examinees = 0;
  int IdLength = 0;
};

// The data file of `table`. Throws ImportError.
ImportedData ImportTable(const Table& table, const ImportOptions& options);

// The columns and rows an import reads, detected where `options` leaves them
// open; the key itself is not read. Throws ImportError.
struct TableLayout {
  std::vector<int> IdColumns;
  std::vector<int> ResponseColumns;
  int CriterionColumn = 0;  // 0: none
  int KeyRow = 0;           // 0: the key is given as answers
  bool HeaderRow = false;   // row 1 holds headings
};
TableLayout DetectLayout(const Table& table, const ImportOptions& options);

// The option digit ('1'-'9') of an answer cell (UTF-8), after blanks around
// it are dropped; nothing for a cell that is no answer. Empty cells and the
// codes are not answers.
std::optional<char> AnswerDigit(std::string_view cell);

// 1-based column numbers of a list such as "2,3", "D-AG" or "4-33". Throws
// ImportError (kUsage).
std::vector<int> ParseColumns(std::string_view list);

}  // namespace vodeza
