#include "input/table_import.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "base/files.h"
#include "base/numeric.h"
#include "base/text.h"
#include "input/data_file.h"
#include "input/records.h"

namespace vodeza {
namespace {

// The control line keeps the ID length in two columns.
constexpr int kMaxIdBytes = 99;
// The widest sheet spreadsheets offer (column XFD); larger numbers are typos.
constexpr int kMaxColumn = 16384;
// IDs joined from several columns are kept apart by one blank.
constexpr std::string_view kIdJoiner = " ";

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Bytes of the UTF-8 character starting `text` (1 for a stray byte).
size_t Utf8Length(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(n, text.size());
}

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

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

int ColumnNumber(std::string_view word) {
  const std::string_view w = Trim(word);
  long value = 0;
  const bool digits =
      !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool letters = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  for (const char c : w) {
    if (value > kMaxColumn) break;
    value = digits ? value * 10 + (c - '0') : value * 26 + ((c | 0x20) - 'a' + 1);
  }
  if ((!digits && !letters) || value < 1 || value > kMaxColumn) {
    throw ImportError(ImportError::kUsage,
                      "\"" + std::string(w) +
                          "\" is no column: give a number from 1 or a letter such as D or AG");
  }
  return static_cast<int>(value);
}

// "D-M" for a run of columns, else the letters one by one.
std::string ColumnList(const std::vector<int>& columns) {
  if (columns.size() > 1 &&
      columns.back() - columns.front() + 1 == static_cast<int>(columns.size()) &&
      std::is_sorted(columns.begin(), columns.end())) {
    return "columns " + ColumnLetters(columns.front()) + "-" + ColumnLetters(columns.back());
  }
  std::string list = columns.size() == 1 ? "column " : "columns ";
  for (size_t i = 0; i < columns.size(); ++i) {
    list += (i ? ", " : "") + ColumnLetters(columns[i]);
  }
  return list;
}

[[noreturn]] void Usage(const std::string& message) {
  throw ImportError(ImportError::kUsage, message);
}

[[noreturn]] void BadCell(int row, int column, const std::string& problem) {
  throw ImportError(
      ImportError::kBadRow,
      "row " + std::to_string(row) + ", column " + ColumnLetters(column) + ": " + problem, row,
      column);
}

// One answer of the table as the data file writes it.
struct Answer {
  char Digit = 0;
  bool IsOption = false;  // an option chosen, not a blank or a code
};

class Importer {
 public:
  Importer(const Table& table, const ImportOptions& options) : table_(table), options_(options) {}

  ImportedData Run() {
    try {
      return Steps();
    } catch (ImportError& e) {
      e.Choices = std::move(out_.Choices);
      throw;
    }
  }

  TableLayout Layout() {
    ReadColumnsAndKeyRow();
    DecideRows();
    DecideResponses();
    DecideId();
    return {id_, responses_, criterion_.value_or(0), key_row_, header_};
  }

 private:
  ImportedData Steps() {
    ReadColumnsAndKeyRow();
    DecideRows();
    DecideResponses();
    DecideId();
    ReadKey();
    ReadOptions();
    for (const int c : Taken()) needed_columns_ = std::max(needed_columns_, c);
    for (const int row : data_rows_) {
      try {
        lines_.push_back(ExamineeLine(row));
      } catch (const ImportError& e) {
        if (e.kind() != ImportError::kBadRow || !options_.SkipBadRows) throw;
        out_.Skipped.push_back(e.what());
      }
    }
    if (lines_.empty()) {
      throw ImportError(ImportError::kBadRow, "no row of the table is left for an examinee");
    }
    return Finish();
  }

  struct ExamineeRow {
    int Row = 0;
    std::string Id;  // code page 950
    std::vector<Answer> Answers;
    std::string Criterion;
  };

