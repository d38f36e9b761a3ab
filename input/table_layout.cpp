/*
 * Works out which columns and rows of a table an import reads. Columns the options name are taken
 * as given, and the rest are detected from the cells. One LayoutDetection runs its steps in a
 * fixed order: named columns and key row, provisional examinee rows, the answer columns with the
 * header decision, then the ID column. Each step reads the state the earlier ones set. The
 * examinee rows first assume a header row; row 1 is put back once the answer columns show it reads
 * as an examinee. Each decision is appended to the shared choices as soon as it is made.
 */
#include "input/table_layout.h"

#include <algorithm>
#include <optional>
#include <set>

#include "base/errors.h"
#include "base/text.h"
#include "input/data_file.h"
#include "input/import_texts.h"

namespace vodeza {
namespace {

// The letters of a column name as the Chinese texts put them.
std::string ChineseColumn(int column) { return ColumnLetters(column) + " 欄"; }

class LayoutDetection {
 public:
  LayoutDetection(const TableCells& cells, const ImportOptions& options,
                  std::vector<std::string>& choices)
      : cells_(cells), options_(options), choices_(choices) {}

  // The order is required. Responses are judged over the rows DecideRows picks, and the ID search
  // excludes the answer columns through Taken and reads headings under the final header decision.
  ImportLayout Detect() {
    ReadColumnsAndKeyRow();
    DecideRows();
    DecideResponses();
    DecideId();
    ImportLayout layout;
    layout.Layout = {id_, responses_, criterion_.value_or(0), key_row_, header_};
    layout.VersionColumn = version_.value_or(0);
    layout.DataRows = std::move(data_rows_);
    return layout;
  }

 private:
  enum class Kind { kEmpty, kAnswers, kOther };

  // An empty list means the column is not named. Any list that parses to other than exactly one
  // column fails; for example, "C,D" gives two.
  std::optional<int> OneColumn(const std::string& list, const char* what, const char* chinese) {
    if (list.empty()) return std::nullopt;
    const auto columns = ParseColumns(list);
    if (columns.size() != 1) {
      RaiseImportFailure(ImportProblem::kNotOneColumn, {},
                         std::string("the ") + what + " is one column, not " + QuotedText(list),
                         std::string(chinese) + "只能是一欄，不是" + QuotedText(list, "「", "」"));
    }
    return columns[0];
  }

  void ReadColumnsAndKeyRow() {
    // Named ID and answer columns are taken without checks here; overlaps with answers are
    // rejected in DecideResponses.
    if (!options_.IdColumns.empty()) id_ = ParseColumns(options_.IdColumns);
    if (!options_.ResponseColumns.empty()) responses_ = ParseColumns(options_.ResponseColumns);
    criterion_ = OneColumn(options_.CriterionColumn, "criterion", "效標欄");
    if (options_.Versions) {
      if (options_.Versions->Column.empty()) {
        RaiseImportFailure(ImportProblem::kNoVersionColumn, {},
                           "the version map names no version column", "版本對照表沒有指出版本欄");
      }
      version_ = OneColumn(options_.Versions->Column, "version column", "版本欄");
    }
    class_ = OneColumn(options_.ClassColumn, "class column", "班級欄");
    // A key of the form "row: 3" is trimmed to "3", giving key row 3. Fewer than nine digits keeps
    // stoi in range; text that is not digits gives 0, which the range check rejects. Without the
    // prefix, key_row_ stays 0, meaning the key is given as answers.
    if (options_.Key.rfind("row:", 0) == 0) {
      const std::string number(TrimBlanks(std::string_view(options_.Key).substr(4)));
      const bool digits =
          !number.empty() && number.size() < 9 &&
          std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
      key_row_ = digits ? std::stoi(number) : 0;
      if (key_row_ < 1 || key_row_ > cells_.RowCount()) {
        const std::string rows = std::to_string(cells_.RowCount());
        RaiseImportFailure(ImportProblem::kKeyRowOutside, {},
                           "the key row " + QuotedText(options_.Key) +
                               " is not a row of the table (rows 1-" + rows + ")",
                           "答案列" + QuotedText(options_.Key, "「", "」") +
                               "不是表格中的列（表格有第 1-" + rows + " 列）");
      }
    }
  }

