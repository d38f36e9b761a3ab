// Layout detection, the first part of an import: which columns of a table
// hold the IDs, the answers, the criterion and the version, which row holds
// the key, whether row 1 holds headings, and which rows are examinees. What
// the options name is taken as named; the rest is detected from the cells.
#pragma once

#include <string>
#include <vector>

#include "input/import_options.h"
#include "input/table_cells.h"

namespace vodeza {

// The columns and rows an import reads, as the faces show them.
struct TableLayout {
  std::vector<int> IdColumns;
  std::vector<int> ResponseColumns;
  int CriterionColumn = 0;  // 0: none
  int KeyRow = 0;           // 0: the key is given as answers
  bool HeaderRow = false;   // row 1 holds headings
};

// The layout with what the later parts of the import need beyond it.
struct ImportLayout {
  TableLayout Layout;
  int VersionColumn = 0;      // 0: one version
  std::vector<int> DataRows;  // the examinee rows in order: no heading, key or empty row
};

// The layout of `cells` under `options`; appends to `choices` the lines
// saying what was chosen (the table, the ID, criterion and version columns),
// each as soon as it is known, so that a failure leaves those made before
// it. Raises a RunError of kind kOptions for columns that cannot be read, do
// not fit or are not found, kRow for an empty table.
ImportLayout DetectImportLayout(const TableCells& cells, const ImportOptions& options,
                                std::vector<std::string>& choices);

}  // namespace vodeza