  std::string Cell(int row, int column) const {
    const auto& cells = table_.Rows[static_cast<size_t>(row - 1)];
    if (column > static_cast<int>(cells.size())) return {};
    return CellUtf8(table_, cells[static_cast<size_t>(column - 1)]);
  }
  int Width(int row) const {
    return static_cast<int>(table_.Rows[static_cast<size_t>(row - 1)].size());
  }
  int RowCount() const { return static_cast<int>(table_.Rows.size()); }

  bool IsCode(std::string_view trimmed) const {
    return trimmed.size() == 1 &&
           (trimmed[0] == options_.BlankCode || trimmed[0] == options_.OmitCode);
  }
  bool IsAnswerLike(std::string_view cell) const {
    const std::string_view trimmed = Trim(cell);
    return trimmed.empty() || IsCode(trimmed) || AnswerDigit(trimmed).has_value();
  }
  // An answer string: every character an answer, a code or a blank.
  bool IsAnswerString(std::string_view cell) const {
    for (size_t i = 0; i < cell.size();) {
      const size_t n = Utf8Length(cell.substr(i));
      const std::string_view c = cell.substr(i, n);
      if (c != " " && !IsCode(c) && !AnswerDigit(c)) return false;
      i += n;
    }
    return true;
  }

  std::optional<int> OneColumn(const std::string& list, const char* what) {
    if (list.empty()) return std::nullopt;
    const auto columns = ParseColumns(list);
    if (columns.size() != 1)
      Usage(std::string("the ") + what + " is one column, not \"" + list + "\"");
    return columns[0];
  }

  void ReadColumnsAndKeyRow() {
    if (!options_.IdColumns.empty()) id_ = ParseColumns(options_.IdColumns);
    if (!options_.ResponseColumns.empty()) responses_ = ParseColumns(options_.ResponseColumns);
    criterion_ = OneColumn(options_.CriterionColumn, "criterion");
    if (options_.Versions) {
      if (options_.Versions->Column.empty()) Usage("the version map names no version column");
      version_ = OneColumn(options_.Versions->Column, "version column");
    }
    if (options_.Key.rfind("row:", 0) == 0) {
      const std::string number(Trim(std::string_view(options_.Key).substr(4)));
      const bool digits =
          !number.empty() && number.size() < 9 &&
          std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
      key_row_ = digits ? std::stoi(number) : 0;
      if (key_row_ < 1 || key_row_ > RowCount()) {
        Usage("the key row \"" + options_.Key + "\" is not a row of the table (rows 1-" +
              std::to_string(RowCount()) + ")");
      }
    }
  }

  bool IsEmptyRow(int row) const {
    const auto& cells = table_.Rows[static_cast<size_t>(row - 1)];
    return std::all_of(cells.begin(), cells.end(),
                       [](const std::string& c) { return Trim(c).empty(); });
  }

  // The examinee rows, assuming a header row until the responses are known.
  void DecideRows() {
    if (table_.Rows.empty()) throw ImportError(ImportError::kBadRow, "the table is empty");
    const int first = options_.Header == HeaderRow::kNo || key_row_ == 1 ? 1 : 2;
    header_ = first == 2;  // until the responses are known
    for (int row = first; row <= RowCount(); ++row) {
      if (row != key_row_ && !IsEmptyRow(row)) data_rows_.push_back(row);
    }
  }

  std::set<int> Taken() const {
    std::set<int> taken(id_.begin(), id_.end());
    taken.insert(responses_.begin(), responses_.end());
    if (criterion_) taken.insert(*criterion_);
    if (version_) taken.insert(*version_);
    return taken;
  }

  int ColumnCount() const {
    int count = 0;
    for (const auto& cells : table_.Rows) count = std::max(count, static_cast<int>(cells.size()));
    return count;
  }

