#include "base/format.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

namespace vodeza {
namespace {

// The pattern's text of a rounded value: `rounded` holds its digits scaled
// by 10^decimals (any number of them, leading zeros allowed).
std::string Compose(bool negative, std::string_view rounded, int decimals,
                    bool digit_before_point) {
  const auto fraction_digits = static_cast<size_t>(decimals);
  // The integer part without leading zeros ("0" when none is left), and the
  // fraction, padded in front with zeros to its decimals.
  std::string_view integer =
      rounded.size() > fraction_digits ? rounded.substr(0, rounded.size() - fraction_digits) : "";
  const size_t first = integer.find_first_not_of('0');
  integer = first == std::string_view::npos ? std::string_view("0") : integer.substr(first);
  const size_t fraction_given = std::min(rounded.size(), fraction_digits);
  const std::string_view fraction_tail = rounded.substr(rounded.size() - fraction_given);
  const bool is_zero =
      integer == "0" && fraction_tail.find_first_not_of('0') == std::string_view::npos;

  std::string out;
  if (negative && !is_zero) out.push_back('-');
  if (digit_before_point || integer != "0") out += integer;
  out.push_back('.');
  out.append(fraction_digits - fraction_given, '0');
  out += fraction_tail;
  return out;
}

// 10^0 .. 10^19, every power of ten a uint64_t holds.
constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The decimals up to which a single value's pattern is rounded exactly in
// whole numbers (see FormatSingle).
constexpr int kSingleExactDecimals = 9;

// The pattern of a single-precision value m x 2^-s (m < 2^24, 0 <= s <= 63),
// rounded half away from zero on its exact value in whole numbers. The
// pattern is defined on the expansion to 18 significant digits, but for up
// to 9 decimals that never decides: a half-way point h of the pattern and a
// value v that is not h lie at least 2^-(s+1) x 10^-decimals apart, which is
// more than the 18-digit rounding moves v (half a unit of its 18th digit,
// below v x 10^-17 < 2^(24-s) x 10^-17); so rounding the expansion or the
// exact value gives the same digits.
std::optional<std::string> FormatSingle(bool negative, float magnitude, int decimals,
                                        bool digit_before_point) {
  if (decimals < 0 || decimals > kSingleExactDecimals || magnitude == 0) return std::nullopt;
  int exponent = 0;
  const float fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction x 2^exponent
  const int shift = std::numeric_limits<float>::digits - exponent;
  if (shift < 0 || shift > 63 - 1) return std::nullopt;
  const auto mantissa =
      static_cast<uint64_t>(std::ldexp(fraction, std::numeric_limits<float>::digits));
  // Below 2^24 x 10^9 < 2^64.
  const uint64_t scaled = mantissa * kPowersOfTen[static_cast<size_t>(decimals)];
  uint64_t whole = scaled >> shift;
  const uint64_t rest = scaled - (whole << shift);
  if (shift > 0 && rest >= uint64_t{1} << (shift - 1)) ++whole;
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  return Compose(negative, std::string_view(digits, static_cast<size_t>(end - digits)), decimals,
                 digit_before_point);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Whole;

// mantissa x scale / 2^shift (shift 0 to 127) rounded to the nearest whole
// number, a tie to the even one: a binary value's exact rounding to a decimal
// unit, as the C library rounds.
Whole RoundedQuotient(uint64_t mantissa, uint64_t scale, int shift) {
  const Whole scaled = static_cast<Whole>(mantissa) * scale;
  if (shift == 0) return scaled;
  Whole whole = scaled >> shift;
  const Whole rest = scaled - (whole << shift);
  const Whole half = Whole{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return whole;
}
#endif

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && defined(__SIZEOF_INT128__)
// The expansion of an x87 extended value m x 2^-s (m of 64 bits, its top bit
// set) from 0.01 up to 10^18 in whole numbers: m x 10^(17 - exponent) <
// 2^128 there, its rounding to 18 digits exact. False outside that range.
bool ExpandInWholeNumbers(Extended magnitude, DecimalExpansion& expansion) {
  constexpr uint64_t kFirst = kPowersOfTen[kExpansionDigits - 1];  // the least 18-digit number
  // The format's bytes: the mantissa with its leading bit, then the sign and
  // the exponent biased by 16383.
  uint64_t mantissa = 0;
  uint16_t biased = 0;
  std::memcpy(&mantissa, &magnitude, sizeof mantissa);
  std::memcpy(&biased, reinterpret_cast<const char*>(&magnitude) + sizeof mantissa, sizeof biased);
  const int top_bit = (biased & 0x7FFF) - 16383;  // magnitude lies in [2^top_bit, 2^(top_bit+1))
  const int shift = 63 - top_bit;                 // magnitude = mantissa / 2^shift
  if ((mantissa >> 63) == 0 || shift < 1 || shift > 127) return false;
  // log10(2) x top_bit, one below the exponent at most.
  int exponent = static_cast<int>(std::floor(top_bit * 0.30102999566398120));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int scale = static_cast<int>(kExpansionDigits) - 1 - exponent;
    if (scale < 0 || scale >= static_cast<int>(kPowersOfTen.size())) return false;
    const Whole whole = RoundedQuotient(mantissa, kPowersOfTen[static_cast<size_t>(scale)], shift);
    if (whole < kFirst) {
      --exponent;
    } else if (whole >= Whole{kFirst} * 10) {
      ++exponent;
    } else {
      std::to_chars(expansion.Digits.data(), expansion.Digits.data() + expansion.Digits.size(),
                    static_cast<uint64_t>(whole));
      expansion.Exponent = exponent;
      return true;
    }
  }
  return false;
}
#endif

std::string Format(Extended value, int decimals, bool digit_before_point) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Most statistics are single values: those are rounded in whole numbers.
  if (const auto single = static_cast<float>(std::fabs(value));
      static_cast<Extended>(single) == std::fabs(value)) {
    if (auto text = FormatSingle(value < 0, single, decimals, digit_before_point)) {
      return std::move(*text);
    }
  }

  const DecimalExpansion expansion = ExpandDecimal(std::fabs(value));
  const char* const digits = expansion.Digits.data();
  const size_t digit_count = expansion.Digits.size();
  const int exponent = expansion.Exponent;

  // Keep the digits down to 10^-decimals; round half away from zero on the
  // next. `number` holds the rounded value's digits scaled by 10^decimals,
  // with room in front for a carry and the zeros that pad it to decimals + 1.
  const int integer_digits = exponent + 1;  // digits before the point (may be <= 0)
  const int kept = integer_digits + decimals;
  fmt::basic_memory_buffer<char, 64> number;
  if (kept <= 0) {
    number.push_back('0');
    // Nothing kept but a first digit of 5 or more: the value rounds up to one
    // unit of the last decimal.
    if (kept == 0 && digits[0] >= '5') number[0] = '1';
  } else {
    const size_t from_digits = std::min(static_cast<size_t>(kept), digit_count);
    number.append(digits, digits + from_digits);
    number.resize(static_cast<size_t>(kept));
    std::fill(number.begin() + from_digits, number.end(), '0');
    if (static_cast<size_t>(kept) < digit_count && digits[kept] >= '5') {
      long i = static_cast<long>(number.size()) - 1;
      while (i >= 0 && number[i] == '9') number[i--] = '0';
      if (i < 0) {
        number.resize(number.size() + 1);
        std::copy_backward(number.begin(), number.end() - 1, number.end());
        number[0] = '1';
      } else {
        ++number[i];
      }
    }
  }
  return Compose(value < 0, std::string_view(number.data(), number.size()), decimals,
                 digit_before_point);
}

}  // namespace

DecimalExpansion ExpandDecimal(Extended magnitude) {
  DecimalExpansion expansion;
  // Every conversion here rounds the exact binary value correctly. Whole
  // numbers serve the values of the statistics' range; beyond it, the
  // standard library's conversion every value that a double holds exactly,
  // the C library's the rest.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && defined(__SIZEOF_INT128__)
  if (ExpandInWholeNumbers(magnitude, expansion)) return expansion;
#endif
  char buffer[64];
  const auto as_double = static_cast<double>(magnitude);
  if (static_cast<Extended>(as_double) == magnitude) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // The standard library's conversion is about ten times faster than fmt's
    // for a fixed number of digits; fmt serves where there is none (the web).
    *std::to_chars(buffer, buffer + sizeof buffer - 1, as_double, std::chars_format::scientific, 17)
         .ptr = '\0';
#else
    *fmt::format_to_n(buffer, sizeof buffer - 1, "{:.17e}", as_double).out = '\0';
#endif
  } else {
    std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
  }
  // d.ddd…e±x: the 18 digits without the point, and the exponent.
  size_t digit_count = 0;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.' && digit_count < kExpansionDigits) expansion.Digits[digit_count++] = *p;
  }
  expansion.Exponent = std::atoi(p + 1);
  return expansion;
}

