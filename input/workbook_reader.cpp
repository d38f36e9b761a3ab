#include "input/workbook_reader.h"

#include <expat.h>
#include <unzip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "base/text.h"
#include "input/import_problem.h"

namespace vodeza {
namespace {

// The cells and rows of a workbook's table, at most: as for any table.
constexpr size_t kMaxCells = size_t{1} << 24;
// Excel's last row and column.
constexpr long kMaxRow = 1048576;
constexpr long kMaxColumn = 16384;

constexpr std::string_view kZipMark = "PK\x03\x04";
constexpr std::string_view kCompoundFileMark = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// The stream a workbook saved with a password keeps its encrypted package in,
// as its directory names it (UTF-16).
constexpr std::string_view kEncryptedPackage =
    std::string_view("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);

[[noreturn]] void NotAWorkbook(const std::string& why) {
  RaiseImportFailure(ImportProblem::kNotAWorkbook, {}, "the file is no Excel workbook: " + why,
                     "這個檔案不是可讀的 Excel 活頁簿 (.xlsx)，可能已經損壞");
}

// ---- The zip, read from memory ----

struct Memory {
  std::string_view Bytes;
  ZPOS64_T At = 0;
};

voidpf OpenMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* memory = static_cast<Memory*>(stream);
  const ZPOS64_T left = memory->Bytes.size() - std::min<ZPOS64_T>(memory->At, memory->Bytes.size());
  const auto count = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
  std::memcpy(buffer, memory->Bytes.data() + memory->At, count);
  memory->At += count;
  return count;
}

uLong WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellMemory(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->At; }

long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* memory = static_cast<Memory*>(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = memory->At;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = memory->Bytes.size();
  if (base + offset > memory->Bytes.size()) return -1;
  memory->At = base + offset;
  return 0;
}

int CloseMemory(voidpf, voidpf) { return 0; }
int ErrorOfMemory(voidpf, voidpf) { return 0; }

// The parts of a workbook, read one at a time, the uncompressed bytes
// counted over them all.
class Zip {
 public:
  explicit Zip(std::string_view bytes) : memory_{bytes, 0} {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorOfMemory;
    functions.opaque = &memory_;
    zip_ = unzOpen2_64("workbook", &functions);
    if (!zip_) NotAWorkbook("its zip directory cannot be read");
  }
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;
  ~Zip() { unzClose(zip_); }

  // Calls `take` with a part's bytes, chunk by chunk as they are
  // uncompressed; false when the workbook has no such part.
  template <typename Take>
  bool Part(const std::string& name, Take&& take) {
    if (unzLocateFile(zip_, name.c_str(), 0) != UNZ_OK) return false;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      NotAWorkbook("a part's header cannot be read");
    }
    if (info.flag & 1) {
      RaiseImportFailure(ImportProblem::kWorkbookEncrypted, {},
                         "the workbook is saved with a password",
                         "這個活頁簿設有密碼保護：請在 Excel 中移除密碼後另存新檔再匯入");
    }
    if (unzOpenCurrentFile(zip_) != UNZ_OK) NotAWorkbook(name + " cannot be opened");
    char buffer[64 * 1024];
    for (;;) {
      const int count = unzReadCurrentFile(zip_, buffer, sizeof buffer);
      if (count < 0) {
        unzCloseCurrentFile(zip_);
        NotAWorkbook(name + " cannot be uncompressed");
      }
      if (count == 0) break;
      read_ += static_cast<size_t>(count);
      if (read_ > kMaxWorkbookBytes) {
        unzCloseCurrentFile(zip_);
        RaiseImportFailure(ImportProblem::kWorkbookTooLarge, {},
                           "the workbook holds more than " + std::to_string(kMaxWorkbookBytes) +
                               " bytes uncompressed",
                           "這個活頁簿解壓縮後太大 (超過 " +
                               std::to_string(kMaxWorkbookBytes >> 20) + " MB)，不是一份作答表");
      }
      take(std::string_view(buffer, static_cast<size_t>(count)));
    }
    if (unzCloseCurrentFile(zip_) != UNZ_OK) NotAWorkbook(name + " fails its check");
    return true;
  }