  enum class Kind { kEmpty, kAnswers, kOther };
  // A column of answers when most of its filled cells read as answers: a
  // mistyped answer must not hide its column, so that the error can name it.
  Kind ColumnKind(int column) const {
    size_t filled = 0, answers = 0;
    for (const int row : data_rows_) {
      const std::string cell = Cell(row, column);
      if (Trim(cell).empty()) continue;
      ++filled;
      answers += IsAnswerLike(cell);
    }
    if (filled == 0) return Kind::kEmpty;
    return 2 * answers > filled ? Kind::kAnswers : Kind::kOther;
  }

  void DecideResponses() {
    const int columns = ColumnCount();
    if (responses_.empty()) {
      const std::set<int> taken = Taken();
      std::vector<Kind> kinds(static_cast<size_t>(columns) + 1, Kind::kOther);
      for (int c = 1; c <= columns; ++c) {
        if (!taken.count(c)) kinds[static_cast<size_t>(c)] = ColumnKind(c);
      }
      // The longest run of answer columns; empty columns (an item nobody
      // answered) may stand inside a run but do not begin or end one.
      int best_first = 0, best_last = -1;
      for (int c = 1; c <= columns; ++c) {
        if (kinds[static_cast<size_t>(c)] != Kind::kAnswers) continue;
        int last = c;
        for (int d = c + 1; d <= columns && kinds[static_cast<size_t>(d)] != Kind::kOther; ++d) {
          if (kinds[static_cast<size_t>(d)] == Kind::kAnswers) last = d;
        }
        if (last - c > best_last - best_first) best_first = c, best_last = last;
        c = last;
      }
      if (best_last - best_first < 1) {
        // No run of two: one column of answer strings, if there is one. IDs
        // of digits read as strings too, so a column headed as IDs is passed
        // over and the longest strings win (the last of equals: the answers
        // follow the ID).
        size_t longest = 0;
        for (int c = 1; c <= columns; ++c) {
          if (taken.count(c) || kinds[static_cast<size_t>(c)] != Kind::kOther || HeadingRank(c)) {
            continue;
          }
          size_t filled = 0, strings = 0, length = 0;
          for (const int row : data_rows_) {
            const std::string cell = Cell(row, c);
            if (Trim(cell).empty()) continue;
            ++filled;
            strings += IsAnswerString(cell);
            length = std::max(length, cell.size());
          }
          if (2 * strings > filled && length > 1 && length >= longest) {
            best_first = best_last = c;
            longest = length;
          }
        }
      }
      if (best_last < best_first) {
        Usage("no column of answers was found: name the columns with --responses");
      }
      for (int c = best_first; c <= best_last; ++c) responses_.push_back(c);
    }
    for (const int c : responses_) {
      if ((criterion_ && c == *criterion_) || (version_ && c == *version_) ||
          std::count(id_.begin(), id_.end(), c)) {
        Usage("column " + ColumnLetters(c) + " cannot hold answers and something else");
      }
    }

    // A header row, unless the first row reads as answers.
    const bool first_is_data =
        options_.Header == HeaderRow::kNo || key_row_ == 1 ||
        (options_.Header == HeaderRow::kAuto && RowCount() >= 1 && ReadsAsExaminee(1));
    if (first_is_data && (data_rows_.empty() || data_rows_.front() != 1) && key_row_ != 1 &&
        !IsEmptyRow(1)) {
      data_rows_.insert(data_rows_.begin(), 1);
    }
    header_ = !first_is_data;
    const std::string table_kind = table_.Delimiter == '\t'  ? "tab-separated"
                                   : table_.Delimiter == ';' ? "semicolon-separated"
                                                             : "comma-separated";
    const bool ascii = std::all_of(table_.Rows.begin(), table_.Rows.end(), [](const auto& cells) {
      return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
        return std::all_of(cell.begin(), cell.end(), [](char c) { return (c & 0x80) == 0; });
      });
    });
    Note(std::string("table: ") +
         (ascii         ? "ASCII"
          : table_.Utf8 ? "UTF-8"
                        : "Big5") +
         ", " + table_kind + ", " + std::to_string(RowCount()) + " rows" +
         (header_ ? ", row 1 the header" : ", no header row"));
  }

