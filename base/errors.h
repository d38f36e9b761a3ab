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

  ErrorKind Kind() const { return kind_; }
  const ErrorPlace& Place() const { return place_; }

  virtual ~RunError() = default;

  // Raises the same failure, of the same type, found at `place` and told in
  // Chinese as `chinese`.
  [[noreturn]] void RaiseAt(ErrorPlace place, std::string chinese) const {
    Raise(place, std::move(chinese));
    std::abort();  // not reached: every Raise throws
  }

  // The English text with the place, as "... (line 7, column 12, item 3)".
  std::string EnglishMessage() const;
  // The Chinese text; a general one of the kind when none was given.
  std::string ChineseMessage() const;

 protected:
  // Throws a copy of this error, of its own type, with the new place and text.
  virtual void Raise(ErrorPlace place, std::string chinese) const {
    throw RunError(what(), kind_, place, std::move(chinese));
  }

 private:
  ErrorKind kind_;
  ErrorPlace place_;
  std::string chinese_;
};

class InputError : public RunError {
 public:
  explicit InputError(const std::string& what, ErrorPlace place = {}, std::string chinese = {})
      : RunError(what, ErrorKind::kInput, place, std::move(chinese)) {}

 protected:
  void Raise(ErrorPlace place, std::string chinese) const override {
    throw InputError(what(), place, std::move(chinese));
  }
};

class ArithmeticError : public RunError {
 public:
  explicit ArithmeticError(const std::string& what, ErrorPlace place = {}, std::string chinese = {})
      : RunError(what, ErrorKind::kArithmetic, place, std::move(chinese)) {}

 protected:
  void Raise(ErrorPlace place, std::string chinese) const override {
    throw ArithmeticError(what(), place, std::move(chinese));
  }
};

// Short names of the kinds, as the exports and the command line write them.
const char* ErrorKindName(ErrorKind kind);

}  // namespace vodeza
