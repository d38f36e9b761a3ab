#include "input/answer_key.h"

#include <algorithm>

#include "base/text.h"
#include "input/import_texts.h"
#include "input/records.h"

namespace vodeza {
namespace {

class KeyReading {
 public:
  KeyReading(const TableCells& cells, const ImportOptions& options, const ImportLayout& layout,
             std::vector<std::string>& choices)
      : cells_(cells), options_(options), layout_(layout), choices_(choices) {}

  AnswerKey Read() {
    ReadKey();
    ReadOptions();
    return key_;
  }

 private:
  const std::vector<int>& Responses() const { return layout_.Layout.ResponseColumns; }

  bool HoldsStrings(int column) const {
    return std::any_of(layout_.DataRows.begin(), layout_.DataRows.end(), [&](int row) {
      return CharacterCount(TrimBlanks(cells_.Cell(row, column))) > 1;
    });
  }

  void ReadKey() {
    const int key_row = layout_.Layout.KeyRow;
    if (!key_row && TrimBlanks(options_.Key).empty()) {
      RaiseImportFailure(ImportProblem::kNoKey, {}, "no key",
                         "沒有答案：請寫出各題的答案（例如 ACBDA），或以 row:2 取第 2 列的答案");
    }
    AnswerShape& shape = key_.Shape;
    if (key_row) {
      const std::string cell(TrimBlanks(cells_.Cell(key_row, Responses()[0])));
      shape.AnswerStrings =
          Responses().size() == 1 && CharacterCount(cell) > 1 && !AnswerDigit(cell);
      shape.Items =
          shape.AnswerStrings ? CharacterCount(cell) : static_cast<int>(Responses().size());
      CheckItemCount();
      CheckVersions();
      std::vector<Answer> answers;
      try {
        answers = RowAnswers(cells_, options_, layout_, shape, key_row);
      } catch (const RunError& e) {
        RaiseImportFailure(ImportProblem::kBadKeyRow, e.Place(),
                           std::string("the key: ") + e.what(),
                           "答案列有誤：" + e.ChineseMessage());
      }
      for (size_t j = 0; j < answers.size(); ++j) {
        if (!answers[j].IsOption) {
          const std::string row = std::to_string(key_row);
          const std::string item = std::to_string(j + 1);
          RaiseImportFailure(ImportProblem::kKeyRowBlank,
                             {.Item = static_cast<int>(j + 1), .Row = key_row},
                             "the key row " + row + " has no answer for item " + item,
                             "答案列（第 " + row + " 列）沒有第 " + item + " 題的答案");
        }
        key_.Digits += answers[j].Digit;
      }
      Note("key: row " + std::to_string(key_row));
    } else {
      const std::string_view text = TrimBlanks(options_.Key);
      for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8CharLength(text.substr(i));
        const std::string_view c = text.substr(i, n);
        i += n;
        if (c == " " || c == ",") continue;
        const auto digit = AnswerDigit(c);
        if (!digit) {
          RaiseImportFailure(ImportProblem::kKeyNotAnAnswer, {},
                             "the key holds " + QuotedText(c) + ", which is not an answer",
                             "答案中的" + QuotedText(c, "「", "」") + "不是答案");
        }
        key_.Digits += *digit;
      }
      shape.Items = static_cast<int>(key_.Digits.size());
      shape.AnswerStrings =
          Responses().size() == 1 && shape.Items > 1 && HoldsStrings(Responses()[0]);
      if (!shape.AnswerStrings && shape.Items != static_cast<int>(Responses().size())) {
        const std::string items = std::to_string(shape.Items);
        const std::string columns = std::to_string(Responses().size());
        RaiseImportFailure(ImportProblem::kKeyLength, {},
                           "the key has " + items + " answers for " + columns + " response columns",
                           "答案有 " + items + " 題，作答欄卻有 " + columns + " 欄");
      }
      CheckItemCount();
      CheckVersions();
    }
    Note("responses: " + ColumnsNamed(Responses()) +
         (shape.AnswerStrings ? ", one answer string per row" : "") + ", " +
         std::to_string(shape.Items) + " items");
  }

  void CheckItemCount() const {
    const int items = key_.Shape.Items;
    if (items < 1 || items > kMaxItems) {
      const std::string count = std::to_string(items);
      const std::string most = std::to_string(kMaxItems);
      RaiseImportFailure(ImportProblem::kItemCount, {}, count + " items: a test has 1 to " + most,
                         count + " 題：一份測驗有 1 到 " + most + " 題");
    }
  }

  void CheckVersions() const {
    if (!options_.Versions) return;
    const size_t slots =
        key_.Shape.AnswerStrings ? static_cast<size_t>(key_.Shape.Items) : Responses().size();
    for (const auto& [name, order] : options_.Versions->MasterItems) {
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      bool permutation = sorted.size() == slots;
      for (size_t i = 0; permutation && i < sorted.size(); ++i) {
        permutation = sorted[i] == static_cast<int>(i + 1);
      }
      if (!permutation) {
        const std::string items = std::to_string(slots);
        RaiseImportFailure(
            ImportProblem::kVersionNotPermutation, {},
            "version " + QuotedText(name) + " of the map does not give each of the " + items +
                " items once",
            "版本對照表的版本" + QuotedText(name, "「", "」") + "沒有把 " + items + " 題各列一次");
      }
    }
  }

  void ReadOptions() {
    const std::string& given = options_.Options;
    if (given.empty()) return;
    const int items = key_.Shape.Items;
    const bool digits =
        std::all_of(given.begin(), given.end(), [](char c) { return c >= '1' && c <= '9'; });
    if (!digits || (given.size() != 1 && static_cast<int>(given.size()) != items)) {
      const std::string count = std::to_string(items);
      RaiseImportFailure(ImportProblem::kOptionsNotDigits, {},
                         "the options are one digit 1-9 for every item or " + count +
                             " digits, not " + QuotedText(given),
                         "選項數是一個 1-9 的數字（各題相同）或每題一個數字（共 " + count +
                             " 個），不是" + QuotedText(given, "「", "」"));
    }
    std::string& line = key_.GivenOptions;
    line = given.size() == 1 ? std::string(static_cast<size_t>(items), given[0]) : given;
    for (int j = 0; j < items; ++j) {
      if (key_.Digits[static_cast<size_t>(j)] > line[static_cast<size_t>(j)]) {
        const std::string item = std::to_string(j + 1);
        const std::string count(1, line[static_cast<size_t>(j)]);
        RaiseImportFailure(ImportProblem::kKeyAboveOptions, {.Item = j + 1},
                           "the key of item " + item + " is not one of its " + count + " options",
                           "第 " + item + " 題的答案不在它的 " + count + " 個選項之內");
      }
    }
  }

  void Note(std::string line) { choices_.push_back(std::move(line)); }

  const TableCells& cells_;
  const ImportOptions& options_;
  const ImportLayout& layout_;
  std::vector<std::string>& choices_;
  AnswerKey key_;
};

}  // namespace

AnswerKey ReadAnswerKey(const TableCells& cells, const ImportOptions& options,
                        const ImportLayout& layout, std::vector<std::string>& choices) {
  return KeyReading(cells, options, layout, choices).Read();
}

}  // namespace vodeza
