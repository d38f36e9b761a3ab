/*
 * Builds the UTF-8 texts that name an import's columns, options, label and results for the faces.
 * ColumnLetterList underlies every column list. ColumnsWithHeadings and ColumnsSummary feed both
 * ImportSummary and GradeSummary. OneCount decides between one count and a digit per item, for
 * both OptionsStatus and OptionsSummary. Each function only reads the table, layout or grade it is
 * given.
 */
#include "input/import_texts.h"

#include <algorithm>

#include "base/text.h"

namespace vodeza {

std::string ColumnLetterList(const std::vector<int>& columns, std::string_view separator) {
  if (columns.empty()) return {};
  // A run needs two or more columns, sorted, with no gap: {5,6,7,8,9} spans 9-5+1 = 5 = size and
  // gives "E-I"; {5,7,6} also spans 3 but is unsorted, so it gives "E,G,F".
  const bool run = columns.size() > 1 &&
                   columns.back() - columns.front() + 1 == static_cast<int>(columns.size()) &&
                   std::is_sorted(columns.begin(), columns.end());
  if (run) return ColumnLetters(columns.front()) + "-" + ColumnLetters(columns.back());
  std::string list;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) list += separator;
    list += ColumnLetters(columns[i]);
  }
  return list;
}

std::string ColumnsNamed(const std::vector<int>& columns) {
  return (columns.size() == 1 ? "column " : "columns ") + ColumnLetterList(columns, ", ");
}

std::string LabelOfTableFile(std::string_view file_name) {
  std::string_view stem = file_name;
  // "." and ".." stay whole; a dot at 0 is no extension, so ".csv" stays, while "a.b.csv" loses
  // only ".csv" and gives "a.b".
  if (stem != "." && stem != "..") {
    const size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
  }
  // The label is kept only when Big5Strict can convert it, else empty.
  return Big5Strict(stem) ? std::string(stem) : std::string();
}

std::string LayoutStatus(const TableLayout& layout) {
  std::string text = "學號欄 " + ColumnLetterList(layout.IdColumns) + "；作答欄 " +
                     ColumnLetterList(layout.ResponseColumns);
  if (layout.CriterionColumn) text += "；效標欄 " + ColumnLetters(layout.CriterionColumn);
  if (layout.KeyRow) text += "；答案在第 " + std::to_string(layout.KeyRow) + " 列";
  text += layout.HeaderRow ? "；第 1 列為標題" : "；無標題列";
  return text;
}

namespace {

// Every digit the same: the one count of all items.
bool OneCount(std::string_view options_line) {
  // "4444" gives true and "44455" false; an empty line gives false.
  return !options_line.empty() &&
         options_line.find_first_not_of(options_line.front()) == std::string_view::npos;
}

}  // namespace

std::string OptionsStatus(std::string_view options_line) {
  if (OneCount(options_line)) return "選項數 " + std::string(1, options_line.front());
  return "選項數 " + std::string(options_line) + "（各題）";
}

namespace {

// Columns as the summaries name them: their letters and, when row 1 holds
// headings and they are few, the headings ("C 欄（座號）").
std::string ColumnsWithHeadings(const Table& table, const TableLayout& layout,
                                const std::vector<int>& list) {
  std::string text = ColumnLetterList(list, "、") + " 欄";
  std::string headings;
  // Headings are read only from row 1, and only for three columns or fewer; a column past row 1's
  // cells, or a blank heading, adds nothing, and with no headings only the letters remain.
  if (layout.HeaderRow && !table.Rows.empty() && list.size() <= 3) {
    for (const int column : list) {
      const auto& first = table.Rows.front();
      if (column > static_cast<int>(first.size())) continue;
      // Columns are 1-based, so column C (3) reads cell index 2.
      const std::string heading(
          TrimBlanks(CellUtf8(table, first[static_cast<size_t>(column - 1)])));
      if (heading.empty()) continue;
      if (!headings.empty()) headings += "、";
      headings += heading;
    }
  }
  return headings.empty() ? text : text + "（" + headings + "）";
}

// The columns of a summary: IDs, answers (with the items when known),
// criterion and key row.
std::string ColumnsSummary(const Table& table, const TableLayout& layout, int items) {
  std::string text = "學號：" + ColumnsWithHeadings(table, layout, layout.IdColumns) + "；作答：" +
                     ColumnLetterList(layout.ResponseColumns) + " 欄";
  if (items > 0) text += "，" + std::to_string(items) + " 題";
  if (layout.CriterionColumn) {
    text += "；效標：" + ColumnsWithHeadings(table, layout, {layout.CriterionColumn});
  }
  if (layout.KeyRow) text += "；答案：第 " + std::to_string(layout.KeyRow) + " 列";
  return text;
}

std::string OptionsSummary(std::string_view options_line) {
  if (OneCount(options_line)) return "選項數：" + std::string(1, options_line.front());
  return "選項數：" + std::string(options_line) + "（各題）";
}

}  // namespace

