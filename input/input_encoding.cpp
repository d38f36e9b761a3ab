#include "input/input_encoding.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"

namespace vodeza {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool HasHighByte(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Length of the well-formed UTF-8 character at the start of `text`; 0 when
// the bytes there are none. UTF-8 is prefix-free: the first length that is
// well-formed is the character.
size_t CharacterLength(std::string_view text) {
  for (size_t n = 1; n <= 4 && n <= text.size(); ++n) {
    if (IsValidUtf8(text.substr(0, n))) return n;
  }
  return 0;
}

std::string CodePointName(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  char32_t cp = character.size() == 1   ? lead
                : character.size() == 2 ? lead & 0x1Fu
                : character.size() == 3 ? lead & 0x0Fu
                                        : lead & 0x07u;
  for (size_t i = 1; i < character.size(); ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Walks `text` (UTF-8 without its byte-order mark) character by character and
// throws at the first that is not UTF-8 or has no Big5 form.
[[noreturn]] void ThrowAtFirstProblem(std::string_view text) {
  int line = 1, column = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\r' || text[i] == '\n') {
      i += text.substr(i, 2) == "\r\n" ? 2 : 1;
      ++line;
      column = 0;
      continue;
    }
    ++column;
    const size_t length = CharacterLength(text.substr(i));
    if (length == 0) throw InputEncodingError(line, column, "the bytes are not UTF-8");
    const std::string_view character = text.substr(i, length);
    if (length > 1 && !Big5Strict(character)) {
      throw InputEncodingError(
          line, column,
          std::string(character) + " (" + CodePointName(character) + ") has no Big5 form");
    }
    i += length;
  }
  throw InputEncodingError(line, column, "the text has no Big5 form");
}

}  // namespace

std::optional<InputEncoding> ParseInputEncoding(std::string_view name) {
  if (name == "auto") return InputEncoding::kAuto;
  if (name == "big5") return InputEncoding::kBig5;
  if (name == "utf-8") return InputEncoding::kUtf8;
  return std::nullopt;
}

InputEncodingError::InputEncodingError(int line, int column, const std::string& problem)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                         " (characters of the UTF-8 line): " + problem),
      line_(line),
      column_(column) {}

std::string ToCodePage950(std::string bytes, InputEncoding encoding) {
  const bool marked = std::string_view(bytes).substr(0, kByteOrderMark.size()) == kByteOrderMark;
  const bool utf8 =
      encoding == InputEncoding::kUtf8 ||
      (encoding == InputEncoding::kAuto && (marked || (HasHighByte(bytes) && IsValidUtf8(bytes))));
  if (!utf8) return bytes;
  const std::string_view text = std::string_view(bytes).substr(marked ? kByteOrderMark.size() : 0);
  if (!IsValidUtf8(text)) ThrowAtFirstProblem(text);
  if (auto converted = Big5Strict(text)) return std::move(*converted);
  ThrowAtFirstProblem(text);
}

}  // namespace vodeza
