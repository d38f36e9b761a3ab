/*
 * Converts a table into an analysis data file in a fixed order: cell access, layout detection, the
 * answer key, row conversion, then writing the file. Every step appends to one shared list of
 * choices. That list is kept even when a step fails, so the caller sees what was decided before
 * the failure. TryImportTable returns a failure only if it carries an import problem; any other
 * RunError passes through. ImportTable raises the returned failure, and DetectLayout runs only the
 * layout step.
 */
#include "input/table_import.h"

#include <algorithm>
#include <cstdio>

#include "base/files.h"
#include "base/text.h"
#include "input/answer_key.h"
#include "input/data_file.h"
#include "input/table_rows.h"

namespace vodeza {
namespace {

// The data file of the examinee rows `rows` under `key`: the control line,
// the key, the options, the label and the examinee lines; appends to
// `choices` the options taken and what was written.
ImportedData WriteDataFile(const ImportOptions& options, const ImportLayout& layout,
                           const AnswerKey& key, ExamineeRows rows,
                           std::vector<std::string>& choices) {
  // A given options line is used as it stands; one is derived only when the key gives none.
  std::string options_line = key.GivenOptions;
  if (options_line.empty()) {
    // One count for every item: a test's items have as many options, and an
    // option nobody chose on one item is still one of its options.
    char highest = *std::max_element(key.Digits.begin(), key.Digits.end());
    for (const auto& line : rows.Rows) {
      for (const Answer& a : line.Answers) {
        if (a.IsOption) highest = std::max(highest, a.Digit);
      }
    }
    options_line.assign(key.Digits.size(), highest);
    choices.push_back(std::string("options: ") + highest +
                      " for every item, the highest answer in the table");
  }
  const auto label = Big5Strict(options.Label);
  if (!label) {
    RaiseImportFailure(ImportProblem::kLabelNotBig5, {},
                       "the label " + QuotedText(options.Label) + " has no Big5 form",
                       "測驗別" + QuotedText(options.Label, "「", "」") + "有 Big5 沒有的字");
  }
  // A line break would split the label line and shift every examinee line after it.
  if (label->find_first_of("\r\n") != std::string::npos) {
    RaiseImportFailure(ImportProblem::kLabelLineBreak, {}, "the label holds a line break",
                       "測驗別中有換行");
  }
  // The ID width is the longest ID in bytes, and every ID is padded to it at the resize below. IDs
  // "A1" and "B123" give width 4, so "A1" is written as "A1" plus two blanks.
  size_t id_length = 0;
  for (const auto& line : rows.Rows) id_length = std::max(id_length, line.Id.size());

  const bool criterion = layout.Layout.CriterionColumn != 0;
  char control[32];
  // Item count in three digits, the two codes, the ID width in two digits, and Y or N for a
  // criterion. 40 items with 8-byte IDs and a criterion give "040 x y 08 Y", where x and y are the
  // blank and omit codes.
  std::snprintf(control, sizeof control, "%03d %c %c %02d %c", key.Shape.Items, options.BlankCode,
                options.OmitCode, static_cast<int>(id_length), criterion ? 'Y' : 'N');
  Lines data = {control, key.Digits, options_line, *label};
  for (const auto& line : rows.Rows) {
    std::string text = line.Id;
    text.resize(id_length, ' ');
    for (const Answer& a : line.Answers) text += a.Digit;
    if (criterion) text += " " + line.Criterion;
    data.push_back(std::move(text));
  }
  ImportedData out;
  out.Bytes = JoinCrLf(data);
  // Without UTF-8 output, the text stays in code page 950. A note is added only when that text has
  // a high byte yet also passes as UTF-8; pure ASCII gives no note.
  if (options.Utf8Output) {
    out.Bytes = ToUtf8(out.Bytes);
  } else if (IsValidUtf8(out.Bytes) &&
             std::any_of(out.Bytes.begin(), out.Bytes.end(), [](char c) { return c & 0x80; })) {
    // Big5 text can be well-formed UTF-8 by chance, and is then read as UTF-8.
    choices.push_back(
        "the data file is also well-formed UTF-8: analyse it with --input-encoding big5, or "
        "import it with --encoding utf-8");
  }
  out.Options = options_line;
  out.Items = key.Shape.Items;
  out.Examinees = static_cast<int>(rows.Rows.size());
  out.IdLength = static_cast<int>(id_length);
  out.Skipped = std::move(rows.Skipped);
  choices.push_back(
      "examinees: " + std::to_string(out.Examinees) + ", IDs of " + std::to_string(id_length) +
      " bytes" +
      (out.Skipped.empty() ? "" : ", " + std::to_string(out.Skipped.size()) + " rows left out"));
  return out;
}

}  // namespace

ImportOutcome TryImportTable(const Table& table, const ImportOptions& options) {
  std::vector<std::string> choices;
  ImportOutcome outcome;
  // Every step runs inside the try so that the choices made before a failure still reach the
  // outcome at the assignment after the catch.
  try {
    const TableCells cells(table, options);
    const ImportLayout layout = DetectImportLayout(cells, options, choices);
    const AnswerKey key = ReadAnswerKey(cells, options, layout, choices);
    ExamineeRows rows = ConvertRows(cells, options, layout, key.Shape, key.GivenOptions);
    if (rows.Rows.empty()) {
      RaiseImportFailure(ImportProblem::kNoRowLeft, {},
                         "no row of the table is left for an examinee",
                         "表格中沒有一列可作為受試者的資料");
    }
    outcome.Data = WriteDataFile(options, layout, key, std::move(rows), choices);
  } catch (const RunError& e) {
    // A RunError without an import problem is not an import failure and is rethrown as is; its
    // choices are lost with it.
    if (ProblemOf(e) == ImportProblem::kNone) throw;
    outcome.Error = e;
  }
  outcome.Data.Choices = std::move(choices);
  return outcome;
}

ImportedData ImportTable(const Table& table, const ImportOptions& options) {
  ImportOutcome outcome = TryImportTable(table, options);
  if (outcome.Error) throw *outcome.Error;
  return std::move(outcome.Data);
}

TableLayout DetectLayout(const Table& table, const ImportOptions& options) {
  std::vector<std::string> choices;
  // The choices go to a local list and are dropped; only the layout is returned.
  return DetectImportLayout(TableCells(table, options), options, choices).Layout;
}

}  // namespace vodeza