std::string ImportSummary(const Table& table, const TableLayout& layout, const ImportedData* data) {
  // Without data the item count is 0, so the summary leaves out the "題" count.
  std::string text = ColumnsSummary(table, layout, data ? data->Items : 0);
  if (!data) return text;
  text += "；" + OptionsSummary(data->Options);
  text += "；" + std::to_string(data->Examinees) + " 位學生";
  if (!data->Skipped.empty()) text += "；略過 " + std::to_string(data->Skipped.size()) + " 列";
  return text;
}

std::string GradeSummary(const Table& table, const TableLayout& layout, int class_column,
                         const GradeImport& grade) {
  // Counts come only from a split that raised no error and made classes; the item count is the
  // first class's.
  const bool made = !grade.Error && !grade.Classes.empty();
  std::string text =
      ColumnsSummary(table, layout, made ? grade.Classes.front().Import.Data.Items : 0);
  text += "；班級：" + ColumnsWithHeadings(table, layout, {class_column});
  if (made) {
    const std::string& options = grade.Classes.front().Import.Data.Options;
    // One options text for all classes only when every class has the same options line; otherwise
    // the fixed text says each class takes its own largest answer.
    const bool same =
        std::all_of(grade.Classes.begin(), grade.Classes.end(),
                    [&options](const ClassImport& c) { return c.Import.Data.Options == options; });
    text += "；" + (same ? OptionsSummary(options) : std::string("選項數：各班取各班最大的作答"));
  }
  text += "；" + std::to_string(grade.ClassNames.size()) + " 班";
  if (!grade.ClassNames.empty()) text += "：";
  int examinees = 0;
  size_t skipped = 0;
  for (size_t i = 0; i < grade.ClassNames.size(); ++i) {
    if (i > 0) text += "、";
    text += grade.ClassNames[i];
    // Classes[i] is read for ClassNames[i], so when made each name needs its class at the same
    // index; the totals add up the same classes.
    if (made) {
      const ImportedData& data = grade.Classes[i].Import.Data;
      text += "（" + std::to_string(data.Examinees) + " 位）";
      examinees += data.Examinees;
      skipped += data.Skipped.size();
    }
  }
  if (made) text += "，共 " + std::to_string(examinees) + " 位學生";
  // Skipped rows are counted only when made, so a failed split never shows them.
  if (skipped > 0) text += "；略過 " + std::to_string(skipped) + " 列";
  if (!grade.RowsWithoutClass.empty()) {
    text += "；" + std::to_string(grade.RowsWithoutClass.size()) + " 列沒有班級，不匯入";
  }
  return text;
}

std::string GradeErrorText(const GradeImport& grade) {
  if (!grade.Error) return {};
  std::string text = grade.Error->ChineseMessage();
  // The class is named only for a row failure whose last class holds the error, that class being
  // the one whose row failed: "班級「702」：" then the message.
  if (grade.Error->Kind() == ErrorKind::kRow && !grade.Classes.empty() &&
      grade.Classes.back().Import.Error) {
    text = "班級" + QuotedText(grade.Classes.back().Class, "「", "」") + "：" + text;
  }
  return text;
}

}  // namespace vodeza
