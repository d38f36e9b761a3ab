// A test's blueprint (雙向細目表): which content unit and which cognitive
// level each item belongs to, read from a table the teacher keeps beside the
// test.
//
// The table is read as the import reads a table of answers (`ReadTable`: CSV
// or TSV in UTF-8 or Big5, or an Excel workbook's sheet). Its first row that
// is not empty names the columns: `題號` (or `item`) holds the item numbers,
// `說明` (optional) the text of an item's objective, and every other column
// with a name is a dimension of the blueprint, one or two of them (the first
// the content, the second the level, as `單元` and `認知層次`). Each row after
// it is one item; an empty row is skipped, and an item the table does not
// list is unclassified. Every fault of the table is a RunError of kind
// kBlueprint naming its row, with the problem it is (`BlueprintProblemOf`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "input/input_encoding.h"

namespace vodeza {

// What the items a blueprint does not place are listed under, in each
// dimension.
inline constexpr std::string_view kUnclassified = "未分類";

// The mastery percent a student must reach on an objective, unless a face
// is told another.
inline constexpr double kDefaultMastery = 60;

struct BlueprintItem {
  int32_t ItemNo = 0;
  // One value per dimension (UTF-8, without the blanks around it); an empty
  // cell leaves the item unclassified in that dimension.
  std::vector<std::string> Values;
  std::string Description;  // the 說明 column's text (UTF-8); may be empty
  int32_t Row = 0;          // the table's row, as a spreadsheet numbers it
};

struct Blueprint {
  std::vector<std::string> Dimensions;  // one or two names (UTF-8), in the table's order
  std::vector<BlueprintItem> Items;     // in the table's order, each item once
};

enum class BlueprintProblem {
  kNone,               // not a fault of a blueprint
  kUnreadable,         // the table itself cannot be read (its quoting, its encoding, a workbook)
  kEmpty,              // a table of no cells
  kNoItemColumn,       // no column is headed 題號 or item
  kNameTwice,          // a column's name given twice
  kNoDimension,        // no column besides the item numbers and the descriptions
  kTooManyDimensions,  // more than two dimension columns
  kNotAnItemNumber,    // an item cell that is no whole number from 1 up
  kItemOutside,        // an item number beyond the test's items
  kItemTwice,          // an item listed twice
};

// The blueprint of a table's bytes. `encoding` and `sheet` as for ReadTable.
// Raises a kBlueprint RunError at the row at fault; a table that cannot be
// read at all is kUnreadable, its texts those of the table's reading.
Blueprint ReadBlueprint(std::string_view bytes, InputEncoding encoding,
                        const std::string& sheet = {});

// Raises the kItemOutside error of the first row whose item number is past
// `item_count`.
void CheckBlueprintItems(const Blueprint& blueprint, int item_count);

// The problem `error` is, or kNone when it is no fault of a blueprint.
BlueprintProblem BlueprintProblemOf(const RunError& error);

}  // namespace vodeza
