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
// data file is a RunError of the import (input/import_problem.h) naming the
// row and column; nothing is written by halves.
//
// An import runs in three parts, each a unit of its own: layout detection
// (table_layout.h), the key and the versions (answer_key.h), and row
// conversion (table_rows.h). This unit joins them and writes the data file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "input/import_options.h"
#include "input/import_problem.h"
#include "input/table_cells.h"
#include "input/table_layout.h"
#include "input/table_reader.h"

namespace vodeza {

struct ImportedData {
  std::string Bytes;                 // the data file, code page 950 or UTF-8, CR LF
  std::vector<std::string> Choices;  // UTF-8 lines saying what was chosen and detected
  std::vector<RunError> Skipped;     // the rows left out (SkipBadRows), in order
  // The options of each item, one digit per item: as given, else the highest
  // answer of the table (the key included) for every item.
  std::string Options;
  int Items = 0;
  int Examinees = 0;
  int IdLength = 0;
};

// How an import ended: the data file, or the failure that stopped it.
struct ImportOutcome {
  // The data file; after a failure only its Choices, those made before it.
  ImportedData Data;
  std::optional<RunError> Error;  // the failure, if the import stopped
};

// The data file of `table`, or the failure that stopped it; an import's
// failure is returned, not raised.
ImportOutcome TryImportTable(const Table& table, const ImportOptions& options);

// The data file of `table`; raises the import's failure.
ImportedData ImportTable(const Table& table, const ImportOptions& options);

// The columns and rows an import reads, detected where `options` leaves them
// open; the key itself is not read. Raises the import's failure.
TableLayout DetectLayout(const Table& table, const ImportOptions& options);

}  // namespace vodeza
