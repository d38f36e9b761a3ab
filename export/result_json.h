// Every figure of a run, machine-readable: one JSON document, and the student
// and item tables as CSV.
//
// The document is built from the run's result and the context the run left:
// its inputs, its outcome, the summary values, the disparity coefficient, and
// every student and every item with the numbers the report prints, unrounded,
// beside the modified caution indices, which the report does not print. A
// value stored in single precision is written with the shortest decimal that
// reads back as the same single value. A figure the run did not reach (it
// stopped or failed before the step that computes it), a NaN, and a value
// whose computation raises the run's arithmetic error are null. The document's
// shape is `export/vodeza-result.schema.json`.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/run.h"

namespace vodeza {

using ResultJson = nlohmann::ordered_json;

// The document of a run's result. Students stand in input order, items in
// item-number order.
ResultJson ResultDocument(const RunResult& result);

// The document as UTF-8 text: one top-level field per line, and one student
// or item per line; a final line break.
std::string ResultJsonText(const ResultJson& document);

// The two tables of a document as CSV: UTF-8 with a byte-order mark (so that
// spreadsheets read the Chinese IDs right), a header row of the document's
// field names, CR LF line ends, fields quoted when they hold a comma, a quote
// or a line break (RFC 4180), null as an empty field.
std::string StudentsCsv(const ResultJson& document);
std::string ItemsCsv(const ResultJson& document);

// Writes students.csv and items.csv into `folder`, which must exist; each
// file replaces an old one whole. Throws std::system_error.
void WriteResultCsv(const ResultJson& document, const std::filesystem::path& folder);

}  // namespace vodeza
