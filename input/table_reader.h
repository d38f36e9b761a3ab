// Reading a table exported by a spreadsheet, an online form or an answer-sheet
// scanner: CSV or TSV in UTF-8 (with or without a byte-order mark) or Big5.
//
// Fields follow RFC 4180 (quotes around fields holding the delimiter, quotes
// or line breaks; a quote inside written twice), parsed by libcsv. The
// delimiter is the one of comma, tab and semicolon that the first record
// holds most often. Cells keep the bytes of the file: nothing is trimmed, so
// an answer string keeps its trailing blanks. Rows are numbered as a
// spreadsheet numbers them: an empty line is a row of no cells, and a record
// holding a quoted line break is still one row.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "input/input_encoding.h"

namespace vodeza {

struct Table {
  std::vector<std::vector<std::string>> Rows;  // cells in the file's encoding
  bool Utf8 = false;                           // else code page 950
  char Delimiter = ',';
  std::optional<std::string> Sheet;  // a workbook's sheet the table was read from
};

// The bytes of a table file as rows of cells. `encoding` decides as for data
// files: kAuto reads UTF-8 when the bytes start with the byte-order mark or
// are well-formed UTF-8 holding a byte above 0x7F, else code page 950. A
// UTF-16 file (as "Unicode text" exports write it) is read through UTF-8.
// A table that cannot be read raises a RunError of kind kTable at its row
// (input/import_problem.h), its texts naming the row ("row 4: ..."): quoting
// that is not RFC 4180, bytes that are not UTF-8 (or UTF-16) where the table
// must be, or more than 16777216 cells and rows (far beyond any table of
// answers).
// An Excel workbook (.xlsx) is read by ReadWorkbook (input/workbook_reader.h):
// its sheet `sheet`, the first when empty; a text table has no sheets and
// takes none.
Table ReadTable(std::string_view bytes, InputEncoding encoding, const std::string& sheet = {});

// A cell as UTF-8; bytes of a code page 950 table that are no Big5 character
// become U+FFFD.
std::string CellUtf8(const Table& table, std::string_view cell);

// The "A", "B", ... "AA" name a spreadsheet gives the 1-based column.
std::string ColumnLetters(int column);

}  // namespace vodeza
