/*
 * Parses the column lists and version maps of the import options. ParseColumns splits a comma list
 * into single columns and dash ranges, and ColumnNumber reads each end as a 1-based number or as
 * spreadsheet letters. ParseVersionMap reads lines that each name either the version column or a
 * version followed by its master item numbers. Every fault is raised through RaiseImportFailure
 * with its ImportProblem, and the faults of a map carry its 1-based line.
 */
#include "input/import_options.h"

#include <algorithm>

#include "base/text.h"
#include "input/data_file.h"
#include "input/import_problem.h"
#include "input/table_cells.h"

namespace vodeza {
namespace {

// The widest sheet spreadsheets offer (column XFD); larger numbers are typos.
constexpr int kMaxColumn = 16384;

// Letters count in base 26 with A as 1, ignoring case through the 0x20 bit: "AG" is 1 × 26 + 7 =
// 33. Mixed text such as "A1", an empty word, or "0" is refused.
int ColumnNumber(std::string_view word) {
  const std::string_view w = TrimBlanks(word);
  long value = 0;
  const bool digits =
      !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool letters = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  for (const char c : w) {
    // Stops accumulating once the value passes the limit, so a long word cannot overflow; the
    // range check below then refuses it.
    if (value > kMaxColumn) break;
    value = digits ? value * 10 + (c - '0') : value * 26 + ((c | 0x20) - 'a' + 1);
  }
  if ((!digits && !letters) || value < 1 || value > kMaxColumn) {
    RaiseImportFailure(
        ImportProblem::kNotAColumn, {},
        QuotedText(w) + " is no column: give a number from 1 or a letter such as D or AG",
        QuotedText(w, "「", "」") + "不是欄：欄以從 1 起的數字或 D、AG 這樣的字母表示");
  }
  return static_cast<int>(value);
}

// A version map's error at its 1-based line.
[[noreturn]] void RaiseInMap(ImportProblem problem, int line, const std::string& english,
                             const std::string& chinese) {
  const std::string number = std::to_string(line);
  RaiseImportFailure(problem, {.Line = line}, "version map, line " + number + ": " + english,
                     "版本對照表第 " + number + " 行：" + chinese);
}

}  // namespace

// The loop runs once past the last comma, so an empty list, or a list ending in a comma, yields an
// empty part that ColumnNumber refuses. Repeats are kept: "B-D,F,F" gives 2, 3, 4, 6, 6.
std::vector<int> ParseColumns(std::string_view list) {
  std::vector<int> columns;
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view part = list.substr(start, comma - start);
    start = comma + 1;
    // Only the first dash splits a range, so "A-B-C" leaves "B-C" as its end, which is refused.
    if (const size_t dash = part.find('-'); dash != std::string_view::npos) {
      const int first = ColumnNumber(part.substr(0, dash));
      const int last = ColumnNumber(part.substr(dash + 1));
      if (last < first) {
        const std::string_view range = TrimBlanks(part);
        RaiseImportFailure(ImportProblem::kBackwardRange, {},
                           "the range " + QuotedText(range) + " runs backwards",
                           "欄的範圍" + QuotedText(range, "「", "」") + "前後顛倒");
      }
      for (int c = first; c <= last; ++c) columns.push_back(c);
    } else {
      columns.push_back(ColumnNumber(part));
    }
  }
  return columns;
}

VersionMap ParseVersionMap(std::string_view text) {
  VersionMap map;
  const Lines lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Text from '#' on is a comment, and a UTF-8 byte order mark is dropped from the first line
    // only.
    std::string line = lines[i].substr(0, lines[i].find('#'));
    if (i == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    std::vector<std::string> words;
    std::string word;
    // The extra blank flushes the last word; blanks, tabs, commas and semicolons all separate
    // words, and runs of them count as one.
    for (const char c : line + " ") {
      if (c == ' ' || c == '\t' || c == ',' || c == ';') {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
      } else {
        word += c;
      }
    }
    if (words.empty()) continue;
    const int number = static_cast<int>(i + 1);
    if (words[0] == "column") {
      if (words.size() != 2) {
        RaiseInMap(ImportProblem::kMapColumnLine, number, "\"column\" is followed by one column",
                   "「column」之後只寫一個欄");
      }
      // The column is kept as text and not parsed here; a later column line replaces an earlier
      // one.
      map.Column = words[1];
      continue;
    }
    const std::string name = QuotedText(words[0]);
    const std::string chinese_name = QuotedText(words[0], "「", "」");
    // operator[] creates the entry on first sight. A version seen before already has items,
    // because one without items is refused below, so a non-empty list means the version is given
    // twice.
    std::vector<int>& order = map.MasterItems[words[0]];
    if (!order.empty()) {
      RaiseInMap(ImportProblem::kMapVersionTwice, number, "version " + name + " is given twice",
                 "版本" + chinese_name + "出現了兩次");
    }
    for (size_t w = 1; w < words.size(); ++w) {
      const std::string& item = words[w];
      // At most four digits keeps stoi from overflowing; 0 and numbers past the test's items are
      // not refused here.
      const bool digits = item.size() < 5 && std::all_of(item.begin(), item.end(), [](char c) {
                            return c >= '0' && c <= '9';
                          });
      if (!digits) {
        RaiseInMap(ImportProblem::kMapNotAnItem, number,
                   QuotedText(item) + " is not an item number",
                   QuotedText(item, "「", "」") + "不是題號");
      }
      order.push_back(std::stoi(item));
    }
    if (order.empty()) {
      RaiseInMap(ImportProblem::kMapNoItems, number, "version " + name + " has no item numbers",
                 "版本" + chinese_name + "沒有題號");
    }
  }
  // A map needs both a column line and at least one version.
  if (map.Column.empty()) {
    RaiseImportFailure(ImportProblem::kMapNoColumnLine, {},
                       "the version map has no line \"column COL\"",
                       "版本對照表沒有指出版本欄的一行（column 欄）");
  }
  if (map.MasterItems.empty()) {
    RaiseImportFailure(ImportProblem::kMapNoVersions, {}, "the version map has no versions",
                       "版本對照表沒有任何版本");
  }
  return map;
}

}  // namespace vodeza
