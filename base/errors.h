// The errors of the program: one value with a kind and a place.
//
// Every failure the program reports is a `RunError`: what kind of failure it
// is (a malformed field, an arithmetic error, a text that has no code page 950
// form, a limit, a file that cannot be read or written, a table of answers
// that cannot be read or imported, a test's blueprint that does not fit),
// where it lies when that is known (a data file's line and column, an item,
// an examinee, a table's row and column; 1-based, 0 for unknown), an English
// text for the command line and the exports, and a Traditional Chinese text
// for the window and the page.
#pragma once

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vodeza {

enum class ErrorKind {
  kInput,       // a malformed field or a missing line of the data file
  kArithmetic,  // a division by zero or an overflow
  kEncoding,    // a text that has no code page 950 form
  kLimit,       // more items or examinees than the program takes
  kFile,        // a file that cannot be read or written
  kTable,       // a table of answers that cannot be read
  kOptions,     // an import's options that do not fit its table
  kRow,         // a row of a table that cannot become an examinee line
  kBlueprint,   // a test's blueprint that cannot be read or does not fit the test
};

struct ErrorPlace {
  int Line = 0;      // line of the data file (or of another file read as lines)
  int Column = 0;    // column of that line, or a table's column (1 for A)
  int Item = 0;      // item number
  int Examinee = 0;  // position among the examinee lines
  int Row = 0;       // row of a table, as a spreadsheet numbers it
  bool Known() const { return Line != 0 || Column != 0 || Item != 0 || Examinee != 0 || Row != 0; }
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
  // A failure whose English text is whole as it stands: it already says where
  // the failure lies ("row 3, column C: ..."), so `EnglishMessage()` adds no
  // place; the place is kept for the faces. `problem` tells which failure of
  // its kind this is, numbered by the code that finds it (the import numbers
  // its own in input/import_problem.h), so that a face can word it in its own
  // terms; 0 for none.
  static RunError Worded(ErrorKind kind, const std::string& what, ErrorPlace place,
                         std::string chinese, int problem = 0) {
    RunError error(what, kind, place, std::move(chinese));
    error.place_in_text_ = true;
    error.problem_ = problem;
    return error;
  }

  ErrorKind Kind() const { return kind_; }
  const ErrorPlace& Place() const { return place_; }
  int Problem() const { return problem_; }

  // Raises the same failure, of the same kind, found at `place` and told in
  // Chinese as `chinese`.
  [[noreturn]] void RaiseAt(ErrorPlace place, std::string chinese) const {
    RunError raised(*this);
    raised.place_ = place;
    raised.chinese_ = std::move(chinese);
    throw raised;
  }

  // The English text with the place, as "... (line 7, column 12, item 3)".
  std::string EnglishMessage() const;
  // The Chinese text; a general one of the kind when none was given.
  std::string ChineseMessage() const;

 private:
  ErrorKind kind_;
  ErrorPlace place_;
  std::string chinese_;
  int problem_ = 0;
  bool place_in_text_ = false;
};

// Short names of the kinds, as the exports and the command line write them.
const char* ErrorKindName(ErrorKind kind);

}  // namespace vodeza
