// The code page 950 conversions against glibc's iconv, which the program used
// before it carried its own table: every byte, every two-byte code and every
// BMP character must convert the same way. The one deliberate difference from
// glibc is that ═ ╞ ╡ ╪ take their Windows codes F9F9, F9E9, F9EB, F9EA (glibc
// gives A2A4, A2A5, A2A7, A2A6); the reference below applies the same rule,
// as the program always has.
#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <string>

#include "base/text.h"

namespace vodeza {
namespace {

// glibc's conversion, with the program's rules for what it refuses.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for CP950");
  }
  ~Iconv() { iconv_close(cd_); }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts `in`; at every sequence iconv refuses, `on_invalid(out, rest)`
  // appends a replacement and returns how many bytes to skip.
  template <typename OnInvalid>
  void Convert(std::string_view in, std::string& out, OnInvalid on_invalid) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    std::array<char, 4096> buffer;
    while (left > 0) {
      char* dst = buffer.data();
      size_t room = buffer.size();
      const size_t rc = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer.data(), static_cast<size_t>(dst - buffer.data()));
      if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
      const size_t skip = on_invalid(out, std::string_view(src, left));
      src += skip;
      left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
  }

 private:
  iconv_t cd_;
};

size_t Utf8SequenceLength(std::string_view s) {
  const auto b = static_cast<unsigned char>(s[0]);
  size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  return n <= s.size() ? n : s.size();
}

std::string GlibcToUtf8(std::string_view cp950) {
  static Iconv iconv("UTF-8", "CP950");
  std::string out;
  iconv.Convert(cp950, out, [](std::string& o, std::string_view rest) {
    o.append("\uFFFD");
    return Big5CharLength(rest);
  });
  return out;
}

// The conversion to code page 950, or nothing when some character had no form.
std::optional<std::string> GlibcBig5(std::string_view utf8, std::string& lenient) {
  static Iconv iconv("CP950", "UTF-8");
  constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kBoxes{{
      {"\u2550", "\xF9\xF9"},
      {"\u255E", "\xF9\xE9"},
      {"\u2561", "\xF9\xEB"},
      {"\u256A", "\xF9\xEA"},
  }};
  bool complete = true;
  auto on_invalid = [&](std::string& o, std::string_view rest) {
    complete = false;
    o.push_back('?');
    return Utf8SequenceLength(rest);
  };
  lenient.clear();
  size_t start = 0;
  for (size_t i = 0; i < utf8.size();) {
    const std::pair<std::string_view, std::string_view>* hit = nullptr;
    for (const auto& box : kBoxes) {
      if (utf8.substr(i, box.first.size()) == box.first) hit = &box;
    }
    if (hit == nullptr) {
      ++i;
      continue;
    }
    iconv.Convert(utf8.substr(start, i - start), lenient, on_invalid);
    lenient.append(hit->second);
    i += hit->first.size();
    start = i;
  }
  iconv.Convert(utf8.substr(start), lenient, on_invalid);
  if (!complete) return std::nullopt;
  return lenient;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
    out += ' ';
  }
  return out;
}

void ExpectSameAsGlibc(std::string_view utf8) {
  std::string expected;
  const auto strict = GlibcBig5(utf8, expected);
  ASSERT_EQ(Big5(utf8), expected) << Hex(utf8);
  ASSERT_EQ(Big5Strict(utf8), strict) << Hex(utf8);
}

TEST(Cp950TableTest, DecodesEveryCodeAsGlibcDoes) {
  for (unsigned first = 0; first < 0x100; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_EQ(ToUtf8(one), GlibcToUtf8(one)) << Hex(one);
    for (unsigned second = 0; second < 0x100; ++second) {
      // Followed by an ASCII byte and a lead byte, so that what the pair leaves over shows.
      const std::string pair{static_cast<char>(first), static_cast<char>(second), 'A', '\xA4'};
      ASSERT_EQ(ToUtf8(pair), GlibcToUtf8(pair)) << Hex(pair);
    }
  }
}

TEST(Cp950TableTest, EncodesEveryCharacterAsGlibcDoes) {
  std::string utf8;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    utf8.clear();
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
    ExpectSameAsGlibc(utf8);
    ExpectSameAsGlibc(utf8 + "\xE5\xAD\xB8");  // then 學
  }
  ExpectSameAsGlibc("\xF0\x9F\x98\x80x");  // beyond the BMP: no form
}

TEST(Cp950TableTest, TreatsBrokenTextAsGlibcDoes) {
  // Byte strings mixing ASCII, Big5 pairs, UTF-8 lead and continuation bytes,
  // the box characters and invalid bytes, in both directions.
  const std::string pieces[] = {
      "A",        " ",        "\x80",     "\xA4",     "\x40",     "\xA1",         "\xFE",
      "\xFF",     "\xC0",     "\xC2",     "\xE2",     "\x95",     "\x90",         "\xED\xA0\x80",
      "\xF4\x90", "\xF0\x9F", "\xE5\xAD", "\u2550",   "\u256A",   "\xC3\x44",     "\xF9\xF9",
      "\xC6\xA1", "\xC8\xFE", "\xA3\xE1", "\xF8\x88", "\xEF\xBF", "\xE0\x80\xAF",
  };
  std::mt19937 random(950);
  std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> count(1, 6);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text;
    for (int n = count(random); n > 0; --n) text += pieces[piece(random)];
    ExpectSameAsGlibc(text);
    ASSERT_EQ(ToUtf8(text), GlibcToUtf8(text)) << Hex(text);
  }
}

}  // namespace
}  // namespace vodeza
