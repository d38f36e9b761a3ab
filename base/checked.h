// A figure computed ahead of the line that prints it.
//
// The analyses compute every figure before the report is written, but a
// figure whose computation raised the run's error must still stop the report
// at the line that prints it, with the lines before it kept. `Checked` holds
// either the value or that error; reading the value of a failed figure raises
// the same error again, so a writer that reads the figures in the report's
// order stops exactly where the computation would have.
#pragma once

#include <exception>
#include <utility>

#include "base/numeric.h"

namespace vodeza {

template <typename T>
class Checked {
 public:
  Checked() = default;
  Checked(T value) : value_(std::move(value)) {}  // NOLINT: a plain figure converts

  // The value of `compute()`, or the run error it raised.
  template <typename Compute>
  static Checked Of(Compute compute) {
    try {
      return Checked(compute());
    } catch (const RunError&) {
      Checked failed;
      failed.error_ = std::current_exception();
      return failed;
    }
  }

  bool Ok() const { return !error_; }
  // The value; raises the computation's error when it failed.
  const T& Get() const {
    if (error_) std::rethrow_exception(error_);
    return value_;
  }
  // The value, or nothing when the computation failed.
  const T* Value() const { return error_ ? nullptr : &value_; }

 private:
  T value_{};
  std::exception_ptr error_;
};

}  // namespace vodeza