 private:
  Memory memory_;
  unzFile zip_ = nullptr;
  size_t read_ = 0;
};

// ---- XML ----

std::string_view LocalName(const char* name) {
  const std::string_view whole(name);
  const size_t colon = whole.rfind(':');
  return colon == std::string_view::npos ? whole : whole.substr(colon + 1);
}

// Calls the handlers of a part's elements and text as the part is
// uncompressed, so that no part is held whole. `handler` has Start(name,
// attributes), End(name) and Text(text); names are local (any namespace
// prefix dropped). False when the workbook has no such part.
template <typename Handler>
bool ParsePart(Zip& zip, const std::string& part, Handler& handler) {
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"),
                                                                 XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  XML_SetUserData(parser.get(), &handler);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Handler*>(data)->Start(LocalName(name), attributes);
      },
      [](void* data, const XML_Char* name) { static_cast<Handler*>(data)->End(LocalName(name)); });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
    static_cast<Handler*>(data)->Text(std::string_view(text, static_cast<size_t>(length)));
  });
  auto fail = [&] {
    NotAWorkbook(part + " is no well-formed XML (" +
                 XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
  };
  const bool found = zip.Part(part, [&](std::string_view chunk) {
    if (XML_Parse(parser.get(), chunk.data(), static_cast<int>(chunk.size()), XML_FALSE) !=
        XML_STATUS_OK) {
      fail();
    }
  });
  if (found && XML_Parse(parser.get(), "", 0, XML_TRUE) != XML_STATUS_OK) fail();
  return found;
}

const char* Attribute(const XML_Char** attributes, std::string_view name) {
  for (size_t i = 0; attributes[i]; i += 2) {
    if (LocalName(attributes[i]) == name) return attributes[i + 1];
  }
  return nullptr;
}

// ---- The parts ----

struct SheetEntry {
  std::string Name;
  std::string Relation;
};

struct WorkbookPart {
  std::vector<SheetEntry> Sheets;
  bool Date1904 = false;
  void Start(std::string_view name, const XML_Char** attributes) {
    if (name == "sheet") {
      const char* sheet = Attribute(attributes, "name");
      const char* relation = Attribute(attributes, "id");
      if (sheet && relation) Sheets.push_back({sheet, relation});
    } else if (name == "workbookPr") {
      const char* date1904 = Attribute(attributes, "date1904");
      Date1904 =
          date1904 && (std::string_view(date1904) == "1" || std::string_view(date1904) == "true");
    }
  }
  void End(std::string_view) {}
  void Text(std::string_view) {}
};

struct RelationsPart {
  std::map<std::string, std::string> Targets;
  void Start(std::string_view name, const XML_Char** attributes) {
    if (name != "Relationship") return;
    const char* id = Attribute(attributes, "Id");
    const char* target = Attribute(attributes, "Target");
    if (id && target) Targets[id] = target;
  }
  void End(std::string_view) {}
  void Text(std::string_view) {}
};

// The shared strings: each <si>'s text runs, phonetic guides (<rPh>) left out.
struct SharedStringsPart {
  std::vector<std::string> Strings;
  int phonetic = 0;
  bool in_text = false;
  void Start(std::string_view name, const XML_Char**) {
    if (name == "si") Strings.emplace_back();
    if (name == "rPh") ++phonetic;
    if (name == "t") in_text = true;
  }
  void End(std::string_view name) {
    if (name == "rPh") --phonetic;
    if (name == "t") in_text = false;
  }
  void Text(std::string_view text) {
    if (in_text && phonetic == 0 && !Strings.empty()) Strings.back() += text;
  }
};

