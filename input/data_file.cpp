#include "input/data_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "base/files.h"
#include "base/numeric.h"

namespace vodeza {

DataText::DataText(Bytes text, size_t max_lines) : text_(std::move(text)) {
  const std::string_view all = text_.View();
  const std::vector<std::string_view> lines = SplitLineViews(all, max_lines);
  lines_.reserve(lines.size());
  for (const std::string_view line : lines) {
    lines_.push_back({static_cast<size_t>(line.data() - all.data()), line.size()});
  }
  file_lines_ = lines.size() < max_lines ? static_cast<int64_t>(lines.size()) : CountLines(all);
  // A huge file of short lines keeps no more than the lines it gives.
  if (!lines.empty() && lines.size() == max_lines) {
    text_ = std::string(all.substr(0, lines_.back().Begin + lines_.back().Size));
  }
}

DataText::DataText(const Lines& lines) {
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  std::string text;
  text.reserve(bytes);
  lines_.reserve(lines.size());
  for (const std::string& line : lines) {
    lines_.push_back({text.size(), line.size()});
    text += line;
  }
  text_ = std::move(text);
  file_lines_ = static_cast<int64_t>(lines.size());
}

int64_t CountLines(std::string_view contents) {
  int64_t lines = 0;
  for (size_t p = 0; p < contents.size(); ++p) {
    if (contents[p] == '\r') {
      ++lines;
      if (p + 1 < contents.size() && contents[p + 1] == '\n') ++p;
    } else if (contents[p] == '\n') {
      ++lines;
    }
  }
  const char last = contents.empty() ? '\n' : contents.back();
  return lines + (last != '\r' && last != '\n' ? 1 : 0);
}

std::string_view Columns(std::string_view line, long a, long b) {
  if (a < 1) a = 1;
  if (b < a || static_cast<size_t>(a) > line.size()) return {};
  const size_t begin = static_cast<size_t>(a - 1);
  const size_t count = std::min(static_cast<size_t>(b - a + 1), line.size() - begin);
  return line.substr(begin, count);
}

std::string_view ColumnsFrom(std::string_view line, long a) {
  if (a < 1) a = 1;
  if (static_cast<size_t>(a) > line.size()) return {};
  return line.substr(static_cast<size_t>(a - 1));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that every binary format of 53 or more significand bits holds
// exactly (5^22 < 2^53).
constexpr long double kExactPowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                                             1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                                             1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L};
// Whole numbers below this are exact in every such format.
constexpr uint64_t kExactDigitsLimit = uint64_t{1} << 53;

// A number of the checked grammar without an exponent ([+-]digits[.digits]).
// When its digits, read as a whole number, and the power of ten of its
// fraction are both exact, one division rounds the exact quotient once: the
// correctly rounded value that the full conversion gives too, at a fraction
// of its cost. Other numbers take the full conversion.
long double ReadShortDecimal(std::string_view text) {
  uint64_t digits = 0;
  size_t decimals = 0;
  bool after_point = false;
  size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '.') {
      after_point = true;
      continue;
    }
    digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
    if (digits >= kExactDigitsLimit) return ReadLongDouble(std::string(text));
    if (after_point) ++decimals;
  }
  if (decimals >= std::size(kExactPowersOfTen)) return ReadLongDouble(std::string(text));
  const long double magnitude = static_cast<long double>(digits) / kExactPowersOfTen[decimals];
  return text[0] == '-' ? -magnitude : magnitude;
}

// The message quotes the field's start only: a criterion field runs to the end
// of its line, which may be very long.
[[noreturn]] void BadField(const char* kind, std::string_view field) {
  constexpr size_t kQuoted = 40;
  const std::string quoted(field.substr(0, kQuoted));
  throw RunError::Input(std::string("not ") + kind + ": \"" + quoted +
                        (field.size() > kQuoted ? "...\"" : "\""));
}

}  // namespace

int32_t ReadIntegerField(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  if (i == field.size()) BadField("an integer", field);
  long long value = 0;
  for (; i < field.size(); ++i) {
    if (!IsDigit(field[i])) BadField("an integer", field);
    value = value * 10 + (field[i] - '0');
    if (value > 2147483648LL) BadField("an integer", field);
  }
  if (negative) value = -value;
  if (value > 2147483647LL) BadField("an integer", field);
  return static_cast<int32_t>(value);
}

long double ReadDecimalField(std::string_view field) {
  size_t begin = 0;
  size_t end = field.size();
  while (begin < end && field[begin] == ' ') ++begin;
  while (end > begin && field[end - 1] == ' ') --end;
  const std::string_view text = field.substr(begin, end - begin);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa_digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++mantissa_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) BadField("a number", field);
  bool exponent_digits_seen = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) BadField("a number", field);
    exponent_digits_seen = true;
  }
  if (i != text.size()) BadField("a number", field);

  // The grammar is checked; the conversion reads with '.' whatever the locale.
  const long double value =
      exponent_digits_seen ? ReadLongDouble(std::string(text)) : ReadShortDecimal(text);
  if (!std::isfinite(value)) RaiseArithmeticError("overflow", kOverflowText);
  return value;
}

}  // namespace vodeza
