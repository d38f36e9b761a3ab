// The failures of reading a table of answers and importing it, each with an
// identity of its own.
//
// Every such failure is a `RunError` of kind kTable (the table cannot be
// read), kOptions (the import's options do not fit the table: a face's usage
// error) or kRow (a row cannot become an examinee line), with its place (a
// table's row and column, an item, a version map's line), the English text
// the command line writes and the Chinese text the window and the page show.
// Neither text names a command-line option: the failures a missing or wrong
// option causes are told by what is missing or wrong, and a face with options
// words them itself by the problem the error carries (`ProblemOf`).
#pragma once

#include <string>

#include "base/errors.h"

namespace vodeza {

// Grouped by kind, in the order `KindOf` reads them.
enum class ImportProblem {
  kNone,  // not a failure of the import
  // Reading the table (kTable; the place is the row).
  kNotUtf16,           // the bytes are not UTF-16
  kNotUtf8,            // the bytes are not UTF-8
  kBadQuote,           // a quote that does not open or close a quoted field
  kTooManyCells,       // more cells and rows than any table of answers holds
  kNotAWorkbook,       // a file that is no readable .xlsx workbook
  kWorkbookEncrypted,  // a workbook saved with a password
  kOldExcelFile,       // an Excel 97-2003 .xls
  kWorkbookTooLarge,   // a workbook past kMaxWorkbookBytes uncompressed
  kNoSuchSheet,        // a sheet the workbook does not have
  // The options (kOptions).
  kNotAColumn,             // a column that is neither a number nor letters
  kBackwardRange,          // a range of columns that runs backwards
  kNotOneColumn,           // several columns where one is taken
  kMapColumnLine,          // a version map's "column" line without one column
  kMapVersionTwice,        // a version given twice in the map
  kMapNotAnItem,           // a word of the map that is no item number
  kMapNoItems,             // a version of the map without item numbers
  kMapNoColumnLine,        // a map without its "column" line
  kMapNoVersions,          // a map without versions
  kNoVersionColumn,        // a version map naming no version column
  kKeyRowOutside,          // a key row that is no row of the table
  kNoResponses,            // no column of answers was found
  kColumnTwice,            // a column of answers that is also another column
  kNoIds,                  // no column of IDs was found
  kNoKey,                  // no key was given
  kBadKeyRow,              // a cell of the key row that is no answer
  kKeyRowBlank,            // an item the key row has no answer for
  kKeyNotAnAnswer,         // a character of the key that is no answer
  kKeyLength,              // a key of another length than the answer columns
  kItemCount,              // more items than a test has, or none
  kVersionNotPermutation,  // a version that does not give each item once
  kOptionsNotDigits,       // options that are neither one digit nor one per item
  kKeyAboveOptions,        // a key above its item's options
  kLabelNotBig5,           // a label with no Big5 form
  kLabelLineBreak,         // a label holding a line break
  kClassesOfOneFileName,   // two classes whose data files would have one name
  // The rows (kRow; the place is the row and, but for the first and the
  // last, the column).
  kEmptyTable,           // a table of no rows
  kNotAnAnswer,          // a cell, or a character of an answer string, that is no answer
  kTooManyAnswers,       // an answer string longer than the key
  kNotAVersion,          // a version that is not in the map
  kTooFewColumns,        // a row too short for the columns read
  kAnswerAboveOptions,   // an answer above its item's options
  kIdLineBreak,          // an ID holding a line break
  kIdNotBig5,            // an ID with no Big5 form
  kIdBadBytes,           // an ID of bytes that are no Big5 character
  kIdTooLong,            // an ID longer than the control line's two digits allow
  kCriterionNotANumber,  // a criterion that is not a number
  kCriterionTooLarge,    // a criterion too large for the analysis
  kNoRowLeft,            // no row left for an examinee
};

// The kind of error a problem is: kTable, kOptions or kRow.
ErrorKind KindOf(ImportProblem problem);

// The import's problem `error` is, or kNone when it is no failure of the
// import.
ImportProblem ProblemOf(const RunError& error);

// The error of `problem` at `place`, its English and Chinese texts whole
// (the place written into them where it is shown).
RunError ImportFailure(ImportProblem problem, ErrorPlace place, const std::string& english,
                       const std::string& chinese);

// Raises the error of `problem` at `place`.
[[noreturn]] void RaiseImportFailure(ImportProblem problem, ErrorPlace place,
                                     const std::string& english, const std::string& chinese);

}  // namespace vodeza
