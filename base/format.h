// The report's padding routine and number patterns.
//
// `PadLeft` right-aligns a text in a field counted in bytes of code page 950
// and never cuts it. The number patterns round to their last digit, a value
// exactly half-way going away from zero, where "exactly half-way" is judged on
// the value's decimal expansion rounded to 18 significant digits; a value that
// rounds to zero carries no minus sign and NaN is written "NAN".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/numeric.h"

namespace vodeza {

// `fill` repeated (width - length of text) times, then `text`.
std::string PadLeft(std::string_view text, int width, std::string_view fill = " ");
std::string PadLeft(long long value, int width, std::string_view fill = " ");
// The same appended to `out`, with no text of its own on the way: for the
// rows of a table of thousands.
void AppendPadLeft(std::string& out, std::string_view text, int width);
void AppendPadLeft(std::string& out, long long value, int width);

// The pattern "0.00", "0.000" or "0.0000": `decimals` digits after the point,
// at least one before it.
std::string FormatFixed(Extended value, int decimals);

// The pattern ".00": two digits after the point, none before it when the
// integer part is 0.
std::string FormatPoint2(Extended value);

// The significant digits of the expansion the patterns round.
inline constexpr size_t kExpansionDigits = 18;

// A finite value's (not negative) decimal expansion to kExpansionDigits significant
// digits, rounded from its exact binary value to the nearest (a tie to the
// even digit), as the C library writes it with "%.17Le": the digits without
// the point, and the power of ten of the first.
struct DecimalExpansion {
  std::array<char, kExpansionDigits> Digits{};
  int Exponent = 0;
};
DecimalExpansion ExpandDecimal(Extended magnitude);

// The shortest decimal that reads back as `value`, for the exports, laid out
// as JSON writers commonly do: plain notation while the point falls within 15
// digits of the first one, a whole number keeping ".0" ("0.1", "0.0001",
// "12.5", "100000.0", "0.0", "-0.0"), else one digit, the rest and the
// exponent ("1e-05", "3.4028235e+38"). Where the plain form is the shorter
// and the value is a whole number beyond the float's digits, it shows the
// value's exact digits ("28416595968.0"), as std::to_chars does. NaN and the
// infinities are "nan", "inf" and "-inf": JSON writes null instead. The
// double form is the same with a double's shortest digits.
std::string ShortestText(float value);
std::string ShortestText(double value);

// `ShortestText` appended to `out`, with no text of its own on the way.
void AppendShortestText(std::string& out, float value);
void AppendShortestText(std::string& out, double value);

// Room for any text of `ShortestText`: the longest is 24 characters
// ("-2.2250738585072014e-308").
inline constexpr size_t kShortestTextSize = 32;

// Plain notation in `ShortestText` from 10^kShortestPlainExponent up to
// 10^kShortestPlainDigits, as JSON writers commonly lay out numbers.
inline constexpr int kShortestPlainDigits = 15;
inline constexpr int kShortestPlainExponent = -4;

// `value` with `decimals` digits after the point (0 to 9; none and no point
// for 0) appended to `out`, as the C library's "%.*f" and fmt's "{:.Nf}"
// write it: the exact value rounded to the nearest, a tie to the even digit,
// and a negative value that rounds to zero keeping its minus sign. For the
// coordinates of pictures drawn by the thousand.
void AppendFixedPoint(std::string& out, double value, int decimals);

inline std::string Format00(Extended v) { return FormatFixed(v, 2); }
inline std::string Format000(Extended v) { return FormatFixed(v, 3); }
inline std::string Format0000(Extended v) { return FormatFixed(v, 4); }

}  // namespace vodeza