namespace {

// Copies `text` to `out` and returns the end.
char* Put(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// ShortestText's characters, written to `out` (kShortestTextSize of room);
// returns their end. No allocation: the exports write a hundred thousand.
template <typename Binary>
char* Shortest(char* out, Binary value) {
  if (std::isnan(value)) return Put(out, "nan");
  if (std::isinf(value)) return Put(out, value < 0 ? "-inf" : "inf");
  // fmt writes the shortest digits that read back, as "123.5", "0.001",
  // "1e-05" or "3.4028235e+38"; take them apart: `digits` without leading or
  // trailing zeros, `point` the number of digits before the decimal point.
  char buffer[64];
  char* const text_end = fmt::format_to(buffer, FMT_COMPILE("{}"), std::fabs(value));
  *text_end = '\0';
  const std::string_view text(buffer, static_cast<size_t>(text_end - buffer));
  const size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int point = static_cast<int>(std::min(mantissa.find('.'), mantissa.size()));
  if (e != std::string_view::npos) point += std::atoi(buffer + e + 1);
  char digit_buffer[64];
  char* digits_end = std::remove_copy(mantissa.begin(), mantissa.end(), digit_buffer, '.');
  if (std::signbit(value)) *out++ = '-';
  const char* first = std::find_if(digit_buffer, digits_end, [](char c) { return c != '0'; });
  if (first == digits_end) return Put(out, "0.0");
  point -= static_cast<int>(first - digit_buffer);
  while (digits_end[-1] == '0') --digits_end;
  std::string_view digits(first, static_cast<size_t>(digits_end - first));
  int count = static_cast<int>(digits.size());

  // Of the plain and the exponent form, the shorter one's digits (the plain
  // one's on a tie): a whole number in plain form shows all its exact digits.
  const int exponent_length = count + (count > 1 ? 1 : 0) + 4;  // d.ddde+XX
  if (point > count && point <= exponent_length && point <= kShortestPlainDigits) {
    digits_end = fmt::format_to(digit_buffer, FMT_COMPILE("{:.0f}"), std::fabs(value));
    while (digits_end[-1] == '0') --digits_end;
    digits = std::string_view(digit_buffer, static_cast<size_t>(digits_end - digit_buffer));
    count = static_cast<int>(digits.size());
  }

  if (point >= count && point <= kShortestPlainDigits) {  // 12300.0
    out = Put(out, digits);
    out = std::fill_n(out, point - count, '0');
    return Put(out, ".0");
  }
  if (point > 0 && point <= kShortestPlainDigits) {  // 12.5
    out = Put(out, digits.substr(0, point));
    *out++ = '.';
    return Put(out, digits.substr(point));
  }
  if (point > kShortestPlainExponent && point <= 0) {  // 0.00125
    out = Put(out, "0.");
    out = std::fill_n(out, -point, '0');
    return Put(out, digits);
  }
  // 1.25e-07, 3e+20
  *out++ = digits[0];
  if (count > 1) {
    *out++ = '.';
    out = Put(out, digits.substr(1));
  }
  return fmt::format_to(out, FMT_COMPILE("e{:+03d}"), point - 1);
}

}  // namespace

std::string ShortestText(float value) {
  char text[kShortestTextSize];
  return std::string(text, Shortest(text, value));
}

std::string ShortestText(double value) {
  char text[kShortestTextSize];
  return std::string(text, Shortest(text, value));
}

void AppendShortestText(std::string& out, float value) {
  char text[kShortestTextSize];
  out.append(text, Shortest(text, value));
}

void AppendShortestText(std::string& out, double value) {
  char text[kShortestTextSize];
  out.append(text, Shortest(text, value));
}

void AppendFixedPoint(std::string& out, double value, int decimals) {
#if defined(__SIZEOF_INT128__)
  // value = mantissa / 2^shift, rounded to whole units of 10^-decimals: the
  // product is below 2^53 x 10^9 < 2^128. A value of 2^53 or more, or too
  // many units for 64 bits, is left to fmt.
  constexpr int kMaxDecimals = 9;
  int binary_exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &binary_exponent);
  const int shift = std::numeric_limits<double>::digits - binary_exponent;
  if (std::isfinite(value) && decimals >= 0 && decimals <= kMaxDecimals && shift >= 0) {
    const auto mantissa =
        static_cast<uint64_t>(std::ldexp(fraction, std::numeric_limits<double>::digits));
    const uint64_t scale = kPowersOfTen[static_cast<size_t>(decimals)];
    // Past 127 places the value is below 2^-44 units: it rounds to 0.
    const Whole units = shift < 128 ? RoundedQuotient(mantissa, scale, shift) : 0;
    const auto whole_units = static_cast<uint64_t>(units);
    if (units == whole_units) {
      char text[48];
      char* end = text;
      if (std::signbit(value)) *end++ = '-';
      end = std::to_chars(end, text + sizeof text, whole_units / scale).ptr;
      if (decimals > 0) {
        *end++ = '.';
        uint64_t rest = whole_units % scale;
        for (int d = decimals; d-- > 0;) {
          end[d] = static_cast<char>('0' + rest % 10);
          rest /= 10;
        }
        end += decimals;
      }
      out.append(text, end);
      return;
    }
  }
#endif
  fmt::format_to(std::back_inserter(out), "{:.{}f}", value, decimals);
}

std::string PadLeft(std::string_view text, int width, std::string_view fill) {
  const long missing = std::max(0L, static_cast<long>(width) - static_cast<long>(text.size()));
  std::string out;
  out.reserve(static_cast<size_t>(missing) * fill.size() + text.size());
  if (fill.size() == 1) {
    out.append(static_cast<size_t>(missing), fill[0]);
  } else {
    for (long i = 0; i < missing; ++i) out += fill;
  }
  out += text;
  return out;
}

std::string PadLeft(long long value, int width, std::string_view fill) {
  return PadLeft(std::to_string(value), width, fill);
}

void AppendPadLeft(std::string& out, std::string_view text, int width) {
  if (static_cast<long>(width) > static_cast<long>(text.size())) {
    out.append(static_cast<size_t>(width) - text.size(), ' ');
  }
  out += text;
}

void AppendPadLeft(std::string& out, long long value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  AppendPadLeft(out, std::string_view(digits, static_cast<size_t>(end - digits)), width);
}

std::string FormatFixed(Extended value, int decimals) { return Format(value, decimals, true); }

std::string FormatPoint2(Extended value) { return Format(value, 2, false); }

}  // namespace vodeza
