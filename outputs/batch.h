// Many classes of one test analysed into one folder, as `vodeza-cli batch`
// writes them: each class as `analyze` does (AnalyzeFile), then the school's
// tables and page over the classes that completed and share the test.
//
// The command line and the window's 批次分析 both run it, so it sits below
// both faces.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "outputs/analyze_file.h"

namespace vodeza {

// A class the school leaves out, and why, in Chinese (UTF-8), as the window
// tells it.
struct ClassLeftOut {
  std::string Name;
  std::filesystem::path DataFile;
  std::string Reason;
};

struct BatchOptions {
  std::vector<std::filesystem::path> DataFiles;  // one class each
  std::filesystem::path OutputFolder;
  bool Html = false;  // each class's HTML report
  bool Json = false;  // each class's JSON document
  unsigned Jobs = 0;  // classes run at once; 0: one per core
  // Called as each class is done, from the thread that ran it, one call at
  // a time. Without it a terminal's standard error counts the classes done.
  std::function<void(size_t done, size_t total)> OnClassDone;
  // Where the classes' messages and the reasons a class was left out go;
  // standard error when null.
  std::ostream* Messages = nullptr;
  // Called for each class left out of the school, in the order given, after
  // every class has run.
  std::function<void(const ClassLeftOut&)> OnClassLeftOut;
};

// Analyses every class as `analyze` does, into OutputFolder: NAME.out,
// NAME.gds where the two-way table is offered, NAME.json with Json, and the
// school's classes.csv, items.csv and school.html over the classes that
// completed and share the test. kExitUsage when two classes would write the
// same files or the folder cannot be made (nothing is analysed), or when a
// school file cannot be written; kExitRunError when a class was left out.
int Batch(const BatchOptions& options);

}  // namespace vodeza