// The number formats of the cell styles: a style's format code.
struct StylesPart {
  std::map<long, std::string> Codes;  // custom formats by id
  std::vector<long> StyleFormats;     // cellXfs: each style's format id
  bool in_cell_styles = false;
  void Start(std::string_view name, const XML_Char** attributes) {
    if (name == "numFmt") {
      const char* id = Attribute(attributes, "numFmtId");
      const char* code = Attribute(attributes, "formatCode");
      if (id && code) Codes[std::strtol(id, nullptr, 10)] = code;
    } else if (name == "cellXfs") {
      in_cell_styles = true;
    } else if (name == "xf" && in_cell_styles) {
      const char* id = Attribute(attributes, "numFmtId");
      StyleFormats.push_back(id ? std::strtol(id, nullptr, 10) : 0);
    }
  }
  void End(std::string_view name) {
    if (name == "cellXfs") in_cell_styles = false;
  }
  void Text(std::string_view) {}
};

// ---- Numbers and dates as Excel shows them ----

// Excel's General: fifteen significant digits at most, no trailing zeros.
std::string GeneralText(double value) {
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    // Whole numbers (answers typed as 1 to 4, most of a sheet) the quick way.
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// The date codes Excel builds in, as a Traditional Chinese Excel shows them.
std::optional<std::string> BuiltInDateCode(long id) {
  switch (id) {
    case 14:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 34:
    case 35:
    case 36:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 57:
    case 58:
      return "yyyy/m/d";
    case 15:
      return "d-mmm-yy";
    case 16:
      return "d-mmm";
    case 17:
      return "mmm-yy";
    case 18:
      return "h:mm AM/PM";
    case 19:
      return "h:mm:ss AM/PM";
    case 20:
    case 32:
      return "h:mm";
    case 21:
    case 33:
      return "h:mm:ss";
    case 22:
      return "yyyy/m/d h:mm";
    case 45:
      return "mm:ss";
    case 46:
      return "[h]:mm:ss";
    case 47:
      return "mm:ss.0";
    default:
      return std::nullopt;
  }
}

struct DateParts {
  long Year, Month, Day, Hour, Minute, Second;
};

// A serial date-time of the 1900 system (with its leap day of 1900) or of
// the 1904 one.
DateParts PartsOf(double serial, bool date1904) {
  const auto whole = static_cast<long>(std::floor(serial));
  long seconds = std::lround((serial - static_cast<double>(whole)) * 86400);
  long days = whole;
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  // Days since 1970-01-01.
  long epoch_days = 0;
  if (date1904) {
    epoch_days = days - 24107;  // 1904-01-01 is day 0
  } else {
    epoch_days = days - 25569;  // 1899-12-30 is day 0 past the false 1900-02-29
    if (days < 61) ++epoch_days;
  }
  // Civil date from days (Howard Hinnant's algorithm).
  long z = epoch_days + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long day = doy - (153 * mp + 2) / 5 + 1;
  const long month = mp < 10 ? mp + 3 : mp - 9;
  const long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60};
}

// One part of a date or time format code: a field of the date or time, or
// text shown as it is.
struct DateToken {
  enum Kind {
    kText,
    kYear,
    kMonth,  // or minutes: which one is settled by the fields around it
    kMinute,
    kDay,
    kHour,
    kSecond,
    kElapsedHours,  // [h]: hours counted from the day's start, past 24
    kElapsedMinutes,
    kElapsedSeconds,
    kMidday,  // AM/PM, A/P, 上午/下午: the hours then count 1 to 12
  };
  Kind Is = kText;
  size_t Letters = 0;     // y, m, d, h, s: two pad to two digits
  std::string Text;       // kText; kMidday: its morning
  std::string Afternoon;  // kMidday
};

