#include "input/import_texts.h"

#include <algorithm>

#include "base/text.h"

namespace vodeza {

std::string ColumnLetterList(const std::vector<int>& columns, std::string_view separator) {
  if (columns.empty()) return {};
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
  if (stem != "." && stem != "..") {
    const size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
  }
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
  return !options_line.empty() &&
         options_line.find_first_not_of(options_line.front()) == std::string_view::npos;
}

}  // namespace

std::string OptionsStatus(std::string_view options_line) {
  if (OneCount(options_line)) return "選項數 " + std::string(1, options_line.front());
  return "選項數 " + std::string(options_line) + "（各題）";
}

std::string ImportSummary(const Table& table, const TableLayout& layout, const ImportedData* data) {
  const auto columns = [&](const std::vector<int>& list) {
    std::string text = ColumnLetterList(list, "、") + " 欄";
    std::string headings;
    if (layout.HeaderRow && !table.Rows.empty() && list.size() <= 3) {
      for (const int column : list) {
        const auto& first = table.Rows.front();
        if (column > static_cast<int>(first.size())) continue;
        const std::string heading(
            TrimBlanks(CellUtf8(table, first[static_cast<size_t>(column - 1)])));
        if (heading.empty()) continue;
        if (!headings.empty()) headings += "、";
        headings += heading;
      }
    }
    return headings.empty() ? text : text + "（" + headings + "）";
  };
  std::string text = "學號：" + columns(layout.IdColumns) + "；作答：" +
                     ColumnLetterList(layout.ResponseColumns) + " 欄";
  if (data) text += "，" + std::to_string(data->Items) + " 題";
  if (layout.CriterionColumn) text += "；效標：" + columns({layout.CriterionColumn});
  if (layout.KeyRow) text += "；答案：第 " + std::to_string(layout.KeyRow) + " 列";
  if (!data) return text;
  if (OneCount(data->Options)) {
    text += "；選項數：" + std::string(1, data->Options.front());
  } else {
    text += "；選項數：" + data->Options + "（各題）";
  }
  text += "；" + std::to_string(data->Examinees) + " 位學生";
  if (!data->Skipped.empty()) text += "；略過 " + std::to_string(data->Skipped.size()) + " 列";
  return text;
}

std::string GradeStatus(const GradeImport& grade) {
  if (grade.Error) {
    std::string text;
    if (!grade.Classes.empty() && grade.Classes.back().Import.Error) {
      text = "班級" + QuotedText(grade.Classes.back().Class, "「", "」") + "：";
    }
    return text + grade.Error->ChineseMessage();
  }
  std::string text = "分成 " + std::to_string(grade.Classes.size()) + " 班";
  for (size_t i = 0; i < grade.Classes.size(); ++i) {
    const ClassImport& each = grade.Classes[i];
    text += (i == 0 ? "：" : "、") + each.Class + " " +
            std::to_string(each.Import.Data.Examinees) + " 人";
  }
  if (!grade.RowsWithoutClass.empty()) {
    text += "；第 ";
    for (size_t i = 0; i < grade.RowsWithoutClass.size(); ++i) {
      if (i > 0) text += "、";
      text += std::to_string(grade.RowsWithoutClass[i]);
    }
    text += " 列沒有班級，不列入";
  }
  return text;
}

}  // namespace vodeza
