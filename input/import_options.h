// What an import of a table of answers is told: the columns, the key, the
// codes, the label, a map of the test's versions; and the parsers of the
// column lists and of a version map file.
//
// The parsers raise a RunError of kind kOptions (input/import_problem.h) for
// a text they cannot read, its English and Chinese texts quoting it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vodeza {

enum class HeaderRow { kAuto, kYes, kNo };

// Tests given in several versions, the items of each in another order: the
// column naming a row's version, and for each version the master item number
// of each of its answers, in column order.
struct VersionMap {
  std::string Column;
  std::map<std::string, std::vector<int>> MasterItems;
};

// A map file: lines of blank- or comma-separated words, '#' starting a
// comment. "column COL" names the version column; every other line is a
// version's name followed by the master item numbers of its answers. An
// error names the map's line (the place's Line) where it has one.
VersionMap ParseVersionMap(std::string_view text);

struct ImportOptions {
  // Columns as 1-based numbers or spreadsheet letters, with ranges "4-33" or
  // "D-AG", joined by commas. Empty: detected (IDs, responses) or none.
  std::string IdColumns;
  std::string ResponseColumns;
  std::string CriterionColumn;
  // The answer string ("ABDC..." or "2143..."), or "row:N" for the table row
  // holding the key (that row is then no examinee).
  std::string Key;
  std::string Label;    // UTF-8; must have a Big5 form
  std::string Options;  // one digit for every item, K digits, or empty: the
                        // highest answer of the table, for every item
  char BlankCode = '0';
  char OmitCode = '9';
  HeaderRow Header = HeaderRow::kAuto;
  bool SkipBadRows = false;
  bool Utf8Output = false;  // the data file in UTF-8 rather than code page 950
  std::optional<VersionMap> Versions;
  // The column naming each row's class, when the table holds a whole grade:
  // never IDs, answers or a criterion.
  std::string ClassColumn;
};

// 1-based column numbers of a list such as "2,3", "D-AG" or "4-33".
std::vector<int> ParseColumns(std::string_view list);

}  // namespace vodeza