// Whether `code` has `word` at `at`, ASCII letters compared in either case.
bool WordAt(std::string_view code, size_t at, std::string_view word) {
  if (code.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(code[at + i])) !=
        std::tolower(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  return true;
}

// The tokens of a format code's first section, the one a number of zero or
// more is shown in (Excel's date formats often end in ";@", the section of
// text). Quoted text, an escaped character and any character that is no
// field are text; a bracket holds an elapsed field ([h], [mm], [ss]) or
// what the text does not show (a locale such as [$-404], a colour).
std::vector<DateToken> DateTokens(std::string_view code) {
  std::vector<DateToken> tokens;
  auto text = [&](std::string_view shown) {
    if (tokens.empty() || tokens.back().Is != DateToken::kText) tokens.push_back({});
    tokens.back().Text += shown;
  };
  for (size_t i = 0; i < code.size();) {
    const auto c = static_cast<unsigned char>(code[i]);
    if (c == ';') break;
    if (c == '"') {
      const size_t end = code.find('"', i + 1);
      text(
          code.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      i = end == std::string_view::npos ? code.size() : end + 1;
      continue;
    }
    if (c == '\\' && i + 1 < code.size()) {
      text(code.substr(i + 1, 1));
      i += 2;
      continue;
    }
    if (c == '[') {
      const size_t end = code.find(']', i);
      const std::string_view inside =
          code.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
      const char letter = inside.empty() ? '\0' : static_cast<char>(inside[0] | 0x20);
      const bool one_letter =
          !inside.empty() &&
          std::all_of(inside.begin(), inside.end(), [&](char x) { return (x | 0x20) == letter; });
      if (one_letter && (letter == 'h' || letter == 'm' || letter == 's')) {
        tokens.push_back({letter == 'h'   ? DateToken::kElapsedHours
                          : letter == 'm' ? DateToken::kElapsedMinutes
                                          : DateToken::kElapsedSeconds,
                          inside.size(),
                          {},
                          {}});
      }
      i = end == std::string_view::npos ? code.size() : end + 1;
      continue;
    }
    if (WordAt(code, i, "AM/PM")) {
      tokens.push_back({DateToken::kMidday, 0, "AM", "PM"});
      i += 5;
      continue;
    }
    if (WordAt(code, i, "A/P")) {
      tokens.push_back(
          {DateToken::kMidday, 0, std::string(1, code[i]), std::string(1, code[i + 2])});
      i += 3;
      continue;
    }
    if (code.substr(i).starts_with("上午/下午")) {
      tokens.push_back({DateToken::kMidday, 0, "上午", "下午"});
      i += std::string_view("上午/下午").size();
      continue;
    }
    const int lower = std::tolower(c);
    DateToken::Kind kind = DateToken::kText;
    if (lower == 'y') kind = DateToken::kYear;
    if (lower == 'm') kind = DateToken::kMonth;
    if (lower == 'd') kind = DateToken::kDay;
    if (lower == 'h') kind = DateToken::kHour;
    if (lower == 's') kind = DateToken::kSecond;
    if (kind == DateToken::kText) {
      text(code.substr(i, 1));
      ++i;
      continue;
    }
    size_t run = 1;
    while (i + run < code.size() &&
           std::tolower(static_cast<unsigned char>(code[i + run])) == lower) {
      ++run;
    }
    tokens.push_back({kind, run, {}, {}});
    i += run;
  }
  // An m or mm is minutes right after an hour or right before seconds, text
  // between them or not ("h:mm", "h"時"mm"分"", "mm:ss"); else the month.
  auto field = [&](size_t from, int step) -> const DateToken* {
    for (size_t j = from; j < tokens.size(); j += static_cast<size_t>(step)) {
      if (tokens[j].Is != DateToken::kText && tokens[j].Is != DateToken::kMidday) {
        return &tokens[j];
      }
    }
    return nullptr;
  };
  for (size_t j = 0; j < tokens.size(); ++j) {
    if (tokens[j].Is != DateToken::kMonth || tokens[j].Letters > 2) continue;
    const DateToken* before = j == 0 ? nullptr : field(j - 1, -1);
    const DateToken* after = field(j + 1, 1);
    if ((before && (before->Is == DateToken::kHour || before->Is == DateToken::kElapsedHours)) ||
        (after && (after->Is == DateToken::kSecond || after->Is == DateToken::kElapsedSeconds))) {
      tokens[j].Is = DateToken::kMinute;
    }
  }
  return tokens;
}

// Whether a format code shows a date or a time: a field of one outside
// quotes and escapes.
bool IsDateCode(std::string_view code) {
  const std::vector<DateToken> tokens = DateTokens(code);
  return std::any_of(tokens.begin(), tokens.end(), [](const DateToken& t) {
    return t.Is != DateToken::kText && t.Is != DateToken::kMidday;
  });
}

// A date or time as its format code shows it.
std::string DateText(double serial, std::string_view code, bool date1904) {
  const DateParts d = PartsOf(serial, date1904);
  const long elapsed_seconds = std::lround(serial * 86400);
  constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::vector<DateToken> tokens = DateTokens(code);
  const bool twelve_hours = std::any_of(
      tokens.begin(), tokens.end(), [](const DateToken& t) { return t.Is == DateToken::kMidday; });
  std::string out;
  auto number = [&](long value, bool two_digits) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, two_digits ? "%02ld" : "%ld", value);
    out += buffer;
  };
  for (const DateToken& t : tokens) {
    const bool two = t.Letters == 2;
    switch (t.Is) {
      case DateToken::kText:
        out += t.Text;
        break;
      case DateToken::kYear:
        number(t.Letters <= 2 ? d.Year % 100 : d.Year, t.Letters <= 2);
        break;
      case DateToken::kMonth:
        if (t.Letters >= 3) {
          out += kMonths[d.Month - 1];
        } else {
          number(d.Month, two);
        }
        break;
      case DateToken::kMinute:
        number(d.Minute, two);
        break;
      case DateToken::kDay:
        number(d.Day, two);
        break;
      case DateToken::kHour:
        number(twelve_hours ? (d.Hour % 12 == 0 ? 12 : d.Hour % 12) : d.Hour, two);
        break;
      case DateToken::kSecond:
        number(d.Second, two);
        break;
      case DateToken::kElapsedHours:
        number(elapsed_seconds / 3600, two);
        break;
      case DateToken::kElapsedMinutes:
        number(elapsed_seconds / 60, two);
        break;
      case DateToken::kElapsedSeconds:
        number(elapsed_seconds, two);
        break;
      case DateToken::kMidday:
        out += d.Hour < 12 ? t.Text : t.Afternoon;
        break;
    }
  }
  return out;
}

