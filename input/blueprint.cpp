/*
 * Reads a blueprint table through ReadTable, turning any failure to read it into a kUnreadable
 * error, and takes the first row that is not empty as the header. ReadHeader sorts that row's
 * named columns into the item column, an optional description column and one or two dimension
 * columns. Each later row that is not empty becomes a BlueprintItem whose number ItemNumber
 * checks, with one value per dimension in header order. A map from item number to row catches an
 * item listed twice. Every fault goes through Raise, which stores the BlueprintProblem as an int
 * that BlueprintProblemOf maps back; CheckBlueprintItems runs separately, once the test's item
 * count is known.
 */
#include "input/blueprint.h"

#include <algorithm>
#include <map>
#include <optional>

#include "base/text.h"
#include "input/records.h"
#include "input/table_cells.h"
#include "input/table_reader.h"

namespace vodeza {
namespace {

constexpr std::string_view kItemHeader = "題號";
constexpr std::string_view kItemHeaderEnglish = "item";
constexpr std::string_view kDescriptionHeader = "說明";

// The blueprint's fault at `row`, its texts led by the row.
[[noreturn]] void Raise(BlueprintProblem problem, int row, const std::string& english,
                        const std::string& chinese) {
  // The row appears both in the message texts and in the error's place, and the problem is carried
  // as its int value so BlueprintProblemOf can read it back.
  const std::string number = std::to_string(row);
  throw RunError::Worded(ErrorKind::kBlueprint, "row " + number + ": " + english, {.Row = row},
                         "細目表第 " + number + " 列：" + chinese, static_cast<int>(problem));
}

// A cell as UTF-8 without the blanks around it; empty past the end of its row.
std::string Cell(const Table& table, size_t row, size_t column) {
  // Rows may be ragged, so a column past the end of a short row reads as an empty cell instead of
  // indexing out of range.
  const std::vector<std::string>& cells = table.Rows[row];
  if (column >= cells.size()) return {};
  return std::string(TrimBlanks(CellUtf8(table, cells[column])));
}

// Cell trims blanks, so a row whose cells hold only blanks counts as empty; so does a row with no
// cells at all.
bool IsEmptyRow(const Table& table, size_t row) {
  for (size_t c = 0; c < table.Rows[row].size(); ++c) {
    if (!Cell(table, row, c).empty()) return false;
  }
  return true;
}

// Matches 題號 exactly, or item in any ASCII case: only the name's letters are lowered before
// comparing with the lowercase constant, so "Item" and "ITEM" match. The sizes are compared first
// because std::equal with three iterators reads only as far as the name does.
bool IsItemHeader(std::string_view name) {
  if (name == kItemHeader) return true;
  return name.size() == kItemHeaderEnglish.size() &&
         std::equal(name.begin(), name.end(), kItemHeaderEnglish.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// The columns the header row names.
struct HeaderColumns {
  size_t Item = 0;
  std::optional<size_t> Description;
  std::vector<size_t> Dimensions;
  std::vector<std::string> DimensionNames;
};

HeaderColumns ReadHeader(const Table& table, size_t row) {
  // The 1-based row, as a spreadsheet numbers it, used in every message of the header.
  const int number = static_cast<int>(row) + 1;
  std::optional<size_t> item;
  HeaderColumns columns;
  std::vector<std::string> names;
  for (size_t c = 0; c < table.Rows[row].size(); ++c) {
    const std::string name = Cell(table, row, c);
    if (name.empty()) continue;
    // A second item column is refused even when its spelling differs from the first (題號 then
    // Item), because item is already set by then; a repeated 說明 is caught by the list of names.
    if (std::find(names.begin(), names.end(), name) != names.end() ||
        (item && IsItemHeader(name))) {
      Raise(BlueprintProblem::kNameTwice, number,
            "the column name " + QuotedText(name) + " is given twice",
            "欄名" + QuotedText(name, "「", "」") + "出現了兩次");
    }
    names.push_back(name);
    if (IsItemHeader(name)) {
      item = c;
    } else if (name == kDescriptionHeader) {
      columns.Description = c;
    } else {
      // Every other named column is a dimension, left to right; Dimensions and DimensionNames stay
      // parallel. A column with an empty header has no role, and its cells are never read.
      columns.Dimensions.push_back(c);
      columns.DimensionNames.push_back(name);
    }
  }
  if (!item) {
    Raise(BlueprintProblem::kNoItemColumn, number,
          "no column is headed 題號 or item: the first row names the columns",
          "找不到「題號」欄：第一列要寫欄名，例如「題號」「單元」「認知層次」");
  }
  columns.Item = *item;
  if (columns.Dimensions.empty()) {
    Raise(BlueprintProblem::kNoDimension, number,
          "no column of a dimension (such as 單元 or 認知層次) beside the item numbers",
          "除了「題號」與「說明」之外，至少要有一欄分類，例如「單元」或「認知層次」");
  }
  if (columns.Dimensions.size() > 2) {
    Raise(BlueprintProblem::kTooManyDimensions, number,
          std::to_string(columns.Dimensions.size()) +
              " columns of dimensions: a blueprint has one or two (content and level)",
          "有 " + std::to_string(columns.Dimensions.size()) +
              " 欄分類：細目表最多兩欄分類 (內容與認知層次)");
  }
  return columns;
}

// The item number of a cell: digits only, from 1 up, at most kMaxItems.
int32_t ItemNumber(const std::string& cell, int row) {
  const bool digits = !cell.empty() && std::all_of(cell.begin(), cell.end(),
                                                   [](char c) { return c >= '0' && c <= '9'; });
  // A run of zeros such as "000" has no significant digit, so it is refused like a non-digit,
  // since item numbers start at 1. For "007", first is 2 and the number is 7.
  const size_t first = digits ? cell.find_first_not_of('0') : std::string::npos;
  if (!digits || first == std::string::npos) {
    Raise(BlueprintProblem::kNotAnItemNumber, row,
          "the item number " + QuotedText(cell) + " is no whole number from 1 up",
          "題號" + QuotedText(cell, "「", "」") + "不是從 1 起的整數");
  }
  const std::string_view significant = std::string_view(cell).substr(first);
  // Four or more significant digits are refused before stoi runs, so a long run of digits cannot
  // overflow it.
  if (significant.size() > 3 || std::stoi(std::string(significant)) > kMaxItems) {
    const std::string most = std::to_string(kMaxItems);
    Raise(BlueprintProblem::kItemOutside, row,
          "item " + std::string(significant) + " is past the " + most + " items a test can have",
          "第 " + std::string(significant) + " 題超過測驗最多的 " + most + " 題");
  }
  return std::stoi(std::string(significant));
}

}  // namespace

// A failure to read the table keeps the reader's English text and place, and prefixes the Chinese
// text, under kUnreadable.
Blueprint ReadBlueprint(std::string_view bytes, InputEncoding encoding, const std::string& sheet) {
  Table table;
  try {
    table = ReadTable(bytes, encoding, sheet);
  } catch (const RunError& e) {
    throw RunError::Worded(ErrorKind::kBlueprint, e.EnglishMessage(), e.Place(),
                           "細目表無法讀取：" + e.ChineseMessage(),
                           static_cast<int>(BlueprintProblem::kUnreadable));
  }
  // Leading empty rows are skipped; the header is the first row that is not empty.
  size_t header = 0;
  while (header < table.Rows.size() && IsEmptyRow(table, header)) ++header;
  // No rows, or only empty rows: reported at row 1.
  if (header == table.Rows.size()) {
    Raise(BlueprintProblem::kEmpty, 1, "the table is empty: its first row names the columns",
          "表格是空的：第一列要寫欄名，例如「題號」「單元」「認知層次」");
  }
  const HeaderColumns columns = ReadHeader(table, header);
  Blueprint blueprint;
  blueprint.Dimensions = columns.DimensionNames;
  // Maps each item number to the row that first listed it, so a duplicate can name the earlier
  // row.
  std::map<int32_t, int32_t> rows_of_items;
  for (size_t r = header + 1; r < table.Rows.size(); ++r) {
    if (IsEmptyRow(table, r)) continue;
    BlueprintItem item;
    item.Row = static_cast<int32_t>(r) + 1;
    item.ItemNo = ItemNumber(Cell(table, r, columns.Item), item.Row);
    const auto [first, added] = rows_of_items.emplace(item.ItemNo, item.Row);
    if (!added) {
      const std::string number = std::to_string(item.ItemNo);
      const std::string row = std::to_string(first->second);
      Raise(BlueprintProblem::kItemTwice, item.Row,
            "item " + number + " is listed twice (also in row " + row + ")",
            "第 " + number + " 題重複了 (第 " + row + " 列也有)");
    }
    // Values holds one entry per dimension, possibly empty; an empty value leaves the item
    // unclassified in that dimension.
    for (const size_t c : columns.Dimensions) item.Values.push_back(Cell(table, r, c));
    if (columns.Description) item.Description = Cell(table, r, *columns.Description);
    blueprint.Items.push_back(std::move(item));
  }
  return blueprint;
}

// Checks only the upper bound, since ItemNumber already refused anything below 1; the first item
// in table order past item_count is the one raised.
void CheckBlueprintItems(const Blueprint& blueprint, int item_count) {
  for (const BlueprintItem& item : blueprint.Items) {
    if (item.ItemNo <= item_count) continue;
    const std::string number = std::to_string(item.ItemNo);
    const std::string count = std::to_string(item_count);
    Raise(BlueprintProblem::kItemOutside, item.Row,
          "item " + number + " is not an item of the test, whose items are 1 to " + count,
          "第 " + number + " 題不在測驗之內 (測驗是第 1 至 " + count + " 題)");
  }
}

BlueprintProblem BlueprintProblemOf(const RunError& error) {
  const int problem = error.Problem();
  // Any other kind of error, or a problem number outside 1 to kItemTwice, reads as kNone.
  if (error.Kind() != ErrorKind::kBlueprint || problem <= 0 ||
      problem > static_cast<int>(BlueprintProblem::kItemTwice)) {
    return BlueprintProblem::kNone;
  }
  return static_cast<BlueprintProblem>(problem);
}

}  // namespace vodeza
