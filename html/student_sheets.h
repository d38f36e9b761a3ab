// The students' sheets: one self-contained UTF-8 page that holds one A4 sheet
// per student, in input order, for the teacher to hand out or discuss.
//
// A sheet says, in words a student and a parent read: the test, the class
// (the data file's name without its folder and extension) and the student's
// ID; the score, the percent right and the class's mean, with the class's
// score distribution drawn small and the student's score marked (the rank
// only when asked for); the caution index with its class and what that class
// usually means; the items the student's score says the student should know
// but missed, and those it says are hard for the student but answered right
// (relative to the student's own score, never to how many of the class knew
// them), each with the student's answer, the key and the class's percent
// right; for a run given the test's blueprint, the objectives the student has
// not reached, with the student's right answers in each and its items; and
// ruled lines for the teacher's note. The sheet is a list of sections, each
// a function of the records: a new one goes in before the note.
//
// Each sheet begins a printed page and never shares one with another
// student's: a sheet too long for one page goes on over the next pages on
// its own. Like the HTML report, the page holds no script and refers to
// nothing outside itself; every text from the data file is escaped. The
// writer computes no figure: a run that did not reach the students' caution
// indices gives a page with the run's message and no sheet.
#pragma once

#include <string>
#include <string_view>

#include "input/run_result.h"

namespace vodeza {

struct StudentSheetOptions {
  bool Rank = false;  // each sheet shows the student's rank in the class
};

// The sheets of `result`; `date_time_text` (UTF-8) as the report's header
// shows it.
std::string StudentSheets(const RunResult& result, std::string_view date_time_text,
                          const StudentSheetOptions& options = {});

// The class a data file holds, as the sheets name it: the report's name of
// the file (code page 950) without its folder and extension, in UTF-8.
std::string ClassNameOfFile(std::string_view report_file_name);

}  // namespace vodeza
