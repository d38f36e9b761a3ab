// A whole grade's table turned into one data file per class: the column
// named by ImportOptions::ClassColumn says each row's class.
//
// The layout (IDs, answers, criterion, key, heading) is detected once over
// the whole table and then read the same way for every class; each class is
// imported from the table with every other class's rows left empty, so its
// data file is what importing that class's rows alone gives, and a failure
// names the row of the whole table. Rows without a class are left out and
// listed. Each class is named for its file by ClassFileName; two classes of
// one file name are refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "input/table_import.h"

namespace vodeza {

struct ClassImport {
  std::string Class;     // as the table writes it, blanks around it dropped (UTF-8)
  std::string FileName;  // the data file's name: ClassFileName(Class) + ".txt"
  ImportOutcome Import;
};

struct GradeImport {
  std::vector<std::string> Choices;  // the layout, as for one import
  // Every class the table names, in the order they first appear, also when
  // a failure stops the split before they are imported.
  std::vector<std::string> ClassNames;
  std::vector<ClassImport> Classes;   // in the order they first appear
  std::vector<int> RowsWithoutClass;  // examinee rows whose class cell is empty
  std::optional<RunError> Error;      // a failure of the whole: nothing is to be written
};

// Splits `table` by its class column and imports each class. `options` must
// name the class column. The first class whose import fails stops the split:
// its error is the grade's (a class's row named by its number in the table).
GradeImport ImportGrade(const Table& table, const ImportOptions& options);

// A class's name made safe as a file name on every system: characters no
// file name may hold become '_', blanks and dots at the end are dropped, a
// name Windows keeps for its devices (CON, NUL, COM1, ...) gets a '_'
// before it, and an empty name is "class".
std::string ClassFileName(std::string_view class_name);

}  // namespace vodeza