  // A row whose answer cells read as answers and whose criterion reads as a
  // number; headings that number the items 1, 2, 3, ... are no answers.
  bool ReadsAsExaminee(int row) const {
    if (criterion_) {
      try {
        ReadDecimalField(CriterionText(Cell(row, *criterion_)));
      } catch (const RunError&) {
        return false;
      }
    }
    if (responses_.size() == 1) return IsAnswerString(Cell(row, responses_[0]));
    bool numbering = true;
    for (size_t i = 0; i < responses_.size(); ++i) {
      numbering = numbering && Trim(Cell(row, responses_[i])) == std::to_string(i + 1);
    }
    return !numbering && std::all_of(responses_.begin(), responses_.end(),
                                     [&](int c) { return IsAnswerLike(Cell(row, c)); });
  }

  std::string Heading(int column) const {
    if (!header_) return {};
    return std::string(Trim(Cell(1, column)));
  }

  std::string Described(int column) const {
    const std::string heading = Heading(column);
    return "column " + ColumnLetters(column) + (heading.empty() ? "" : " (" + heading + ")");
  }

  bool IsTimestampColumn(int column) const {
    bool any = false;
    for (const int row : data_rows_) {
      const std::string cell(Trim(Cell(row, column)));
      if (cell.empty()) continue;
      any = true;
      const bool stamp = cell[0] >= '0' && cell[0] <= '9' && cell.find(':') != std::string::npos &&
                         cell.find_first_of("/-") != std::string::npos;
      if (!stamp) return false;
    }
    return any;
  }

  bool HasDistinctValues(int column) const {
    std::set<std::string> seen;
    for (const int row : data_rows_) {
      const std::string cell(Trim(Cell(row, column)));
      if (cell.empty() || !seen.insert(cell).second) return false;
    }
    return true;
  }

