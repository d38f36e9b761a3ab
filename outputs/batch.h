// Many classes of one test analysed into one folder, as `vodeza-cli batch`
// writes them: each class as `analyze` does (AnalyzeFile), then the school's
// tables and page over the classes that completed and share the test.
//
// The command line and the window's 批次分析 both run it, so it sits below
// both faces. It only writes files: what became of each class, and why a
// class was left out of the school or the batch refused, come back as values,
// each error with its English text for the command line and its Chinese text
// for the window.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "input/blueprint.h"
#include "input/run_result.h"

namespace vodeza {

struct BatchOptions {
  std::vector<std::filesystem::path> DataFiles;  // one class each
  std::filesystem::path OutputFolder;
  bool Html = false;      // each class's HTML report
  bool Json = false;      // each class's JSON document
  bool Csv = false;       // each class's CSV tables, in the folder NAME-tables
  bool Xlsx = false;      // each class's workbook, NAME.xlsx, and the school's, school.xlsx
  bool Students = false;  // each class's students' sheets, NAME-students.html
  bool Rank = false;      // the sheets show each student's rank in the class
  InputEncoding DataEncoding = InputEncoding::kAuto;  // of the data files
  std::string Encoding = "big5";                      // of the reports
  unsigned Jobs = 0;                                  // classes run at once; 0: one per processor
  // The test's blueprint, given to every class: each class's objectives in
  // its files, and the school's objectives.csv and the heat map of the
  // objectives in school.html. It is checked once, before any class runs,
  // against the item count most classes' data files give: one that does not
  // fit refuses the batch. A class of another count whose items it does not
  // fit is left out, with no files of its own.
  std::shared_ptr<const Blueprint> TestBlueprint;
  double Mastery = kDefaultMastery;
  // The date and time the reports show; empty: now.
  std::string DateTimeText;
  // The reports name each data file without its folders, as the page names
  // the files it is given, rather than by its absolute path.
  bool NamesWithoutFolders = false;
  // Called as each class is done, from the thread that ran it, one call at
  // a time.
  std::function<void(size_t done, size_t total)> OnClassDone;
};

// What became of one class.
struct ClassRun {
  std::string Name;  // UTF-8: its data file's name without the extension
  std::filesystem::path DataFile;
  RunOutcome Outcome = RunOutcome::kCancelled;  // how its run ended
  int Status = kExitOk;                         // the exit status `analyze` gives it
  bool InSchool = false;
  // Why it is left out of the school: the error its run ended in, or that it
  // took another test than the school's. Nothing for a class in the school.
  std::optional<RunError> Error;
  // What `analyze` says on standard error about this class (English), for
  // the command line.
  std::string Messages;

  // Whether its run completed and wrote its files: a class that did and is
  // left out took another test.
  bool Completed() const { return Status == kExitOk && Outcome == RunOutcome::kCompleted; }
};

struct BatchResult {
  // Every class in the order given; none when the batch was refused before
  // any class ran.
  std::vector<ClassRun> Classes;
  // Why the batch was refused (two classes whose files would overwrite each
  // other or a data file, a blueprint that does not fit the test, a folder
  // that cannot be made, a school's file that cannot be written; nothing was
  // analysed or written) or why the school's files were not written (no
  // class is in the school, or a file could not be written: none of them
  // was).
  std::optional<RunError> Failure;
  // As `vodeza-cli batch` exits: kExitUsage for a refused batch or a file
  // that cannot be written, kExitRunError when a class was left out of the
  // school (every class, for a school of none), else kExitOk.
  int ExitStatus = kExitOk;
};

// Analyses every class as `analyze` does, into OutputFolder: NAME.out,
// NAME.gds where the two-way table is offered, NAME.json with Json, NAME.html
// with Html, NAME-students.html with Students, each class's files all or
// none; and the school's classes.csv, items.csv and school.html over the
// classes that completed and share the test most of them took, with a
// blueprint also objectives.csv, all or none, and none for a school of no
// class.
BatchResult Batch(const BatchOptions& options);

}  // namespace vodeza
