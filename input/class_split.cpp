/*
 * Splits a grade's table into classes and imports each one. DetectImportLayout runs once over the
 * whole table, and its result is written back into a copy of the options as explicit ID, response
 * and criterion columns and a header flag, so every class is read the same way. Examinee rows are
 * grouped by their trimmed class cell. Two classes whose file names differ only in ASCII case are
 * refused. Each class is then imported from a copy of the table in which every other row is
 * cleared. A failure is stored in GradeImport::Error and returned at once instead of being thrown.
 */
#include "input/class_split.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/text.h"
#include "input/import_texts.h"
#include "input/table_cells.h"

namespace vodeza {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Lowers ASCII letters only; bytes of multi-byte UTF-8 characters pass through unchanged.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::string ClassFileName(std::string_view class_name) {
  std::string name;
  for (const char c : class_name) {
    const auto byte = static_cast<unsigned char>(c);
    // Checked byte by byte, so UTF-8 bytes of 0x80 and up are kept; for example "3/1" becomes
    // "3_1".
    const bool forbidden = byte < 0x20 || byte == 0x7F ||
                           std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
    name += forbidden ? '_' : c;
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  // A name made only of blanks and dots ends up empty here.
  if (name.empty()) return "class";
  // Windows keeps these names for devices, with any extension after them.
  static constexpr std::array<std::string_view, 22> kDevices = {
      "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
      "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
  // The stem runs to the first dot and is compared without case, so "Com1.a" becomes "_Com1.a"; a
  // name with no dot is its own stem.
  const std::string stem = Lower(name.substr(0, name.find('.')));
  if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end()) name.insert(0, "_");
  return name;
}

GradeImport ImportGrade(const Table& table, const ImportOptions& options) {
  GradeImport grade;
  // The layout of the whole table, then the same for every class.
  const TableCells cells(table, options);
  TableLayout layout;
  try {
    // A layout failure leaves ClassNames and Classes empty.
    layout = DetectImportLayout(cells, options, grade.Choices).Layout;
  } catch (const RunError& e) {
    grade.Error = e;
    return grade;
  }
  if (layout.KeyRow) grade.Choices.push_back("key: row " + std::to_string(layout.KeyRow));
  grade.Choices.push_back("responses: " + ColumnsNamed(layout.ResponseColumns));
  // Only the first column of the list is used. An empty or malformed list makes ParseColumns raise
  // here, outside the try, so that error is thrown rather than stored in Error.
  const int class_column = ParseColumns(options.ClassColumn).front();
  grade.Choices.push_back("classes: " + ColumnsNamed({class_column}));
  ImportOptions each = options;
  each.IdColumns = ColumnLetterList(layout.IdColumns);
  each.ResponseColumns = ColumnLetterList(layout.ResponseColumns);
  each.CriterionColumn =
      layout.CriterionColumn ? ColumnLetterList({layout.CriterionColumn}) : std::string();
  each.Header = layout.HeaderRow ? HeaderRow::kYes : HeaderRow::kNo;

  // The examinee rows of each class, in the order the classes first appear.
  std::vector<std::string> classes;
  std::map<std::string, std::vector<size_t>> rows_of;  // 0-based rows
  for (size_t r = 0; r < table.Rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    // The header row, the key row and empty rows are not examinees and belong to no class.
    if ((layout.HeaderRow && row == 1) || row == layout.KeyRow || cells.IsEmptyRow(row)) continue;
    const std::string name(Trimmed(cells.Cell(row, class_column)));
    if (name.empty()) {
      grade.RowsWithoutClass.push_back(row);
      continue;
    }
    // The classes list records first appearance, while rows_of holds 0-based row indices.
    if (!rows_of.count(name)) classes.push_back(name);
    rows_of[name].push_back(r);
  }
  grade.ClassNames = classes;
  std::map<std::string, std::string> file_of;  // lowered file name -> class
  for (const std::string& name : classes) {
    const std::string file = ClassFileName(name) + ".txt";
    // Keyed by the lowered file name, so "A班" and "a班" both map to "a班.txt" and the second is
    // refused.
    const auto [at, fresh] = file_of.emplace(Lower(file), name);
    if (!fresh) {
      // Placed at the second class's first row, in the class column; the
      // Chinese text names both classes' first rows.
      const auto first_row = [&rows_of](const std::string& of) {
        // Each name passed here is a key of rows_of, so operator[] adds no entry.
        return static_cast<int>(rows_of[of].front()) + 1;
      };
      const int row = first_row(name);
      grade.Error = ImportFailure(
          ImportProblem::kClassesOfOneFileName, {.Column = class_column, .Row = row},
          "the classes " + QuotedText(at->second) + " and " + QuotedText(name) +
              " would both be written to " + file,
          "班級" + QuotedText(at->second, "「", "」") + "（第 " +
              std::to_string(first_row(at->second)) + " 列）與" + QuotedText(name, "「", "」") +
              "（第 " + std::to_string(row) + " 列）的資料檔同名 (" + file + ")：請先改正班級欄");
      return grade;
    }
  }

  // Each class from the table with the other classes' rows left empty: row
  // numbers stay the table's.
  for (const std::string& name : classes) {
    // Rows are cleared, not erased, so row numbers in a class's messages stay those of the whole
    // table; rows without a class are cleared too.
    Table own = table;
    for (const auto& [other, rows] : rows_of) {
      if (other == name) continue;
      for (const size_t r : rows) own.Rows[r].clear();
    }
    for (const int row : grade.RowsWithoutClass) own.Rows[static_cast<size_t>(row) - 1].clear();
    ClassImport result{name, ClassFileName(name) + ".txt", TryImportTable(own, each)};
    // The failing class is still kept in Classes with its outcome; the classes after it are not
    // imported.
    if (result.Import.Error) {
      grade.Error = result.Import.Error;
      grade.Classes.push_back(std::move(result));
      return grade;
    }
    grade.Classes.push_back(std::move(result));
  }
  return grade;
}

}  // namespace vodeza
