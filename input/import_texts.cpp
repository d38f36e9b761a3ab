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

}  // namespace vodeza
