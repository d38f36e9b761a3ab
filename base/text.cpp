#include "base/text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <stdexcept>

namespace vodeza {
namespace {

// An iconv descriptor opened once and used under a lock; conversions are short.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts `in`, calling `on_invalid(out, rest)` at every sequence iconv refuses;
  // it returns how many input bytes to skip.
  template <typename OnInvalid>
  void Convert(std::string_view in, std::string& out, OnInvalid on_invalid) {
    std::lock_guard lock(mutex_);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    std::array<char, 4096> buffer;
    while (left > 0) {
      char* dst = buffer.data();
      size_t room = buffer.size();
      size_t rc = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      size_t skip = on_invalid(out, std::string_view(src, left));
      src += skip;
      left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
  }

 private:
  iconv_t cd_;
  std::mutex mutex_;
};

Converter& Utf8ToBig5() {
  static Converter converter("CP950", "UTF-8");
  return converter;
}

Converter& Big5ToUtf8() {
  static Converter converter("UTF-8", "CP950");
  return converter;
}

// Length of the UTF-8 sequence starting at `s` (1 for a stray byte).
size_t Utf8SequenceLength(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  return n <= s.size() ? n : s.size();
}

// The four box characters whose Windows code differs from glibc's.
struct BoxOverride {
  std::string_view utf8;
  std::string_view big5;
};
constexpr std::array<BoxOverride, 4> kBoxOverrides{{
    {"\u2550", "\xF9\xF9"},  // ═
    {"\u255E", "\xF9\xE9"},  // ╞
    {"\u2561", "\xF9\xEB"},  // ╡
    {"\u256A", "\xF9\xEA"},  // ╪
}};

bool ConvertToBig5(std::string_view utf8, std::string& out, bool strict) {
  bool complete = true;
  auto on_invalid = [&](std::string& o, std::string_view rest) {
    complete = false;
    o.push_back('?');
    return Utf8SequenceLength(rest);
  };
  size_t start = 0;
  for (size_t i = 0; i < utf8.size();) {
    // UTF-8 is self-synchronising: a match of a whole sequence is a character.
    const BoxOverride* hit = nullptr;
    for (const auto& box : kBoxOverrides) {
      if (utf8.substr(i, box.utf8.size()) == box.utf8) hit = &box;
    }
    if (hit == nullptr) {
      ++i;
      continue;
    }
    Utf8ToBig5().Convert(utf8.substr(start, i - start), out, on_invalid);
    out.append(hit->big5);
    i += hit->utf8.size();
    start = i;
  }
  Utf8ToBig5().Convert(utf8.substr(start), out, on_invalid);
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
  Big5ToUtf8().Convert(cp950, out, [](std::string& o, std::string_view rest) {
    o.append("\uFFFD");
    // Skip a whole lead-trail pair when it has the shape of one, so that the
    // trail byte, which may look like ASCII, is not shown as a character.
    return Big5CharLength(rest);
  });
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

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t n;
    char32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b >> 5) == 6) {
      n = 2;
      cp = b & 0x1F;
    } else if ((b >> 4) == 14) {
      n = 3;
      cp = b & 0x0F;
    } else if ((b >> 3) == 30) {
      n = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c >> 6) != 2) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const char32_t min = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

}  // namespace vodeza
