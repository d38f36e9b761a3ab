// The numeric rules of an analysis run.
//
// Statistics are stored in single precision (`float`) and every expression is
// evaluated in extended precision (`Extended`, the 80-bit x87 format); square
// roots and powers work in double. One checked division carries the rules for
// zero denominators: zero over zero (or NaN over zero) gives NaN, which the
// report writes "NAN"; a non-zero value over zero raises the run's arithmetic
// error, and so does an overflow, including a store into single precision.
#pragma once

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "base/errors.h"

namespace vodeza {

using Extended = long double;

inline constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();

// `what` for the command line, `chinese` (UTF-8) for the window.
[[noreturn]] inline void RaiseArithmeticError(const char* what, const char* chinese) {
  throw RunError::Arithmetic(what, {}, chinese);
}
inline constexpr const char* kDivisionByZeroText = "計算時除以零";
inline constexpr const char* kOverflowText = "計算結果超出數值範圍";

// a / b in extended precision under the run's rules.
inline Extended Divide(Extended a, Extended b) {
  if (b == 0) {
    if (a == 0 || std::isnan(a)) return kNaN;
    RaiseArithmeticError("division by zero", kDivisionByZeroText);
  }
  const Extended q = a / b;
  if (std::isinf(q) && std::isfinite(a) && std::isfinite(b))
    RaiseArithmeticError("overflow", kOverflowText);
  return q;
}

// Rounds an extended value to single precision, as a store into a `float`
// member or accumulator does; a finite value beyond the single range overflows.
inline float Single(Extended v) {
  const auto f = static_cast<float>(v);
  if (std::isinf(f) && std::isfinite(v)) RaiseArithmeticError("overflow", kOverflowText);
  return f;
}

// Rounds an extended value to double, as the argument of a square root or power.
inline double Dbl(Extended v) {
  const auto d = static_cast<double>(v);
  if (std::isinf(d) && std::isfinite(v)) RaiseArithmeticError("overflow", kOverflowText);
  return d;
}

// Square root in double; a negative argument gives NaN.
inline double Sqrt(Extended v) { return std::sqrt(Dbl(v)); }

// x to the power 2, 3 or 4 in double.
inline double Power(Extended x, int n) { return std::pow(Dbl(x), n); }

}  // namespace vodeza