  // The examinee rows, assuming a header row until the responses are known.
  void DecideRows() {
    if (cells_.RowCount() == 0) {
      RaiseImportFailure(ImportProblem::kEmptyTable, {}, "the table is empty", "表格是空的");
    }
    // Row 1 is skipped unless headers are off or row 1 is the key. The key row and empty rows are
    // never examinee rows.
    const int first = options_.Header == HeaderRow::kNo || key_row_ == 1 ? 1 : 2;
    header_ = first == 2;  // until the responses are known
    for (int row = first; row <= cells_.RowCount(); ++row) {
      if (row != key_row_ && !cells_.IsEmptyRow(row)) data_rows_.push_back(row);
    }
  }

  // Columns already claimed by a named or chosen role; detection passes over them.
  std::set<int> Taken() const {
    std::set<int> taken(id_.begin(), id_.end());
    taken.insert(responses_.begin(), responses_.end());
    if (criterion_) taken.insert(*criterion_);
    if (version_) taken.insert(*version_);
    if (class_) taken.insert(*class_);
    return taken;
  }

  // A column of answers when most of its filled cells read as answers: a
  // mistyped answer must not hide its column, so that the error can name it.
  Kind ColumnKind(int column) const {
    // Only filled examinee-row cells count, so headings do not. With 10 filled cells, 6 answers
    // give 12 > 10 and the column counts as answers; 5 answers give 10 > 10, which is false, so
    // the column counts as other.
    size_t filled = 0, answers = 0;
    for (const int row : data_rows_) {
      const std::string cell = cells_.Cell(row, column);
      if (TrimBlanks(cell).empty()) continue;
      ++filled;
      answers += cells_.IsAnswerLike(cell);
    }
    if (filled == 0) return Kind::kEmpty;
    return 2 * answers > filled ? Kind::kAnswers : Kind::kOther;
  }

