// Which program File > New and File > Open start to edit a data file.
//
// The editor is started directly, never through a shell: a program and a
// list of arguments, the data file's path being one argument whatever
// characters it holds. The choice, in order:
//   1. $VISUAL, then $EDITOR, when set and naming a windowed editor: the
//      variable is split at blanks into the program and its own leading
//      arguments (as in VISUAL="code --wait"). Editors that need a terminal
//      (vi, nano, ...) are passed over: started from a window they would run
//      unseen.
//   2. For an existing file, the desktop's default opener, xdg-open.
//   3. For a new file, which xdg-open cannot open, the first of a few common
//      windowed text editors found on the PATH; none found, nothing starts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vodeza {

// A program to start and its arguments.
struct ProgramCall {
  std::string Program;
  std::vector<std::string> Arguments;

  friend bool operator==(const ProgramCall&, const ProgramCall&) = default;
};

// What the choice depends on: the two variables (empty when unset) and a
// test for a program name on the PATH.
struct EditorEnvironment {
  std::string Visual;
  std::string Editor;
  std::function<bool(const std::string& program)> OnPath;
};

// The editor call for `file`, or for a new file when `file` is nothing.
// Nothing when no editor can be named.
std::optional<ProgramCall> EditorCall(const EditorEnvironment& environment,
                                      const std::optional<std::string>& file);

// Starts programs without waiting for them; the window's editor commands use
// it, tests record what it would start.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starting may fail silently: a missing editor is no error of ours.
  virtual void Start(const ProgramCall& call) = 0;
};

}  // namespace vodeza