  // The heading of an ID column names it: a student number first, then a
  // name, then an e-mail address.
  int HeadingRank(int column) const {
    const std::string heading = Lower(Heading(column));
    if (heading.empty()) return 0;
    std::string words = " ";
    for (const char c : heading) {
      words += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c & 0x80) ? c : ' ';
    }
    words += ' ';
    for (const char* id :
         {"學號", "座號", "編號", "考號", "准考證", " id ", "studentid", " no ", "number"}) {
      if (words.find(id) != std::string::npos) return 3;
    }
    for (const char* name : {"姓名", " name "}) {
      if (words.find(name) != std::string::npos) return 2;
    }
    for (const char* mail : {"mail", "郵件", "信箱"}) {
      if (words.find(mail) != std::string::npos) return 1;
    }
    return 0;
  }

  void DecideId() {
    if (id_.empty()) {
      const std::set<int> taken = Taken();
      int chosen = 0, chosen_rank = 0, first_distinct = 0, first_other = 0;
      for (int c = 1; c <= ColumnCount(); ++c) {
        if (taken.count(c) || ColumnKind(c) != Kind::kOther || IsTimestampColumn(c)) continue;
        if (const int rank = HeadingRank(c); rank > chosen_rank) chosen = c, chosen_rank = rank;
        if (!first_distinct && HasDistinctValues(c)) first_distinct = c;
        if (!first_other) first_other = c;
      }
      const int id = chosen ? chosen : first_distinct ? first_distinct : first_other;
      if (!id) Usage("no column of IDs was found: name it with --id");
      id_.push_back(id);
      Note("ID: " + Described(id));
    } else {
      Note("ID: " + ColumnList(id_) + (id_.size() > 1 ? ", joined by a blank" : ""));
    }
    if (criterion_) Note("criterion: " + Described(*criterion_));
    if (version_) Note("version: " + Described(*version_));
  }

  // The master item of answer `slot` (0-based) in a row of `version`.
  const std::vector<int>* Order(int row) const {
    if (!version_) return nullptr;
    const std::string name(Trim(Cell(row, *version_)));
    const auto found = options_.Versions->MasterItems.find(name);
    if (found == options_.Versions->MasterItems.end()) {
      if (row == key_row_ && name.empty()) return nullptr;
      BadCell(row, *version_, "\"" + name + "\" is not a version of the map");
    }
    return &found->second;
  }

  // The answers of a row in master order.
  std::vector<Answer> Answers(int row) {
    std::vector<Answer> in_columns;
    if (answer_string_) {
      const int column = responses_[0];
      const std::string cell = Cell(row, column);
      int position = 0;
      for (size_t i = 0; i < cell.size(); ++position) {
        const size_t n = Utf8Length(std::string_view(cell).substr(i));
        const std::string_view c = std::string_view(cell).substr(i, n);
        in_columns.push_back(ReadAnswer(row, column, c, position + 1));
        i += n;
      }
      if (static_cast<int>(in_columns.size()) > items_) {
        // Blanks past the last item are no answers.
        while (static_cast<int>(in_columns.size()) > items_ && !in_columns.back().IsOption &&
               in_columns.back().Digit == options_.BlankCode) {
          in_columns.pop_back();
        }
      }
      if (static_cast<int>(in_columns.size()) > items_) {
        BadCell(row, column,
                std::to_string(in_columns.size()) + " answers for " + std::to_string(items_) +
                    " items");
      }
      in_columns.resize(static_cast<size_t>(items_), Answer{options_.BlankCode, false});
    } else {
      for (const int column : responses_) {
        in_columns.push_back(ReadAnswer(row, column, Cell(row, column), 0));
      }
    }
    const std::vector<int>* order = Order(row);
    if (!order) return in_columns;
    std::vector<Answer> master(in_columns.size());
    for (size_t i = 0; i < in_columns.size(); ++i) {
      master[static_cast<size_t>((*order)[i] - 1)] = in_columns[i];
    }
    return master;
  }

  Answer ReadAnswer(int row, int column, std::string_view cell, int position) {
    const std::string_view trimmed = position ? cell : Trim(cell);
    if (trimmed.empty() || trimmed == " ") return {options_.BlankCode, false};
    if (IsCode(trimmed)) return {trimmed[0], false};
    if (const auto digit = AnswerDigit(trimmed)) return {*digit, true};
    const std::string where =
        position ? "character " + std::to_string(position) + " of the answer string, " : "";
    BadCell(row, column, where + "\"" + std::string(trimmed) + "\" is not an answer");
  }

  // Characters of a trimmed cell or text: an answer string counts characters, not bytes.
  static int CharacterCount(std::string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); i += Utf8Length(text.substr(i))) ++count;
    return count;
  }

  bool HoldsStrings(int column) const {
    return std::any_of(data_rows_.begin(), data_rows_.end(),
                       [&](int row) { return CharacterCount(Trim(Cell(row, column))) > 1; });
  }

  void ReadKey() {
    if (!key_row_ && Trim(options_.Key).empty()) {
      Usage("no key: give the answers (--key ABDC...), the row holding them (row:N) or a file");
    }
    std::string key;
    if (key_row_) {
      const std::string cell(Trim(Cell(key_row_, responses_[0])));
      answer_string_ = responses_.size() == 1 && CharacterCount(cell) > 1 && !AnswerDigit(cell);
      items_ = answer_string_ ? CharacterCount(cell) : static_cast<int>(responses_.size());
      CheckItemCount();
      CheckVersions();
      std::vector<Answer> answers;
      try {
        answers = Answers(key_row_);
      } catch (const ImportError& e) {
        Usage(std::string("the key: ") + e.what());
      }
      for (size_t j = 0; j < answers.size(); ++j) {
        if (!answers[j].IsOption) {
          Usage("the key row " + std::to_string(key_row_) + " has no answer for item " +
                std::to_string(j + 1));
        }
        key += answers[j].Digit;
      }
      Note("key: row " + std::to_string(key_row_));
    } else {
      const std::string_view text = Trim(options_.Key);
      for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8Length(text.substr(i));
        const std::string_view c = text.substr(i, n);
        i += n;
        if (c == " " || c == ",") continue;
        const auto digit = AnswerDigit(c);
        if (!digit) Usage("the key holds \"" + std::string(c) + "\", which is not an answer");
        key += *digit;
      }
      items_ = static_cast<int>(key.size());
      answer_string_ = responses_.size() == 1 && items_ > 1 && HoldsStrings(responses_[0]);
      if (!answer_string_ && items_ != static_cast<int>(responses_.size())) {
        Usage("the key has " + std::to_string(items_) + " answers for " +
              std::to_string(responses_.size()) + " response columns");
      }
      CheckItemCount();
      CheckVersions();
    }
    key_ = key;
    Note("responses: " + ColumnList(responses_) +
         (answer_string_ ? ", one answer string per row" : "") + ", " + std::to_string(items_) +
         " items");
  }

  void CheckItemCount() const {
    if (items_ < 1 || items_ > kMaxItems) {
      Usage(std::to_string(items_) + " items: a test has 1 to " + std::to_string(kMaxItems));
    }
  }

  void ReadOptions() {
    const std::string& given = options_.Options;
    if (given.empty()) return;
    const bool digits =
        std::all_of(given.begin(), given.end(), [](char c) { return c >= '1' && c <= '9'; });
    if (!digits || (given.size() != 1 && static_cast<int>(given.size()) != items_)) {
      Usage("--options is one digit 1-9 for every item or " + std::to_string(items_) +
            " digits, not \"" + given + "\"");
    }
    options_line_ = given.size() == 1 ? std::string(static_cast<size_t>(items_), given[0]) : given;
    for (int j = 0; j < items_; ++j) {
      if (key_[static_cast<size_t>(j)] > options_line_[static_cast<size_t>(j)]) {
        Usage("the key of item " + std::to_string(j + 1) + " is not one of its " +
              std::string(1, options_line_[static_cast<size_t>(j)]) + " options");
      }
    }
  }

  void CheckVersions() const {
    if (!options_.Versions) return;
    const size_t slots = answer_string_ ? static_cast<size_t>(items_) : responses_.size();
    for (const auto& [name, order] : options_.Versions->MasterItems) {
      std::vector<int> sorted = order;
      std::sort(sorted.begin(), sorted.end());
      bool permutation = sorted.size() == slots;
      for (size_t i = 0; permutation && i < sorted.size(); ++i) {
        permutation = sorted[i] == static_cast<int>(i + 1);
      }
      if (!permutation) {
        Usage("version \"" + name + "\" of the map does not give each of the " +
              std::to_string(slots) + " items once");
      }
    }
  }

  // The ID in code page 950: the ID columns' cells, blanks around them dropped.
  std::string Id(int row) const {
    std::string id;
    for (const int column : id_) {
      const auto& cells = table_.Rows[static_cast<size_t>(row - 1)];
      const std::string_view raw = Trim(cells[static_cast<size_t>(column - 1)]);
      if (raw.empty()) continue;
      // A line break would split the examinee's line in two.
      if (raw.find_first_of("\r\n") != std::string_view::npos) {
        BadCell(row, column, "the ID holds a line break");
      }
      std::string part;
      if (table_.Utf8) {
        auto big5 = Big5Strict(raw);
        if (!big5) BadCell(row, column, "the ID \"" + std::string(raw) + "\" has no Big5 form");
        part = std::move(*big5);
      } else {
        if (ToUtf8(raw).find("\xEF\xBF\xBD") != std::string::npos) {  // U+FFFD
          BadCell(row, column, "the ID holds bytes that are no Big5 character");
        }
        part = std::string(raw);
      }
      if (!id.empty()) id += kIdJoiner;
      id += part;
    }
    if (static_cast<int>(id.size()) > kMaxIdBytes) {
      BadCell(row, id_.front(),
              "the ID takes " + std::to_string(id.size()) + " bytes in Big5; at most " +
                  std::to_string(kMaxIdBytes) + " fit the data file");
    }
    return id;
  }

  // Forms write a score as "7 / 10": the points are the criterion.
  static std::string CriterionText(std::string_view cell) {
    std::string_view text = Trim(cell);
    if (const size_t slash = text.find('/'); slash != std::string_view::npos) {
      text = Trim(text.substr(0, slash));
    }
    return std::string(text);
  }

  std::string Criterion(int row) const {
    const std::string value = CriterionText(Cell(row, *criterion_));
    try {
      ReadDecimalField(value);
    } catch (const RunError& e) {
      if (e.Kind() == ErrorKind::kInput) {
        BadCell(
            row, *criterion_,
            "the criterion \"" + std::string(Trim(Cell(row, *criterion_))) + "\" is not a number");
      }
      BadCell(row, *criterion_, "the criterion \"" + value + "\" is too large");
    }
    return value;
  }

  ExamineeRow ExamineeLine(int row) {
    if (Width(row) < needed_columns_) {
      BadCell(row, Width(row) + 1,
              "the row has " + std::to_string(Width(row)) + " columns, " +
                  std::to_string(needed_columns_) + " are needed");
    }
    ExamineeRow line;
    line.Row = row;
    line.Answers = Answers(row);
    if (!options_line_.empty()) {
      for (size_t j = 0; j < line.Answers.size(); ++j) {
        const Answer& a = line.Answers[j];
        if (a.IsOption && a.Digit > options_line_[j]) {
          const int column = answer_string_ ? responses_[0] : AnswerColumn(row, j);
          BadCell(row, column,
                  "answer " + std::string(1, a.Digit) + " is not an option of item " +
                      std::to_string(j + 1) + " (" + std::string(1, options_line_[j]) +
                      " options)");
        }
      }
    }
    line.Id = Id(row);
    if (criterion_) line.Criterion = Criterion(row);
    return line;
  }

  // The column holding master item `item` (0-based) in a row.
  int AnswerColumn(int row, size_t item) const {
    const std::vector<int>* order = Order(row);
    if (!order) return responses_[item];
    for (size_t i = 0; i < order->size(); ++i) {
      if ((*order)[i] == static_cast<int>(item + 1)) return responses_[i];
    }
    return responses_[item];
  }

  ImportedData Finish() {
    if (options_line_.empty()) {
      options_line_ = key_;
      for (const auto& line : lines_) {
        for (size_t j = 0; j < line.Answers.size(); ++j) {
          if (line.Answers[j].IsOption) {
            options_line_[j] = std::max(options_line_[j], line.Answers[j].Digit);
          }
        }
      }
      Note("options: the highest answer seen in each item: " + options_line_);
    }
    const auto label = Big5Strict(options_.Label);
    if (!label) Usage("the label \"" + options_.Label + "\" has no Big5 form");
    if (label->find_first_of("\r\n") != std::string::npos) Usage("the label holds a line break");
    size_t id_length = 0;
    for (const auto& line : lines_) id_length = std::max(id_length, line.Id.size());

    char control[32];
    std::snprintf(control, sizeof control, "%03d %c %c %02d %c", items_, options_.BlankCode,
                  options_.OmitCode, static_cast<int>(id_length), criterion_ ? 'Y' : 'N');
    Lines data = {control, key_, options_line_, *label};
    for (const auto& line : lines_) {
      std::string text = line.Id;
      text.resize(id_length, ' ');
      for (const Answer& a : line.Answers) text += a.Digit;
      if (criterion_) text += " " + line.Criterion;
      data.push_back(std::move(text));
    }
    out_.Bytes = JoinCrLf(data);
    if (options_.Utf8Output) {
      out_.Bytes = ToUtf8(out_.Bytes);
    } else if (IsValidUtf8(out_.Bytes) &&
               std::any_of(out_.Bytes.begin(), out_.Bytes.end(), [](char c) { return c & 0x80; })) {
      // Big5 text can be well-formed UTF-8 by chance, and is then read as UTF-8.
      Note(
          "the data file is also well-formed UTF-8: analyse it with --input-encoding big5, or "
          "import it with --encoding utf-8");
    }
    out_.Items = items_;
    out_.Examinees = static_cast<int>(lines_.size());
    out_.IdLength = static_cast<int>(id_length);
    Note("examinees: " + std::to_string(out_.Examinees) + ", IDs of " + std::to_string(id_length) +
         " bytes" +
         (out_.Skipped.empty() ? ""
                               : ", " + std::to_string(out_.Skipped.size()) + " rows left out"));
    return std::move(out_);
  }

  void Note(std::string line) { out_.Choices.push_back(std::move(line)); }

  const Table& table_;
  const ImportOptions& options_;
  std::vector<int> id_, responses_;
  std::optional<int> criterion_, version_;
  int key_row_ = 0;
  int needed_columns_ = 0;  // the rightmost column read
  std::vector<int> data_rows_;
  bool header_ = true;
  bool answer_string_ = false;
  int items_ = 0;
  std::string key_, options_line_;
  std::vector<ExamineeRow> lines_;
  ImportedData out_;
};

}  // namespace

