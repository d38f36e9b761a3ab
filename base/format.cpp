#include "base/format.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace vodeza {
namespace {

std::string Format(Extended value, int decimals, bool digit_before_point) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

  // The value's decimal expansion to 18 significant digits: d.ddd…e±x.
  // Both conversions round the exact binary value correctly; the double one
  // is much faster and serves every value that a double holds exactly (all
  // single-precision statistics among them).
  char buffer[64];
  const Extended magnitude = std::fabs(value);
  const auto as_double = static_cast<double>(magnitude);
  if (static_cast<Extended>(as_double) == magnitude) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer - 1, as_double,
                                   std::chars_format::scientific, 17);
    *end.ptr = '\0';
  } else {
    std::snprintf(buffer, sizeof buffer, "%.17Le", magnitude);
  }
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits.push_back(*p);
  }
  const int exponent = std::atoi(p + 1);

  // Keep the digits down to 10^-decimals; round half away from zero on the next.
  const int integer_digits = exponent + 1;  // digits before the point (may be <= 0)
  const int kept = integer_digits + decimals;
  std::string number;  // the rounded value's digits, scaled by 10^decimals
  if (kept < 0) {
    number = "0";
  } else {
    bool round_up = false;
    if (kept < static_cast<int>(digits.size())) {
      round_up = digits[kept] >= '5';
      digits.resize(kept);
    } else {
      digits.append(kept - digits.size(), '0');
    }
    number = digits.empty() ? "0" : digits;
    if (round_up) {
      int i = static_cast<int>(number.size()) - 1;
      while (i >= 0 && number[i] == '9') number[i--] = '0';
      if (i < 0) {
        number.insert(number.begin(), '1');
      } else {
        ++number[i];
      }
    }
  }
  // Split into integer and fraction parts.
  if (static_cast<int>(number.size()) < decimals + 1) {
    number.insert(0, decimals + 1 - number.size(), '0');
  }
  std::string integer = number.substr(0, number.size() - decimals);
  const std::string fraction = number.substr(number.size() - decimals);
  const size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? "0" : integer.substr(first);
  const bool is_zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;

  std::string out;
  if (value < 0 && !is_zero) out.push_back('-');
  if (digit_before_point || integer != "0") out += integer;
  out.push_back('.');
  out += fraction;
  return out;
}

}  // namespace

std::string PadLeft(std::string_view text, int width, std::string_view fill) {
  std::string out;
  for (long i = static_cast<long>(text.size()); i < width; ++i) out += fill;
  out += text;
  return out;
}

std::string PadLeft(long long value, int width, std::string_view fill) {
  return PadLeft(std::to_string(value), width, fill);
}

std::string FormatFixed(Extended value, int decimals) { return Format(value, decimals, true); }

std::string FormatPoint2(Extended value) { return Format(value, 2, false); }

}  // namespace vodeza
