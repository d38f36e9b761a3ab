// The cells of a table of answers as the import's parts read them: as UTF-8
// text, without the blanks around them, as answers and codes; and the error
// of one cell, which names its row and column.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input/import_options.h"
#include "input/import_problem.h"
#include "input/table_reader.h"

namespace vodeza {

// `text` without the blanks, tabs and line breaks around it.
std::string_view TrimBlanks(std::string_view text);

// Bytes of the UTF-8 character starting `text` (1 for a stray byte).
size_t Utf8CharLength(std::string_view text);

// Characters of a UTF-8 text: an answer string counts characters, not bytes.
int CharacterCount(std::string_view text);

// The option digit ('1'-'9') of an answer cell (UTF-8), after blanks around
// it are dropped; nothing for a cell that is no answer. Empty cells and the
// codes are not answers.
std::optional<char> AnswerDigit(std::string_view cell);

// The number of a criterion cell, blanks around it dropped: forms write a
// score as "7 / 10", whose points are the criterion.
std::string CriterionText(std::string_view cell);

// A table's cells by 1-based row and column, and what they read as under the
// blank and omit codes of an import.
class TableCells {
 public:
  TableCells(const Table& table, const ImportOptions& options);

  const Table& Source() const { return table_; }
  int RowCount() const { return static_cast<int>(table_.Rows.size()); }
  int ColumnCount() const;  // of the widest row
  int Width(int row) const;
  // The cell as UTF-8; empty past the end of its row.
  std::string Cell(int row, int column) const;
  // The cell's bytes as the file holds them; the row must reach the column.
  std::string_view Bytes(int row, int column) const;
  bool IsEmptyRow(int row) const;

  // A cell holding just the blank or the omit code (trimmed).
  bool IsCode(std::string_view trimmed) const;
  // An answer, a code or nothing.
  bool IsAnswerLike(std::string_view cell) const;
  // An answer string: every character an answer, a code or a blank.
  bool IsAnswerString(std::string_view cell) const;

 private:
  const Table& table_;
  char blank_code_;
  char omit_code_;
};

// Raises `problem` at the cell in `row` and `column`, its texts led by the
// place ("row 3, column C: " and "第 3 列 C 欄："); `item` joins the place
// when the problem concerns one item.
[[noreturn]] void RaiseAtCell(ImportProblem problem, int row, int column,
                              const std::string& english, const std::string& chinese, int item = 0);

}  // namespace vodeza