ImportError::ImportError(Kind kind, const std::string& message, int row, int column)
    : std::runtime_error(message), kind_(kind), row_(row), column_(column) {}

std::optional<char> AnswerDigit(std::string_view cell) {
  const std::string_view text = Trim(cell);
  if (const auto digit = WholeDigit(text)) return digit;
  const auto letter = LeadingLetter(text);
  if (!letter) return std::nullopt;
  const std::string_view rest = text.substr(letter->second);
  if (rest.empty() || IsOptionSeparator(rest)) return letter->first;
  return std::nullopt;
}

std::vector<int> ParseColumns(std::string_view list) {
  std::vector<int> columns;
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view part = list.substr(start, comma - start);
    start = comma + 1;
    if (const size_t dash = part.find('-'); dash != std::string_view::npos) {
      const int first = ColumnNumber(part.substr(0, dash));
      const int last = ColumnNumber(part.substr(dash + 1));
      if (last < first) {
        Usage("the range \"" + std::string(Trim(part)) + "\" runs backwards");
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
    std::string line = lines[i].substr(0, lines[i].find('#'));
    if (i == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    std::vector<std::string> words;
    std::string word;
    for (const char c : line + " ") {
      if (c == ' ' || c == '\t' || c == ',' || c == ';') {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
      } else {
        word += c;
      }
    }
    if (words.empty()) continue;
    const std::string where = "version map, line " + std::to_string(i + 1) + ": ";
    if (words[0] == "column") {
      if (words.size() != 2) Usage(where + "\"column\" is followed by one column");
      map.Column = words[1];
      continue;
    }
    std::vector<int>& order = map.MasterItems[words[0]];
    if (!order.empty()) Usage(where + "version \"" + words[0] + "\" is given twice");
    for (size_t w = 1; w < words.size(); ++w) {
      const std::string& number = words[w];
      const bool digits =
          number.size() < 5 &&
          std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (!digits) Usage(where + "\"" + number + "\" is not an item number");
      order.push_back(std::stoi(number));
    }
    if (order.empty()) Usage(where + "version \"" + words[0] + "\" has no item numbers");
  }
  if (map.Column.empty()) Usage("the version map has no line \"column COL\"");
  if (map.MasterItems.empty()) Usage("the version map has no versions");
  return map;
}

ImportedData ImportTable(const Table& table, const ImportOptions& options) {
  return Importer(table, options).Run();
}

TableLayout DetectLayout(const Table& table, const ImportOptions& options) {
  return Importer(table, options).Layout();
}

}  // namespace vodeza
