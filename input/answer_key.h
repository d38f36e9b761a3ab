// The key and the versions, the middle part of an import: the key read from
// the answers given or from the table's key row, the number of items and how
// the rows hold their answers, the options given for each item checked
// against the key, and the version map checked against the items.
#pragma once

#include <string>
#include <vector>

#include "input/import_options.h"
#include "input/table_cells.h"
#include "input/table_layout.h"
#include "input/table_rows.h"

namespace vodeza {

struct AnswerKey {
  AnswerShape Shape;
  std::string Digits;  // one option digit per item, in master order
  // The options of each item as given, one digit per item; empty when they
  // are to be the highest answer of the table.
  std::string GivenOptions;
};

// The key of an import laid out as `layout`; appends to `choices` the lines
// saying where the key and the answers are. Raises a RunError of kind kOptions
// for a key, options or a version map that do not fit the table.
AnswerKey ReadAnswerKey(const TableCells& cells, const ImportOptions& options,
                        const ImportLayout& layout, std::vector<std::string>& choices);

}  // namespace vodeza
