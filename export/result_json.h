// Every figure of a run, machine-readable: one JSON document, and the student
// and item tables as CSV.
//
// The document is gathered from the run's result and the context the run
// left: its inputs, its outcome, the summary values, the disparity
// coefficient, and every student and every item with the numbers the report
// prints, unrounded, beside the modified caution indices, which the report
// does not print. Each value is held as the text both files write, so JSON
// and CSV read the same rows. A value stored in single precision is written
// as the shortest decimal that reads back as the same single value, one held
// in extended precision as the shortest that reads back as the same double.
// A figure the run did not reach (it stopped or failed before the step that
// computes it), a NaN, and a value whose computation raises the run's
// arithmetic error are null. The document's shape is
// `export/vodeza-result.schema.json`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/run_result.h"

namespace vodeza {

// One value of the document.
struct ResultValue {
  enum class Kind : uint8_t {
    kNull,
    kLiteral,  // a number or a truth: `text` is its JSON text
    kText,     // `text` is UTF-8
    kCounts,   // an item's option counts: `text` holds the fifteen counts of
               // the whole, the high and the low group, five options each,
               // comma-separated
  };
  Kind kind = Kind::kNull;
  std::string text;
};

// The fields of an object of the document, in order, with one value each.
using ResultFields = std::vector<ResultValue>;

// A run's document, value by value. Students stand in input order, items in
// item-number order; the names of the fields are kStudentFields and so on.
struct ResultData {
  std::string_view outcome;
  std::optional<std::string> detail;
  int progress = 0;
  std::optional<ResultFields> inputs;
  std::optional<ResultFields> summary;
  std::optional<ResultFields> disparity;
  std::vector<ResultFields> students;
  std::vector<ResultFields> items;
};

// The names of the fields of each object, in the document's order.
extern const std::vector<std::string_view> kInputFields;
extern const std::vector<std::string_view> kSummaryFields;
extern const std::vector<std::string_view> kDisparityFields;
extern const std::vector<std::string_view> kStudentFields;
extern const std::vector<std::string_view> kItemFields;

// The document of a run's result.
ResultData ResultDocument(const RunResult& result);

// `text` as a JSON string, quotes included: quotes, backslashes and control
// characters escaped; broken UTF-8 sequences become U+FFFD.
std::string JsonString(std::string_view text);

// The document as UTF-8 text: one top-level field per line, and one student
// or item per line; a final line break.
std::string ResultJsonText(const ResultData& document);

// The two tables of a document as CSV: UTF-8 with a byte-order mark (so that
// spreadsheets read the Chinese IDs right), a header row of the document's
// field names, CR LF line ends, fields quoted when they hold a comma, a quote
// or a line break (RFC 4180), null as an empty field. The option counts take
// one column per count, whole_1 to whole_5, high_1 to high_5, low_1 to low_5.
std::string StudentsCsv(const ResultData& document);
std::string ItemsCsv(const ResultData& document);

// Writes students.csv and items.csv into `folder`, which must exist; each
// file replaces an old one whole. Throws std::system_error.
void WriteResultCsv(const ResultData& document, const std::filesystem::path& folder);

}  // namespace vodeza
