// The errors of an analysis run: one value with a kind and a place.
//
// Every failure the run reports is a `RunError`: what kind of failure it is
// (a malformed field, an arithmetic error, a text that has no code page 950
// form, a limit, a file that cannot be read or written), where it lies in the
// data file when that is known (line, column, item, examinee; 1-based, 0 for
// unknown), an English text for the command line and the exports, and a
// Traditional Chinese text for the window.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vodeza {

enum class ErrorKind { kInput, kArithmetic, kEncoding, kLimit, kFile };

struct ErrorPlace {
  int Line = 0;      // line of the data file
  int Column = 0;    // byte column of that line
  int Item = 0;      // item number
  int Examinee = 0;  // position among the examinee lines
  bool Known() const { return Line != 0 || Column != 0 || Item != 0 || Examinee != 0; }
};

class RunError : public std::runtime_error {
 public:
  // `what` is the English text without the place; `chinese` the window's
  // text (UTF-8), with the place written into it.
  explicit RunError(const std::string& what, ErrorKind kind = ErrorKind::kInput,
                    ErrorPlace place = {}, std::string chinese = {})
      : std::runtime_error(what), kind_(kind), place_(place), chinese_(std::move(chinese)) {}

  // A malformed field or a missing line of the data file.
  static RunError Input(const std::string& what, ErrorPlace place = {}, std::string chinese = {}) {
    return RunError(what, ErrorKind::kInput, place, std::move(chinese));
  }
  // A division by zero or an overflow.
  static RunError Arithmetic(const std::string& what, ErrorPlace place = {},
                             std::string chinese = {}) {
    return RunError(what, ErrorKind::kArithmetic, place, std::move(chinese));
  }

  ErrorKind Kind() const { return kind_; }
  const ErrorPlace& Place() const { return place_; }

  // Raises the same failure, of the same kind, found at `place` and told in
  // Chinese as `chinese`.
  [[noreturn]] void RaiseAt(ErrorPlace place, std::string chinese) const {
    throw RunError(what(), kind_, place, std::move(chinese));
  }

  // The English text with the place, as "... (line 7, column 12, item 3)".
  std::string EnglishMessage() const;
  // The Chinese text; a general one of the kind when none was given.
  std::string ChineseMessage() const;

 private:
  ErrorKind kind_;
  ErrorPlace place_;
  std::string chinese_;
};

// Short names of the kinds, as the exports and the command line write them.
const char* ErrorKindName(ErrorKind kind);

}  // namespace vodeza
