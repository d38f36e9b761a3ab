#include "input/table_reader.h"

#include <csv.h>
#include <utf8.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "base/text.h"
#include "input/import_problem.h"
#include "input/workbook_reader.h"

namespace vodeza {
namespace {

// Far beyond any table of answers (10000 examinees by a few hundred columns),
// and small enough that a file of nothing but delimiters or line breaks
// cannot exhaust the memory: every cell is a string of its own.
constexpr size_t kMaxCells = size_t{1} << 24;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// The table cannot be read at `row`.
[[noreturn]] void RaiseAtRow(ImportProblem problem, int row, const std::string& english,
                             const std::string& chinese) {
  const std::string number = std::to_string(row);
  RaiseImportFailure(problem, {.Row = row}, "row " + number + ": " + english,
                     "第 " + number + " 列" + chinese);
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// A UTF-16 file after its byte-order mark, as UTF-8. A lone surrogate or a
// last code unit cut short is an error of the row it falls in.
std::string Utf16ToUtf8(std::string_view bytes, bool little_endian) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  size_t at = 0;
  auto fail = [&out]() {
    const int row = 1 + static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    RaiseAtRow(ImportProblem::kNotUtf16, row, "the bytes are not UTF-16", "不是 UTF-16 編碼");
  };
  auto next_unit = [&]() -> char32_t {
    if (bytes.size() - at < 2) fail();
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    at += 2;
    return little_endian ? first | second << 8 : second | first << 8;
  };
  while (at < bytes.size()) {
    char32_t code = next_unit();
    if (code >= 0xDC00 && code <= 0xDFFF) fail();
    if (code >= 0xD800 && code <= 0xDBFF) {
      const char32_t low = next_unit();
      if (low < 0xDC00 || low > 0xDFFF) fail();
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    utf8::append(code, std::back_inserter(out));
  }
  return out;
}

// The delimiter the first record uses most: comma, tab or semicolon (comma
// when it holds none). Quoted text does not count.
char DetectDelimiter(std::string_view text) {
  size_t commas = 0, tabs = 0, semicolons = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    commas += c == ',';
    tabs += c == '\t';
    semicolons += c == ';';
  }
  if (tabs > commas && tabs >= semicolons) return '\t';
  if (semicolons > commas) return ';';
  return ',';
}

// Collects libcsv's fields into rows. Every line break outside a record is
// reported (CSV_REPALL_NL), so that empty lines keep the row numbers; the LF
// of a CR LF is not a row of its own.
struct Collector {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> current;
  bool in_row = false;
  int last_break = 0;

  size_t cells = 0;  // cells and rows kept, each counting against kMaxCells
  bool too_large = false;

  bool Full() {
    too_large = too_large || ++cells > kMaxCells;
    return too_large;
  }
  static void Field(void* data, size_t size, void* self) {
    auto* c = static_cast<Collector*>(self);
    c->in_row = true;
    if (c->Full()) return;
    c->current.emplace_back(static_cast<const char*>(data), data ? size : 0);
  }
  static void RowEnd(int terminator, void* self) {
    auto* c = static_cast<Collector*>(self);
    if (c->Full()) {
      c->current.clear();
      c->in_row = false;
      return;
    }
    if (c->in_row) {
      c->rows.push_back(std::move(c->current));
      c->current.clear();
      c->in_row = false;
    } else if (!(terminator == '\n' && c->last_break == '\r') && terminator != -1) {
      c->rows.emplace_back();
    }
    c->last_break = terminator;
  }
};

int NoSpace(unsigned char) { return 0; }

}  // namespace

Table ReadTable(std::string_view bytes, InputEncoding encoding, const std::string& sheet) {
  if (LooksLikeWorkbook(bytes) || LooksLikeOldOfficeFile(bytes)) return ReadWorkbook(bytes, sheet);
  Table table;
  std::string converted;
  if (StartsWith(bytes, kUtf16LeMark) || StartsWith(bytes, kUtf16BeMark)) {
    converted = Utf16ToUtf8(bytes.substr(2), StartsWith(bytes, kUtf16LeMark));
    bytes = converted;
    table.Utf8 = true;
  } else if (StartsWith(bytes, kUtf8Mark)) {
    bytes.remove_prefix(kUtf8Mark.size());
    table.Utf8 = encoding != InputEncoding::kBig5;
  } else if (encoding == InputEncoding::kUtf8) {
    table.Utf8 = true;
  } else if (encoding == InputEncoding::kAuto) {
    const bool high = std::any_of(bytes.begin(), bytes.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    table.Utf8 = high && IsValidUtf8(bytes);
  }
  if (table.Utf8 && !IsValidUtf8(bytes)) {
    size_t good = 0;  // the longest well-formed prefix ends where the bad bytes start
    for (size_t step = bytes.size(); step > 0; step /= 2) {
      while (good + step <= bytes.size() && IsValidUtf8(bytes.substr(0, good + step))) good += step;
    }
    // A prefix cut inside a character is not well-formed, so `good` may stop up
    // to three bytes early; the row is the same unless a break lies there.
    const auto prefix = bytes.substr(0, good);
    RaiseAtRow(ImportProblem::kNotUtf8,
               1 + static_cast<int>(std::count(prefix.begin(), prefix.end(), '\n')),
               "the bytes are not UTF-8", "不是 UTF-8 編碼");
  }
  table.Delimiter = DetectDelimiter(bytes);

  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) {
    throw std::bad_alloc();
  }
  std::unique_ptr<csv_parser, void (*)(csv_parser*)> freer(&parser, csv_free);
  csv_set_delim(&parser, static_cast<unsigned char>(table.Delimiter));
  csv_set_space_func(&parser, NoSpace);
  Collector collector;
  const size_t parsed = csv_parse(&parser, bytes.data(), bytes.size(), Collector::Field,
                                  Collector::RowEnd, &collector);
  const bool failed = parsed != bytes.size() ||
                      csv_fini(&parser, Collector::Field, Collector::RowEnd, &collector) != 0 ||
                      csv_error(&parser) != CSV_SUCCESS;
  if (failed) {
    if (csv_error(&parser) == CSV_ENOMEM) throw std::bad_alloc();
    RaiseAtRow(ImportProblem::kBadQuote, static_cast<int>(collector.rows.size()) + 1,
               "a quote that does not open or close a quoted field",
               "有引號沒有正確括住欄位：欄位中的引號要寫成兩個，整個欄位再用引號括住");
  }
  if (collector.too_large) {
    RaiseAtRow(ImportProblem::kTooManyCells, static_cast<int>(collector.rows.size()) + 1,
               "the table holds more than " + std::to_string(kMaxCells) + " cells and rows",
               "：表格超過 " + std::to_string(kMaxCells) + " 個儲存格與列");
  }
  table.Rows = std::move(collector.rows);
  return table;
}

std::string CellUtf8(const Table& table, std::string_view cell) {
  return table.Utf8 ? std::string(cell) : ToUtf8(cell);
}

std::string ColumnLetters(int column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters;
}

}  // namespace vodeza
