// Row conversion, the last part of an import: the answers of a row in the
// master order of the items, and each examinee row as the data file's line
// holds it (ID, answers, criterion), checked against the items' options.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/import_options.h"
#include "input/table_cells.h"
#include "input/table_layout.h"

namespace vodeza {

// One answer of the table as the data file writes it.
struct Answer {
  char Digit = 0;
  bool IsOption = false;  // an option chosen, not a blank or a code
};

// How a row holds its answers.
struct AnswerShape {
  int Items = 0;
  bool AnswerStrings = false;  // one column of answer strings, else one column per item
};

// The answers of `row` in master item order (the order of its version in the
// map, if there is one). Raises a RunError of kind kRow naming the cell.
std::vector<Answer> RowAnswers(const TableCells& cells, const ImportOptions& options,
                               const ImportLayout& layout, AnswerShape shape, int row);

// An examinee's row as the data file writes it.
struct ExamineeRow {
  int Row = 0;
  std::string Id;  // code page 950
  std::vector<Answer> Answers;
  std::string Criterion;
};

struct ExamineeRows {
  std::vector<ExamineeRow> Rows;
  std::vector<RunError> Skipped;  // the rows left out (SkipBadRows), in order
};

// The examinee rows of `layout`, their answers checked against `given_options`
// (one digit per item; empty when the options are the highest answer of the
// table).
// A row that cannot become an examinee line raises a RunError of kind kRow
// naming its cell, or is left out and listed when `options` says so.
ExamineeRows ConvertRows(const TableCells& cells, const ImportOptions& options,
                         const ImportLayout& layout, AnswerShape shape,
                         std::string_view given_options);

}  // namespace vodeza
