#include "input/table_rows.h"

#include <algorithm>

#include "base/errors.h"
#include "base/text.h"
#include "input/data_file.h"

namespace vodeza {
namespace {

// The control line keeps the ID length in two columns.
constexpr int kMaxIdBytes = 99;
// IDs joined from several columns are kept apart by one blank.
constexpr std::string_view kIdJoiner = " ";

// A text quoted as the Chinese texts quote it.
std::string ChineseQuoted(std::string_view text) { return QuotedText(text, "「", "」"); }

// The master item number of each answer of `row`, in column order; nothing
// for a test of one version, and for a key row that names none.
const std::vector<int>* Order(const TableCells& cells, const ImportOptions& options,
                              const ImportLayout& layout, int row) {
  if (!layout.VersionColumn) return nullptr;
  const std::string name(TrimBlanks(cells.Cell(row, layout.VersionColumn)));
  const auto found = options.Versions->MasterItems.find(name);
  if (found == options.Versions->MasterItems.end()) {
    if (row == layout.Layout.KeyRow && name.empty()) return nullptr;
    RaiseAtCell(ImportProblem::kNotAVersion, row, layout.VersionColumn,
                QuotedText(name) + " is not a version of the map",
                ChineseQuoted(name) + "不是版本對照表中的版本");
  }
  return &found->second;
}

// The answer of one cell, or of character `position` (from 1) of an answer
// string.
Answer ReadAnswer(const TableCells& cells, const ImportOptions& options, int row, int column,
                  std::string_view cell, int position) {
  const std::string_view trimmed = position ? cell : TrimBlanks(cell);
  if (trimmed.empty() || trimmed == " ") return {options.BlankCode, false};
  if (cells.IsCode(trimmed)) return {trimmed[0], false};
  if (const auto digit = AnswerDigit(trimmed)) return {*digit, true};
  const std::string count = std::to_string(position);
  RaiseAtCell(
      ImportProblem::kNotAnAnswer, row, column,
      (position ? "character " + count + " of the answer string, " : "") + QuotedText(trimmed) +
          " is not an answer",
      (position ? "作答字串的第 " + count + " 個字" : "") + ChineseQuoted(trimmed) + "不是答案");
}

class RowConversion {
 public:
  RowConversion(const TableCells& cells, const ImportOptions& options, const ImportLayout& layout,
                AnswerShape shape, std::string_view given_options)
      : cells_(cells),
        options_(options),
        layout_(layout),
        shape_(shape),
        given_options_(given_options) {}

  ExamineeRows Convert() {
    const TableLayout& l = layout_.Layout;
    for (const int c : l.IdColumns) needed_columns_ = std::max(needed_columns_, c);
    for (const int c : l.ResponseColumns) needed_columns_ = std::max(needed_columns_, c);
    needed_columns_ = std::max({needed_columns_, l.CriterionColumn, layout_.VersionColumn});
    ExamineeRows rows;
    for (const int row : layout_.DataRows) {
      try {
        rows.Rows.push_back(Examinee(row));
      } catch (const RunError& e) {
        if (e.Kind() != ErrorKind::kRow || !options_.SkipBadRows) throw;
        rows.Skipped.push_back(e);
      }
    }
    return rows;
  }

 private:
  ExamineeRow Examinee(int row) const {
    const int width = cells_.Width(row);
    if (width < needed_columns_) {
      RaiseAtCell(ImportProblem::kTooFewColumns, row, width + 1,
                  "the row has " + std::to_string(width) + " columns, " +
                      std::to_string(needed_columns_) + " are needed",
                  "這一列只有 " + std::to_string(width) + " 欄，需要 " +
                      std::to_string(needed_columns_) + " 欄");
    }
    ExamineeRow line;
    line.Row = row;
    line.Answers = RowAnswers(cells_, options_, layout_, shape_, row);
    if (!given_options_.empty()) {
      for (size_t j = 0; j < line.Answers.size(); ++j) {
        const Answer& a = line.Answers[j];
        if (a.IsOption && a.Digit > given_options_[j]) {
          const int column =
              shape_.AnswerStrings ? layout_.Layout.ResponseColumns[0] : AnswerColumn(row, j);
          const std::string item = std::to_string(j + 1);
          const std::string answer(1, a.Digit), count(1, given_options_[j]);
          RaiseAtCell(
              ImportProblem::kAnswerAboveOptions, row, column,
              "answer " + answer + " is not an option of item " + item + " (" + count + " options)",
              "作答 " + answer + " 不是第 " + item + " 題的選項（共 " + count + " 個選項）",
              static_cast<int>(j + 1));
        }
      }
    }
    line.Id = Id(row);
    if (layout_.Layout.CriterionColumn) line.Criterion = Criterion(row);
    return line;
  }

  // The column holding master item `item` (0-based) in a row.
  int AnswerColumn(int row, size_t item) const {
    const std::vector<int>& responses = layout_.Layout.ResponseColumns;
    const std::vector<int>* order = Order(cells_, options_, layout_, row);
    if (!order) return responses[item];
    for (size_t i = 0; i < order->size(); ++i) {
      if ((*order)[i] == static_cast<int>(item + 1)) return responses[i];
    }
    return responses[item];
  }

