#include "export/cell_table.h"

namespace vodeza {
namespace {

void AppendField(std::string& csv, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    csv += text;
    return;
  }
  csv += '"';
  for (const char c : text) {
    if (c == '"') csv += '"';
    csv += c;
  }
  csv += '"';
}

}  // namespace

std::string CsvOf(const CellTable& table) {
  std::string csv = "\xEF\xBB\xBF";
  for (size_t c = 0; c < table.Columns.size(); ++c) {
    if (c > 0) csv += ',';
    AppendField(csv, table.Columns[c]);
  }
  csv += "\r\n";
  for (const std::vector<TableCell>& row : table.Rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) csv += ',';
      const TableCell& cell = row[c];
      switch (cell.Type) {
        case TableCell::Kind::kEmpty:
          break;
        case TableCell::Kind::kTruth:
          csv += cell.Number != 0 ? "true" : "false";
          break;
        case TableCell::Kind::kNumber:
        case TableCell::Kind::kText:
          AppendField(csv, cell.Text);
          break;
      }
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace vodeza
