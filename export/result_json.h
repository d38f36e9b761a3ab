// Every figure of a run, machine-readable: one JSON document, and the student
// and item tables as CSV.
//
// The document is written from the run's result and the context the run
// left: its inputs, its outcome, the summary values, the disparity
// coefficient, and every student and every item with the numbers the report
// prints, unrounded, beside the modified caution indices, which the report
// does not print. Each table's fields (their names, and how each value is read
// from the records) are described once, and both files are written from that
// description, so JSON and CSV read the same rows; the text goes straight into
// the file's string as each value is read. A value stored in single precision
// is written as the shortest decimal that reads back as the same single value,
// one held in extended precision as the shortest that reads back as the same
// double. A figure the run did not reach (it stopped or failed before the step
// that computes it), a NaN, and a value whose computation raises the run's
// arithmetic error are null. A run given a blueprint adds its objectives:
// the document's `blueprint` and two more tables. The document's shape is
// `export/vodeza-result.schema.json`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "export/cell_table.h"
#include "input/run_result.h"

namespace vodeza {

class OutputFiles;

// The names of the CSV tables of a run, in the order WriteCsv writes them:
// students, items, the Rasch model's items and students, the students'
// unexpected answers.
inline constexpr const char* kCsvTables[] = {"students.csv", "items.csv", "rasch_items.csv",
                                             "rasch_students.csv", "student_feedback.csv"};

// The tables of a run given a blueprint, written after those: each objective
// of the blueprint, and each student's standing on each objective.
inline constexpr const char* kObjectiveCsvTables[] = {"objectives.csv", "student_objectives.csv"};

// The exports of one run, written from its result. Keeps a reference to
// `result`, which must outlive it.
class ResultExports {
 public:
  explicit ResultExports(const RunResult& result);

  // The document as UTF-8 text: one top-level field per line, and one student
  // or item per line; a final line break.
  std::string JsonText() const;

  // The two tables as CSV: UTF-8 with a byte-order mark (so that spreadsheets
  // read the Chinese IDs right), a header row of the document's field names,
  // CR LF line ends, fields quoted when they hold a comma, a quote or a line
  // break (RFC 4180), null as an empty field. The option counts take one
  // column per count, whole_1 to whole_5, high_1 to high_5, low_1 to low_5.
  std::string StudentsCsv() const;
  std::string ItemsCsv() const;
  // The Rasch model's items and students, only a header row when the run
  // has no Rasch figures.
  std::string RaschItemsCsv() const;
  std::string RaschStudentsCsv() const;
  // One row per student and item of the student's unexpected answers (the
  // students in input order, the wrong answers first, each list in S-P item
  // order): the student's seq_no and id, the list (unexpected_wrong or
  // unexpected_right), the item_no, the student's answer, the key and the
  // class's percent right on the item (item_percent). Only a header row
  // before the students' caution indices.
  std::string StudentFeedbackCsv() const;

  // The objectives of a run given a blueprint (dimension, name, items as
  // "1 2 3", percent right, students reaching the mastery, KR-20, mean item
  // caution) and every student's standing on every objective (seq_no, id,
  // dimension, name, right, items, percent, reached), student by student;
  // only a header row before the step that computes them.
  std::string ObjectivesCsv() const;
  std::string StudentObjectivesCsv() const;

  // The summary's and the disparity's figures as one row of cells (the
  // disparity's columns named disparity_coefficient, ...), empty cells where
  // the run did not reach them.
  CellTable SummaryTable() const;
  // The same tables as cells, for a workbook: the four of every run and the
  // two of a run given a blueprint (no rows
  // before the step that computes them, or without one).
  CellTable StudentsTable() const;
  CellTable ItemsTable() const;
  CellTable RaschItemsTable() const;
  CellTable RaschStudentsTable() const;
  // Each student's unexpected answers in one row: seq_no, id, score and the
  // two lists (unexpected_wrong, unexpected_right) as texts of item numbers
  // ("3 7 12"); no rows before the students' caution indices.
  CellTable UnexpectedAnswersTable() const;
  CellTable ObjectivesTable() const;
  CellTable StudentObjectivesTable() const;

  // Adds the five tables (kCsvTables) in `folder` to the run's files, and
  // for a run given a blueprint its two (kObjectiveCsvTables). Throws
  // std::system_error.
  void WriteCsv(OutputFiles& files, const std::filesystem::path& folder) const;

 private:
  const RunResult& result_;
};

// The document of a run as text, for a face that writes only the JSON.
std::string ResultJsonText(const RunResult& result);

// `text` as a JSON string, quotes included: quotes, backslashes and control
// characters escaped; broken UTF-8 sequences become U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace vodeza