  void DecideResponses() {
    const int columns = cells_.ColumnCount();
    if (responses_.empty()) {
      const std::set<int> taken = Taken();
      // Index 0 is unused. Taken columns stay kOther, so they break any run.
      std::vector<Kind> kinds(static_cast<size_t>(columns) + 1, Kind::kOther);
      for (int c = 1; c <= columns; ++c) {
        if (!taken.count(c)) kinds[static_cast<size_t>(c)] = ColumnKind(c);
      }
      // The longest run of answer columns; empty columns (an item nobody
      // answered) may stand inside a run but do not begin or end one.
      int best_first = 0, best_last = -1;
      // Example: C to G read Answers, Empty, Answers, Empty, Other, giving the run C-E. The empty
      // F is not taken because the last column only moves on answers. Setting c to last resumes
      // the scan after the run.
      for (int c = 1; c <= columns; ++c) {
        if (kinds[static_cast<size_t>(c)] != Kind::kAnswers) continue;
        int last = c;
        for (int d = c + 1; d <= columns && kinds[static_cast<size_t>(d)] != Kind::kOther; ++d) {
          if (kinds[static_cast<size_t>(d)] == Kind::kAnswers) last = d;
        }
        // The strict comparison keeps the first of two equally long runs.
        if (last - c > best_last - best_first) best_first = c, best_last = last;
        c = last;
      }
      // This branch means no run reaches two columns. A single answer column found above stays
      // chosen unless a string column replaces it here.
      if (best_last - best_first < 1) {
        // No run of two: one column of answer strings, if there is one. IDs
        // of digits read as strings too, so a column headed as IDs is passed
        // over and the longest strings win (the last of equals: the answers
        // follow the ID).
        size_t longest = 0;
        for (int c = 1; c <= columns; ++c) {
          // HeadingRank reads headings under the provisional header decision from DecideRows.
          if (taken.count(c) || kinds[static_cast<size_t>(c)] != Kind::kOther || HeadingRank(c)) {
            continue;
          }
          size_t filled = 0, strings = 0, length = 0;
          for (const int row : data_rows_) {
            const std::string cell = cells_.Cell(row, c);
            if (TrimBlanks(cell).empty()) continue;
            ++filled;
            strings += cells_.IsAnswerString(cell);
            length = std::max(length, cell.size());
          }
          // Length is in bytes and includes blanks. A length above 1 excludes columns of single
          // characters, and >= lets the later of two equal columns win.
          if (2 * strings > filled && length > 1 && length >= longest) {
            best_first = best_last = c;
            longest = length;
          }
        }
      }
      // The bounds are still 0 and -1, so nothing was found.
      if (best_last < best_first) {
        RaiseImportFailure(ImportProblem::kNoResponses, {}, "no column of answers was found",
                           "找不到作答的欄：請指定作答欄");
      }
      for (int c = best_first; c <= best_last; ++c) responses_.push_back(c);
    }
    // This check covers both named and detected answer columns.
    for (const int c : responses_) {
      if ((criterion_ && c == *criterion_) || (version_ && c == *version_) ||
          (class_ && c == *class_) || std::count(id_.begin(), id_.end(), c)) {
        RaiseImportFailure(ImportProblem::kColumnTwice, {.Column = c},
                           "column " + ColumnLetters(c) + " cannot hold answers and something else",
                           ChineseColumn(c) + "不能既是作答欄又是其他的欄");
      }
    }

    // A header row, unless the first row reads as answers.
    const bool first_is_data =
        options_.Header == HeaderRow::kNo || key_row_ == 1 ||
        (options_.Header == HeaderRow::kAuto && cells_.RowCount() >= 1 && ReadsAsExaminee(1));
    // Row 1 goes back in front because DecideRows started at row 2. The guard keeps out a
    // duplicate, the key row and an empty row 1.
    if (first_is_data && (data_rows_.empty() || data_rows_.front() != 1) && key_row_ != 1 &&
        !cells_.IsEmptyRow(1)) {
      data_rows_.insert(data_rows_.begin(), 1);
    }
    header_ = !first_is_data;
    const Table& table = cells_.Source();
    const std::string table_kind = table.Delimiter == '\t'  ? "tab-separated"
                                   : table.Delimiter == ';' ? "semicolon-separated"
                                                            : "comma-separated";
    // A table with no high byte in any cell is reported as ASCII, whatever its detected encoding.
    const bool ascii = std::all_of(table.Rows.begin(), table.Rows.end(), [](const auto& cells) {
      return std::all_of(cells.begin(), cells.end(), [](const std::string& cell) {
        return std::all_of(cell.begin(), cell.end(), [](char c) { return (c & 0x80) == 0; });
      });
    });
    const std::string source = table.Sheet ? "workbook, sheet " + QuotedText(*table.Sheet)
                                           : std::string(ascii        ? "ASCII"
                                                         : table.Utf8 ? "UTF-8"
                                                                      : "Big5") +
                                                 ", " + table_kind;
    Note("table: " + source + ", " + std::to_string(cells_.RowCount()) + " rows" +
         (header_ ? ", row 1 the header" : ", no header row"));
  }

  // A row whose answer cells read as answers and whose criterion reads as a
  // number; headings that number the items 1, 2, 3, ... are no answers.
  bool ReadsAsExaminee(int row) const {
    if (criterion_) {
      try {
        // Any RunError from reading the number, such as a heading like "Score", means row 1 is not
        // an examinee.
        ReadDecimalField(CriterionText(cells_.Cell(row, *criterion_)));
      } catch (const RunError&) {
        return false;
      }
    }
    if (responses_.size() == 1) return cells_.IsAnswerString(cells_.Cell(row, responses_[0]));
    // Headings "1", "2", "3" over three answer columns would read as answers, so an exact 1..n
    // numbering rules the row out. With one answer column, the numbering is not checked.
    bool numbering = true;
    for (size_t i = 0; i < responses_.size(); ++i) {
      numbering = numbering && TrimBlanks(cells_.Cell(row, responses_[i])) == std::to_string(i + 1);
    }
    return !numbering && std::all_of(responses_.begin(), responses_.end(), [&](int c) {
      return cells_.IsAnswerLike(cells_.Cell(row, c));
    });
  }

