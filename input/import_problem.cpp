/*
 * Sorts each import problem into its error kind by the problem's position in the enum, and makes
 * or throws a RunError that carries the problem's number, which ProblemOf reads back; each group
 * of problems must stay together in the enum for both to hold.
 */
#include "input/import_problem.h"

namespace vodeza {

ErrorKind KindOf(ImportProblem problem) {
  // By position: kNone through kNoSuchSheet give kTable, up to kClassesOfOneFileName kOptions, and
  // every later problem kRow.
  if (problem <= ImportProblem::kNoSuchSheet) return ErrorKind::kTable;
  if (problem <= ImportProblem::kClassesOfOneFileName) return ErrorKind::kOptions;
  return ErrorKind::kRow;
}

ImportProblem ProblemOf(const RunError& error) {
  const int problem = error.Problem();
  const bool import_kind = error.Kind() == ErrorKind::kTable ||
                           error.Kind() == ErrorKind::kOptions || error.Kind() == ErrorKind::kRow;
  // Another kind, or a number outside 1..kNoRowLeft, gives kNone.
  if (!import_kind || problem <= 0 || problem > static_cast<int>(ImportProblem::kNoRowLeft)) {
    return ImportProblem::kNone;
  }
  return static_cast<ImportProblem>(problem);
}

RunError ImportFailure(ImportProblem problem, ErrorPlace place, const std::string& english,
                       const std::string& chinese) {
  return RunError::Worded(KindOf(problem), english, place, chinese, static_cast<int>(problem));
}

void RaiseImportFailure(ImportProblem problem, ErrorPlace place, const std::string& english,
                        const std::string& chinese) {
  throw ImportFailure(problem, place, english, chinese);
}

}  // namespace vodeza
