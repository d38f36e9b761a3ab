// A table as cells, one description of a table that every writer of it
// reads: the CSV files, the workbooks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vodeza {

// A cell of a table as the CSV tables hold it: empty (null), a number (the
// double its CSV text reads back as, so that a workbook's numbers are the
// CSV's), a truth, or a text (UTF-8).
struct TableCell {
  enum class Kind : uint8_t { kEmpty, kNumber, kTruth, kText };
  Kind Type = Kind::kEmpty;
  double Number = 0;  // also the truth, 1 or 0
  std::string Text;   // a text; a number's CSV text where the table keeps it
  static TableCell Of(double number) { return {Kind::kNumber, number, {}}; }
  // A number with the text the CSV writes for it ("40", "9.0").
  static TableCell Of(double number, std::string text) {
    return {Kind::kNumber, number, std::move(text)};
  }
  static TableCell OfTruth(bool truth) { return {Kind::kTruth, truth ? 1.0 : 0.0, {}}; }
  static TableCell OfText(std::string text) { return {Kind::kText, 0, std::move(text)}; }
};

// A table as cells: its columns named as the CSV header names them, and its
// rows, each a cell a column.
struct CellTable {
  std::vector<std::string> Columns;
  std::vector<std::vector<TableCell>> Rows;
};

// The table as CSV: UTF-8 with a byte-order mark, the header row of its
// column names, CR LF line ends, fields quoted when they hold a comma, a
// quote or a line break, an empty cell an empty field, a number its text.
std::string CsvOf(const CellTable& table);

}  // namespace vodeza