  // Headings exist only while row 1 is taken as a header.
  std::string Heading(int column) const {
    if (!header_) return {};
    return std::string(TrimBlanks(cells_.Cell(1, column)));
  }

  std::string Described(int column) const {
    const std::string heading = Heading(column);
    return "column " + ColumnLetters(column) + (heading.empty() ? "" : " (" + heading + ")");
  }

  bool IsTimestampColumn(int column) const {
    bool any = false;
    for (const int row : data_rows_) {
      const std::string cell(TrimBlanks(cells_.Cell(row, column)));
      if (cell.empty()) continue;
      any = true;
      // A cell starting with a digit that holds a colon and a slash or dash. Every filled cell
      // must match, and a column with no filled cell is not a timestamp.
      const bool stamp = cell[0] >= '0' && cell[0] <= '9' && cell.find(':') != std::string::npos &&
                         cell.find_first_of("/-") != std::string::npos;
      if (!stamp) return false;
    }
    return any;
  }

  bool HasDistinctValues(int column) const {
    std::set<std::string> seen;
    for (const int row : data_rows_) {
      const std::string cell(TrimBlanks(cells_.Cell(row, column)));
      // One empty cell or one repeated value rules the column out.
      if (cell.empty() || !seen.insert(cell).second) return false;
    }
    return true;
  }

  // The heading of an ID column names it: a student number first, then a
  // name, then an e-mail address.
  int HeadingRank(int column) const {
    // ASCII letters are lowercased and other ASCII punctuation becomes blanks. High bytes are
    // kept, so Chinese words match byte for byte. Padding lets " id " match only as a whole word:
    // "Student ID:" gives " student id  ", which ranks 3. "E-mail" gives " e mail ", which ranks
    // 1.
    const std::string heading = Heading(column);
    if (heading.empty()) return 0;
    std::string words = " ";
    for (const char c : heading) {
      const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
      words += (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') || (lower & 0x80)
                   ? lower
                   : ' ';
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
      for (int c = 1; c <= cells_.ColumnCount(); ++c) {
        // Answer-like, empty and timestamp columns are never IDs.
        if (taken.count(c) || ColumnKind(c) != Kind::kOther || IsTimestampColumn(c)) continue;
        // The strict comparison keeps the first column of the highest rank.
        if (const int rank = HeadingRank(c); rank > chosen_rank) chosen = c, chosen_rank = rank;
        if (!first_distinct && HasDistinctValues(c)) first_distinct = c;
        if (!first_other) first_other = c;
      }
      // A heading rank wins first, then the first column of all-distinct values, then the first
      // remaining column.
      const int id = chosen ? chosen : first_distinct ? first_distinct : first_other;
      if (!id) {
        RaiseImportFailure(ImportProblem::kNoIds, {}, "no column of IDs was found",
                           "找不到學號的欄：請指定學號欄");
      }
      id_.push_back(id);
      Note("ID: " + Described(id));
    } else {
      Note("ID: " + ColumnsNamed(id_) + (id_.size() > 1 ? ", joined by a blank" : ""));
    }
    if (criterion_) Note("criterion: " + Described(*criterion_));
    if (version_) Note("version: " + Described(*version_));
  }

  // Appending at once lets a later failure leave the earlier notes in choices.
  void Note(std::string line) { choices_.push_back(std::move(line)); }

  const TableCells& cells_;
  const ImportOptions& options_;
  std::vector<std::string>& choices_;
  std::vector<int> id_, responses_;
  std::optional<int> criterion_, version_, class_;
  int key_row_ = 0;
  std::vector<int> data_rows_;
  // This is the provisional value from DecideRows; the final value is set in DecideResponses.
  bool header_ = true;
};

}  // namespace

ImportLayout DetectImportLayout(const TableCells& cells, const ImportOptions& options,
                                std::vector<std::string>& choices) {
  return LayoutDetection(cells, options, choices).Detect();
}

}  // namespace vodeza