// ---- The sheet ----

// "B12" as its 1-based column and row; nothing for a reference that is none.
std::optional<std::pair<long, long>> CellReference(std::string_view text) {
  long column = 0, row = 0;
  size_t i = 0;
  for (; i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); ++i) {
    column = column * 26 + ((text[i] | 0x20) - 'a' + 1);
    if (column > kMaxColumn) return std::nullopt;
  }
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    row = row * 10 + (text[i] - '0');
    if (row > kMaxRow) return std::nullopt;
  }
  if (i != text.size() || column == 0 || row == 0) return std::nullopt;
  return std::pair{column, row};
}

struct SheetPart {
  const std::vector<std::string>* Strings = nullptr;
  const StylesPart* Styles = nullptr;
  bool Date1904 = false;
  std::vector<std::vector<std::string>> Rows;
  size_t cells = 0;
  bool too_large = false;
  // The cell being read.
  long row = 0, column = 0;
  std::string type;
  long style = 0;
  std::string value;
  bool in_value = false;  // <v>, or <t> of an inline string
  bool in_cell = false;

  void Start(std::string_view name, const XML_Char** attributes) {
    if (name == "row") {
      const char* r = Attribute(attributes, "r");
      row = r ? std::strtol(r, nullptr, 10) : row + 1;
      column = 0;
      if (row < 1 || row > kMaxRow) NotAWorkbook("a row number out of range");
    } else if (name == "c") {
      in_cell = true;
      const char* r = Attribute(attributes, "r");
      if (r) {
        const auto reference = CellReference(r);
        if (!reference) NotAWorkbook(std::string("a cell reference \"") + r + "\"");
        column = reference->first;
        if (reference->second != row) row = reference->second;
      } else {
        ++column;
      }
      // A cell with no reference of its own before any row, or past the
      // last column, stands nowhere in the table.
      if (row < 1) NotAWorkbook("a cell outside any row");
      if (column > kMaxColumn) NotAWorkbook("a cell past the last column");
      const char* t = Attribute(attributes, "t");
      type = t ? t : "n";
      const char* s = Attribute(attributes, "s");
      style = s ? std::strtol(s, nullptr, 10) : 0;
      value.clear();
    } else if (in_cell && (name == "v" || name == "t")) {
      in_value = true;
    }
  }

