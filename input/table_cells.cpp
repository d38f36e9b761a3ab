#include "input/table_cells.h"

#include <algorithm>
#include <utility>

namespace vodeza {
namespace {

// The option digit of a letter A-E or a-e, ASCII or full-width, starting `text`,
// with the bytes it takes.
std::optional<std::pair<char, size_t>> LeadingLetter(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char c = text[0];
  if (c >= 'A' && c <= 'E') return std::pair{static_cast<char>('1' + (c - 'A')), size_t{1}};
  if (c >= 'a' && c <= 'e') return std::pair{static_cast<char>('1' + (c - 'a')), size_t{1}};
  if (text.size() >= 3 && text.substr(0, 2) == "\xEF\xBC") {  // U+FF00 to U+FF3F
    const auto last = static_cast<unsigned char>(text[2]);
    if (last >= 0xA1 && last <= 0xA5) return std::pair{static_cast<char>('1' + last - 0xA1), 3};
  }
  if (text.size() >= 3 && text.substr(0, 2) == "\xEF\xBD") {  // U+FF40 to U+FF7F
    const auto last = static_cast<unsigned char>(text[2]);
    if (last >= 0x81 && last <= 0x85) return std::pair{static_cast<char>('1' + last - 0x81), 3};
  }
  return std::nullopt;
}

// A digit 1-9, ASCII or full-width, that is the whole of `text`.
std::optional<char> WholeDigit(std::string_view text) {
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '9') return text[0];
  if (text.size() == 3 && text.substr(0, 2) == "\xEF\xBC") {  // U+FF11 to U+FF19
    const auto last = static_cast<unsigned char>(text[2]);
    if (last >= 0x91 && last <= 0x99) return static_cast<char>('1' + last - 0x91);
  }
  return std::nullopt;
}

// What may follow the letter of a form's option ("A. Taipei", "B) 12", "C、...").
bool IsOptionSeparator(std::string_view rest) {
  for (const std::string_view separator : {".", ")", ":", " ", "\t", "、", "．", "）", "："}) {
    if (rest.substr(0, separator.size()) == separator) return true;
  }
  return false;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

size_t Utf8CharLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(n, text.size());
}

int CharacterCount(std::string_view text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); i += Utf8CharLength(text.substr(i))) ++count;
  return count;
}

std::optional<char> AnswerDigit(std::string_view cell) {
  const std::string_view text = TrimBlanks(cell);
  if (const auto digit = WholeDigit(text)) return digit;
  const auto letter = LeadingLetter(text);
  if (!letter) return std::nullopt;
  const std::string_view rest = text.substr(letter->second);
  if (rest.empty() || IsOptionSeparator(rest)) return letter->first;
  return std::nullopt;
}

std::string CriterionText(std::string_view cell) {
  std::string_view text = TrimBlanks(cell);
  if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
    text = TrimBlanks(text.substr(0, slash));
  }
  return std::string(text);
}

TableCells::TableCells(const Table& table, const ImportOptions& options)
    : table_(table), blank_code_(options.BlankCode), omit_code_(options.OmitCode) {}

int TableCells::ColumnCount() const {
  int count = 0;
  for (const auto& cells : table_.Rows) count = std::max(count, static_cast<int>(cells.size()));
  return count;
}

int TableCells::Width(int row) const {
  return static_cast<int>(table_.Rows[static_cast<size_t>(row - 1)].size());
}

std::string TableCells::Cell(int row, int column) const {
  const auto& cells = table_.Rows[static_cast<size_t>(row - 1)];
  if (column > static_cast<int>(cells.size())) return {};
  return CellUtf8(table_, cells[static_cast<size_t>(column - 1)]);
}

std::string_view TableCells::Bytes(int row, int column) const {
  return table_.Rows[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

bool TableCells::IsEmptyRow(int row) const {
  const auto& cells = table_.Rows[static_cast<size_t>(row - 1)];
  return std::all_of(cells.begin(), cells.end(),
                     [](const std::string& c) { return TrimBlanks(c).empty(); });
}

bool TableCells::IsCode(std::string_view trimmed) const {
  return trimmed.size() == 1 && (trimmed[0] == blank_code_ || trimmed[0] == omit_code_);
}

bool TableCells::IsAnswerLike(std::string_view cell) const {
  const std::string_view trimmed = TrimBlanks(cell);
  return trimmed.empty() || IsCode(trimmed) || AnswerDigit(trimmed).has_value();
}

bool TableCells::IsAnswerString(std::string_view cell) const {
  for (size_t i = 0; i < cell.size();) {
    const size_t n = Utf8CharLength(cell.substr(i));
    const std::string_view c = cell.substr(i, n);
    if (c != " " && !IsCode(c) && !AnswerDigit(c)) return false;
    i += n;
  }
  return true;
}

void RaiseAtCell(ImportProblem problem, int row, int column, const std::string& english,
                 const std::string& chinese, int item) {
  const std::string number = std::to_string(row);
  const std::string letters = ColumnLetters(column);
  RaiseImportFailure(problem, {.Column = column, .Item = item, .Row = row},
                     "row " + number + ", column " + letters + ": " + english,
                     "第 " + number + " 列 " + letters + " 欄：" + chinese);
}

}  // namespace vodeza
