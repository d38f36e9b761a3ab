#include "input/input_encoding.h"

#include <utf8.h>

#include <algorithm>
#include <cstdio>

#include "base/errors.h"
#include "base/text.h"

namespace vodeza {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True when a byte of `bytes` is `least` or more. The bytes are read in
// blocks, each reduced to its largest byte without a branch per byte (which
// lets the compiler compare many at once), so a plain text file of any size
// is passed over quickly.
bool HasByteFrom(std::string_view bytes, unsigned char least) {
  constexpr size_t kBlock = 4096;
  for (size_t start = 0; start < bytes.size(); start += kBlock) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start;
    const size_t count = std::min(kBlock, bytes.size() - start);
    unsigned char largest = 0;
    for (size_t i = 0; i < count; ++i) largest = std::max(largest, p[i]);
    if (largest >= least) return true;
  }
  return false;
}

bool HasHighByte(std::string_view bytes) { return HasByteFrom(bytes, 0x80); }

// In well-formed UTF-8, a lead byte from E0 on starts a character from U+0800
// on: three bytes (every Chinese character) or four.
bool HasWideCharacter(std::string_view utf8) { return HasByteFrom(utf8, 0xE0); }

// True when every byte above 0x7F is a code page 950 lead byte with its trail.
bool IsBig5Shaped(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
    } else if (Big5CharLength(bytes.substr(i)) == 2) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

std::string CodePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// The failure at `line` and `column` of a UTF-8 data file, told in English
// and in Chinese.
[[noreturn]] void RaiseAt(int line, int column, const std::string& problem,
                          const std::string& chinese_problem) {
  throw RunError::Worded(
      ErrorKind::kEncoding,
      "line " + std::to_string(line) + ", column " + std::to_string(column) +
          " (characters of the UTF-8 line): " + problem,
      {.Line = line, .Column = column},
      "第 " + std::to_string(line) + " 行第 " + std::to_string(column) + " 個字" + chinese_problem);
}

// Walks `text` (UTF-8 without its byte-order mark) character by character and
// throws at the first that is not UTF-8 or has no Big5 form.
[[noreturn]] void ThrowAtFirstProblem(std::string_view text) {
  int line = 1, column = 0;
  for (auto it = text.begin(); it != text.end();) {
    if (*it == '\r' || *it == '\n') {
      it += *it == '\r' && it + 1 != text.end() && it[1] == '\n' ? 2 : 1;
      ++line;
      column = 0;
      continue;
    }
    ++column;
    const auto start = it;
    char32_t cp = 0;
    try {
      cp = utf8::next(it, text.end());
    } catch (const utf8::exception&) {
      RaiseAt(line, column, "the bytes are not UTF-8", "不是 UTF-8 編碼");
    }
    const std::string_view character(&*start, static_cast<size_t>(it - start));
    if (cp >= 0x80 && !Big5Strict(character)) {
      const std::string named = std::string(character) + " (" + CodePointName(cp) + ")";
      RaiseAt(line, column, named + " has no Big5 form", " " + named + " 沒有 Big5 字碼");
    }
  }
  RaiseAt(line, column, "the text has no Big5 form", "沒有 Big5 字碼");
}

}  // namespace

std::optional<InputEncoding> ParseInputEncoding(std::string_view name) {
  if (name == "auto") return InputEncoding::kAuto;
  if (name == "big5") return InputEncoding::kBig5;
  if (name == "utf-8") return InputEncoding::kUtf8;
  return std::nullopt;
}

Bytes ToCodePage950(Bytes data, InputEncoding encoding, EncodingChoice* choice) {
  const std::string_view bytes = data.View();
  EncodingChoice made;
  made.Automatic = encoding == InputEncoding::kAuto;
  const bool marked = utf8::starts_with_bom(bytes.begin(), bytes.end());
  if (encoding == InputEncoding::kUtf8 || (made.Automatic && marked)) {
    made.Converted = true;
  } else if (made.Automatic && HasHighByte(bytes) &&
             utf8::find_invalid(bytes.begin(), bytes.end()) == bytes.end()) {
    made.Converted = HasWideCharacter(bytes);
    made.Close = !made.Converted || IsBig5Shaped(bytes);
  }
  if (choice) *choice = made;
  if (!made.Converted) return data;
  const std::string_view text = bytes.substr(marked ? kByteOrderMark.size() : 0);
  if (utf8::find_invalid(text.begin(), text.end()) != text.end()) ThrowAtFirstProblem(text);
  if (auto converted = Big5Strict(text)) return std::move(*converted);
  ThrowAtFirstProblem(text);
}

std::string EncodingNotice(const EncodingChoice& choice) {
  if (!choice.Automatic) return {};
  if (choice.Converted) {
    return std::string("the data file was read as UTF-8 and converted to Big5") +
           (choice.Close ? ", though it is also valid Big5" : "") +
           "; --input-encoding big5 reads it unchanged";
  }
  if (choice.Close) {
    return "the data file was read as Big5, though it is also valid UTF-8; --input-encoding "
           "utf-8 reads it as UTF-8";
  }
  return {};
}

}  // namespace vodeza