  void End(std::string_view name) {
    if (name == "v" || name == "t") in_value = false;
    if (name != "c") return;
    in_cell = false;
    std::string text = CellText();
    if (text.empty()) return;
    Place(std::move(text));
  }

  void Text(std::string_view text) {
    if (in_value) value += text;
  }

  std::string CellText() const {
    if (type == "s") {
      const long index = std::strtol(value.c_str(), nullptr, 10);
      if (value.empty() || index < 0 || static_cast<size_t>(index) >= Strings->size()) {
        NotAWorkbook("a shared string that the workbook does not hold");
      }
      return (*Strings)[static_cast<size_t>(index)];
    }
    if (type == "inlineStr" || type == "str" || type == "e" || type == "d") return value;
    if (type == "b") return value == "1" ? "TRUE" : value.empty() ? "" : "FALSE";
    if (value.empty()) return {};
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0' || !std::isfinite(number)) return value;
    const long format = style >= 0 && static_cast<size_t>(style) < Styles->StyleFormats.size()
                            ? Styles->StyleFormats[static_cast<size_t>(style)]
                            : 0;
    std::optional<std::string> code = BuiltInDateCode(format);
    if (!code) {
      const auto custom = Styles->Codes.find(format);
      if (custom != Styles->Codes.end() && IsDateCode(custom->second)) code = custom->second;
    }
    if (code && number >= 0 && number < 2958466) return DateText(number, *code, Date1904);
    return GeneralText(number);
  }

  void Place(std::string text) {
    const auto r = static_cast<size_t>(row);
    const auto c = static_cast<size_t>(column);
    if (Rows.size() < r) {
      cells += r - Rows.size();
      Rows.resize(r);
    }
    std::vector<std::string>& cells_of_row = Rows[r - 1];
    if (cells_of_row.size() < c) {
      // Rows of a sheet are mostly as wide as the row before.
      if (cells_of_row.empty() && r >= 2) cells_of_row.reserve(Rows[r - 2].size());
      cells += c - cells_of_row.size();
      cells_of_row.resize(c);
    }
    too_large = too_large || cells > kMaxCells;
    if (too_large) {
      RaiseImportFailure(ImportProblem::kTooManyCells, {.Row = static_cast<int>(row)},
                         "row " + std::to_string(row) + ": the table holds more than " +
                             std::to_string(kMaxCells) + " cells and rows",
                         "第 " + std::to_string(row) + " 列：表格超過 " +
                             std::to_string(kMaxCells) + " 個儲存格與列");
    }
    cells_of_row[c - 1] = std::move(text);
  }
};

