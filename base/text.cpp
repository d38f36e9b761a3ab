#include "base/text.h"

#include <utf8.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>

#include "base/cp950_table.h"

namespace vodeza {
namespace {

// The single byte 80 stands for U+0080 in both directions.
constexpr unsigned char kByte80 = 0x80;

// UTF-8 of the four double-line box characters whose Windows codes are not the
// ones the table prefers, with those codes.
struct BoxOverride {
  unsigned char last_utf8_byte;  // after E2 95
  std::string_view big5;
};
constexpr std::array<BoxOverride, 4> kBoxOverrides{{
    {0x90, "\xF9\xF9"},  // ═ U+2550
    {0x9E, "\xF9\xE9"},  // ╞ U+255E
    {0xA1, "\xF9\xEB"},  // ╡ U+2561
    {0xAA, "\xF9\xEA"},  // ╪ U+256A
}};

// The box override whose UTF-8 starts `text`, if any.
const BoxOverride* BoxAt(std::string_view text) {
  if (text.size() < 3 || text[0] != '\xE2' || text[1] != '\x95') return nullptr;
  for (const auto& box : kBoxOverrides) {
    if (static_cast<unsigned char>(text[2]) == box.last_utf8_byte) return &box;
  }
  return nullptr;
}

// Code page 950 code of every BMP character, 0 when it has none; built once
// from the table, which is ordered by code.
class FromUnicode {
 public:
  FromUnicode() : codes_(std::make_unique<std::array<uint16_t, 0x10000>>()) {
    auto& codes = *codes_;
    for (unsigned c = 0; c < 0x80; ++c) codes[c] = static_cast<uint16_t>(c);
    codes[kByte80] = kByte80;
    for (int lead = 0; lead < cp950::kLeadCount; ++lead) {
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        const int index = cp950::TrailIndex(static_cast<unsigned char>(trail));
        if (index < 0) continue;
        const char16_t unicode = cp950::kToUnicode[lead * cp950::kTrailCount + index];
        if (unicode != 0 && codes[unicode] == 0) {
          codes[unicode] = static_cast<uint16_t>(((cp950::kFirstLead + lead) << 8) | trail);
        }
      }
    }
    for (size_t i = 0; i < cp950::kPreferredCount; ++i) {
      codes[cp950::kPreferred[i].unicode] = cp950::kPreferred[i].code;
    }
  }

  uint16_t operator[](uint32_t unicode) const {
    return unicode < codes_->size() ? (*codes_)[unicode] : 0;
  }

 private:
  std::unique_ptr<std::array<uint16_t, 0x10000>> codes_;
};

const FromUnicode& CodeOf() {
  static const FromUnicode table;
  return table;
}

// Length of the UTF-8 sequence starting at `s` (1 for a stray byte), at most
// the rest of `s`: what an invalid sequence costs.
size_t Utf8SequenceLength(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  return n <= s.size() ? n : s.size();
}

// Converts a run of UTF-8 with no box override in it. A character with no
// code, or an invalid sequence, becomes '?'; the invalid one costs its
// sequence's length, cut at the end of the run.
bool AppendBig5(std::string_view utf8, std::string& out) {
  const FromUnicode& code_of = CodeOf();
  bool complete = true;
  const char* it = utf8.data();
  const char* const end = it + utf8.size();
  const char* valid_end = utf8::find_invalid(it, end);
  while (it != end) {
    if (static_cast<unsigned char>(*it) < 0x80) {
      out.push_back(*it++);
    } else if (it == valid_end) {
      complete = false;
      out.push_back('?');
      it += Utf8SequenceLength(std::string_view(it, static_cast<size_t>(end - it)));
      valid_end = utf8::find_invalid(it, end);
    } else {
      const uint16_t code = code_of[utf8::unchecked::next(it)];
      if (code == 0) {
        complete = false;
        out.push_back('?');
      } else if (code <= 0xFF) {
        out.push_back(static_cast<char>(code));
      } else {
        out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
      }
    }
  }
  return complete;
}

bool ConvertToBig5(std::string_view utf8, std::string& out, bool strict) {
  bool complete = true;
  size_t start = 0;
  for (size_t i = 0; i < utf8.size();) {
    // UTF-8 is self-synchronising: a match of a whole sequence is a character.
    const BoxOverride* box = BoxAt(utf8.substr(i));
    if (box == nullptr) {
      ++i;
      continue;
    }
    complete &= AppendBig5(utf8.substr(start, i - start), out);
    out.append(box->big5);
    i += 3;
    start = i;
  }
  complete &= AppendBig5(utf8.substr(start), out);
  return complete || !strict;
}

}  // namespace

std::string Big5(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  ConvertToBig5(utf8, out, false);
  return out;
}

std::optional<std::string> Big5Strict(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  if (!ConvertToBig5(utf8, out, true)) return std::nullopt;
  return out;
}

std::string ToUtf8(std::string_view cp950) {
  std::string out;
  out.reserve(cp950.size() + cp950.size() / 2);
  auto sink = std::back_inserter(out);
  for (size_t i = 0; i < cp950.size();) {
    const auto lead = static_cast<unsigned char>(cp950[i]);
    if (lead <= kByte80) {
      utf8::unchecked::append(lead, sink);
      ++i;
      continue;
    }
    char16_t unicode = 0;
    if (lead >= cp950::kFirstLead && lead <= cp950::kLastLead && i + 1 < cp950.size()) {
      const int index = cp950::TrailIndex(static_cast<unsigned char>(cp950[i + 1]));
      if (index >= 0) {
        unicode = cp950::kToUnicode[(lead - cp950::kFirstLead) * cp950::kTrailCount + index];
      }
    }
    if (unicode != 0) {
      utf8::unchecked::append(unicode, sink);
      i += 2;
    } else {
      out.append("\uFFFD");
      // Skip a whole lead-trail pair when it has the shape of one, so that the
      // trail byte, which may look like ASCII, is not shown as a character.
      i += Big5CharLength(cp950.substr(i));
    }
  }
  return out;
}

size_t Big5CharLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead >= 0x81 && lead <= 0xFE && text.size() >= 2) {
    const auto trail = static_cast<unsigned char>(text[1]);
    if ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE)) return 2;
  }
  return 1;
}

bool IsValidUtf8(std::string_view text) { return utf8::is_valid(text.begin(), text.end()); }

std::string QuotedText(std::string_view text, std::string_view open, std::string_view close) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted(open);
  quoted.reserve(open.size() + text.size() + close.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      quoted += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    } else if (c == 0xC2 && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80) {
      const auto code = static_cast<unsigned char>(text[++i]);
      quoted += {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]};
    } else {
      quoted += static_cast<char>(c);
    }
  }
  quoted += close;
  return quoted;
}

namespace {

// Characters XML 1.0 can hold.
bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view utf8) {
  std::string valid;
  if (!utf8::is_valid(utf8.begin(), utf8.end())) {
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid));
    utf8 = valid;
  }
  for (auto it = utf8.begin(); it != utf8.end();) {
    const auto start = it;
    const char32_t c = utf8::next(it, utf8.end());
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        if (IsXmlCharacter(c)) {
          out.append(start, it);
        } else {
          out += "\uFFFD";
        }
    }
  }
}

std::string XmlEscaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendXmlEscaped(out, utf8);
  return out;
}

}  // namespace vodeza