  // The ID in code page 950: the ID columns' cells, blanks around them dropped.
  std::string Id(int row) const {
    const Table& table = cells_.Source();
    const std::vector<int>& columns = layout_.Layout.IdColumns;
    std::string id;
    for (const int column : columns) {
      const std::string_view raw = TrimBlanks(cells_.Bytes(row, column));
      if (raw.empty()) continue;
      // A line break would split the examinee's line in two.
      if (raw.find_first_of("\r\n") != std::string_view::npos) {
        RaiseAtCell(ImportProblem::kIdLineBreak, row, column, "the ID holds a line break",
                    "學號中有換行");
      }
      std::string part;
      if (table.Utf8) {
        auto big5 = Big5Strict(raw);
        if (!big5) {
          RaiseAtCell(ImportProblem::kIdNotBig5, row, column,
                      "the ID " + QuotedText(raw) + " has no Big5 form",
                      "學號" + ChineseQuoted(raw) + "有 Big5 沒有的字");
        }
        part = std::move(*big5);
      } else {
        if (ToUtf8(raw).find("\xEF\xBF\xBD") != std::string::npos) {  // U+FFFD
          RaiseAtCell(ImportProblem::kIdBadBytes, row, column,
                      "the ID holds bytes that are no Big5 character",
                      "學號中有不成 Big5 字的位元組");
        }
        part = std::string(raw);
      }
      if (!id.empty()) id += kIdJoiner;
      id += part;
    }
    if (static_cast<int>(id.size()) > kMaxIdBytes) {
      const std::string bytes = std::to_string(id.size());
      const std::string most = std::to_string(kMaxIdBytes);
      RaiseAtCell(
          ImportProblem::kIdTooLong, row, columns.front(),
          "the ID takes " + bytes + " bytes in Big5; at most " + most + " fit the data file",
          "學號在 Big5 佔 " + bytes + " 個位元組，資料檔最多只容得下 " + most + " 個");
    }
    return id;
  }

  std::string Criterion(int row) const {
    const int column = layout_.Layout.CriterionColumn;
    const std::string cell = cells_.Cell(row, column);
    const std::string value = CriterionText(cell);
    try {
      ReadDecimalField(value);
    } catch (const RunError& e) {
      if (e.Kind() == ErrorKind::kInput) {
        const std::string_view shown = TrimBlanks(cell);
        RaiseAtCell(ImportProblem::kCriterionNotANumber, row, column,
                    "the criterion " + QuotedText(shown) + " is not a number",
                    "效標" + ChineseQuoted(shown) + "不是數字");
      }
      RaiseAtCell(ImportProblem::kCriterionTooLarge, row, column,
                  "the criterion " + QuotedText(value) + " is too large",
                  "效標" + ChineseQuoted(value) + "太大");
    }
    return value;
  }

  const TableCells& cells_;
  const ImportOptions& options_;
  const ImportLayout& layout_;
  const AnswerShape shape_;
  const std::string_view given_options_;
  int needed_columns_ = 0;  // the rightmost column read
};

}  // namespace

std::vector<Answer> RowAnswers(const TableCells& cells, const ImportOptions& options,
                               const ImportLayout& layout, AnswerShape shape, int row) {
  const std::vector<int>& responses = layout.Layout.ResponseColumns;
  std::vector<Answer> in_columns;
  if (shape.AnswerStrings) {
    const int column = responses[0];
    const std::string cell = cells.Cell(row, column);
    int position = 0;
    for (size_t i = 0; i < cell.size(); ++position) {
      const size_t n = Utf8CharLength(std::string_view(cell).substr(i));
      const std::string_view c = std::string_view(cell).substr(i, n);
      in_columns.push_back(ReadAnswer(cells, options, row, column, c, position + 1));
      i += n;
    }
    // Blanks past the last item are no answers.
    while (static_cast<int>(in_columns.size()) > shape.Items && !in_columns.back().IsOption &&
           in_columns.back().Digit == options.BlankCode) {
      in_columns.pop_back();
    }
    if (static_cast<int>(in_columns.size()) > shape.Items) {
      const std::string count = std::to_string(in_columns.size());
      const std::string items = std::to_string(shape.Items);
      RaiseAtCell(ImportProblem::kTooManyAnswers, row, column,
                  count + " answers for " + items + " items",
                  "作答有 " + count + " 個，但只有 " + items + " 題");
    }
    in_columns.resize(static_cast<size_t>(shape.Items), Answer{options.BlankCode, false});
  } else {
    for (const int column : responses) {
      in_columns.push_back(ReadAnswer(cells, options, row, column, cells.Cell(row, column), 0));
    }
  }
  const std::vector<int>* order = Order(cells, options, layout, row);
  if (!order) return in_columns;
  std::vector<Answer> master(in_columns.size());
  for (size_t i = 0; i < in_columns.size(); ++i) {
    master[static_cast<size_t>((*order)[i] - 1)] = in_columns[i];
  }
  return master;
}

ExamineeRows ConvertRows(const TableCells& cells, const ImportOptions& options,
                         const ImportLayout& layout, AnswerShape shape,
                         std::string_view given_options) {
  return RowConversion(cells, options, layout, shape, given_options).Convert();
}

}  // namespace vodeza