// A relation's target as a part name: relative to xl/, or absolute.
std::string PartName(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

bool LooksLikeWorkbook(std::string_view bytes) { return bytes.substr(0, 4) == kZipMark; }

bool LooksLikeOldOfficeFile(std::string_view bytes) {
  return bytes.substr(0, kCompoundFileMark.size()) == kCompoundFileMark;
}

namespace {

// The workbook's own part, its sheets in the order of their tabs.
WorkbookPart OpenWorkbook(Zip& zip) {
  WorkbookPart workbook;
  if (!ParsePart(zip, "xl/workbook.xml", workbook)) NotAWorkbook("it has no xl/workbook.xml");
  if (workbook.Sheets.empty()) NotAWorkbook("it has no sheet");
  return workbook;
}

// Raises the failure of bytes that cannot be a workbook to read: an Excel
// 97-2003 file, one saved with a password, anything that is no zip.
void CheckWorkbookBytes(std::string_view bytes) {
  if (LooksLikeOldOfficeFile(bytes)) {
    if (bytes.find(kEncryptedPackage) != std::string_view::npos) {
      RaiseImportFailure(ImportProblem::kWorkbookEncrypted, {},
                         "the workbook is saved with a password",
                         "這個活頁簿設有密碼保護：請在 Excel 中移除密碼後另存新檔再匯入");
    }
    RaiseImportFailure(
        ImportProblem::kOldExcelFile, {},
        "an Excel 97-2003 workbook (.xls): save it as .xlsx or as CSV",
        "這是舊版 Excel (97-2003, .xls) 的檔案：請在 Excel 中另存為 .xlsx 或 CSV 後再匯入");
  }
  if (!LooksLikeWorkbook(bytes)) NotAWorkbook("it does not start as a zip file");
}

}  // namespace

std::vector<std::string> WorkbookSheetNames(std::string_view bytes) {
  CheckWorkbookBytes(bytes);
  Zip zip(bytes);
  WorkbookPart workbook = OpenWorkbook(zip);
  std::vector<std::string> names;
  for (SheetEntry& entry : workbook.Sheets) names.push_back(std::move(entry.Name));
  return names;
}

Table ReadWorkbook(std::string_view bytes, const std::string& sheet) {
  CheckWorkbookBytes(bytes);
  Zip zip(bytes);
  const WorkbookPart workbook = OpenWorkbook(zip);

  // The sheet asked for: by its name, else by its place.
  const SheetEntry* chosen = &workbook.Sheets.front();
  if (!sheet.empty()) {
    chosen = nullptr;
    for (const SheetEntry& entry : workbook.Sheets) {
      if (entry.Name == sheet) chosen = &entry;
    }
    const bool number =
        std::all_of(sheet.begin(), sheet.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!chosen && number && sheet.size() < 6) {
      const long place = std::strtol(sheet.c_str(), nullptr, 10);
      if (place >= 1 && static_cast<size_t>(place) <= workbook.Sheets.size()) {
        chosen = &workbook.Sheets[static_cast<size_t>(place) - 1];
      }
    }
    if (!chosen) {
      std::string names, chinese_names;
      for (const SheetEntry& entry : workbook.Sheets) {
        names += (names.empty() ? "" : ", ") + QuotedText(entry.Name, "\"", "\"");
        chinese_names += (chinese_names.empty() ? "" : "、") + QuotedText(entry.Name, "「", "」");
      }
      RaiseImportFailure(
          ImportProblem::kNoSuchSheet, {},
          "the workbook has no sheet " + QuotedText(sheet, "\"", "\"") + "; its sheets are " +
              names,
          "活頁簿沒有工作表" + QuotedText(sheet, "「", "」") + "，它的工作表是" + chinese_names);
    }
  }
  RelationsPart relations;
  ParsePart(zip, "xl/_rels/workbook.xml.rels", relations);
  const auto target = relations.Targets.find(chosen->Relation);
  if (target == relations.Targets.end()) NotAWorkbook("a sheet without its part");

  SharedStringsPart strings;
  ParsePart(zip, "xl/sharedStrings.xml", strings);
  StylesPart styles;
  ParsePart(zip, "xl/styles.xml", styles);
  const std::string part = PartName(target->second);
  SheetPart cells;
  cells.Strings = &strings.Strings;
  cells.Styles = &styles;
  cells.Date1904 = workbook.Date1904;
  if (!ParsePart(zip, part, cells)) NotAWorkbook("it has no " + part);
  Table table;
  table.Utf8 = true;
  table.Sheet = chosen->Name;
  table.Rows = std::move(cells.Rows);
  return table;
}

}  // namespace vodeza
