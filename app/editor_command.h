// Which program File > New and File > Open start to edit a data file, and
// which file they give it.
//
// The editor is started directly, never through a shell: a program and a
// list of arguments, the data file's path being one argument whatever
// characters it holds. The choice, in order:
//   1. $VISUAL, then $EDITOR, when set and naming a windowed editor: the
//      variable is split at blanks into the program and its own leading
//      arguments (as in VISUAL="code --wait"). Editors that need a terminal
//      (vi, nano, ...) are passed over: started from a window they would run
//      unseen.
//   2. For an existing file, the desktop's own opener, xdg-open, when it is
//      installed: it starts the editor the desktop chose for text.
//   3. For a new file, which xdg-open cannot open, the first of a few common
//      windowed text editors found on the PATH. None found, the window makes
//      the new file first and hands it to xdg-open; without xdg-open either,
//      no editor can be named and the window says so.
// Desktop editors read UTF-8: a data file in Big5 is opened as a UTF-8 copy
// beside it (EditableFileFor), which the program analyses as it would the
// file itself.
#pragma once

#include <filesystem>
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

// The desktop's own opener of files.
inline constexpr const char* kDesktopOpener = "xdg-open";

// The editor call for `file`, or for a new file when `file` is nothing.
// Nothing when no editor can be named.
std::optional<ProgramCall> EditorCall(const EditorEnvironment& environment,
                                      const std::optional<std::string>& file);

// The file an editor is given for `file`: the file itself when its text is
// UTF-8 (plain ASCII included); for any other text, taken as Big5, a UTF-8
// copy beside it, NAME-UTF8.EXT, beginning with the byte-order mark so that
// the program reads it as UTF-8. The copy is written unless one at least as
// new as the file is there already, which holds the user's edits. Throws
// std::system_error when the file cannot be read or the copy written.
struct EditableFile {
  std::filesystem::path Path;
  bool IsCopy = false;
  bool CopyKept = false;  // an earlier copy was opened as it was
};
EditableFile EditableFileFor(const std::filesystem::path& file);

// Starts programs without waiting for them; the window's editor commands use
// it, tests record what it would start.
class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // False when the program could not be started.
  virtual bool Start(const ProgramCall& call) = 0;
};

}  // namespace vodeza
