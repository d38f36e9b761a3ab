/*
 * Picks the program that edits a data file and the file it is given. EditorCall tries VISUAL, then
 * EDITOR, splitting each at blanks and passing over programs that need a terminal. It then falls
 * back to xdg-open for an existing file, or to the first windowed editor on the PATH for a new
 * one. EditableFileFor keeps a UTF-8 file as it is, or gives a UTF-8 copy beside it, reusing a
 * copy at least as new as the file.
 */
#include "app/editor_command.h"

#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/files.h"
#include "base/text.h"

namespace vodeza {
namespace {

// Compared against the program's file name only, so "/usr/bin/vim" counts as "vim".
constexpr std::array<std::string_view, 16> kTerminalEditors{
    "vi",  "vim", "nvim", "view",  "nano",   "pico", "ed",  "ex",
    "joe", "jed", "ne",   "micro", "mcedit", "hx",   "kak", "emacs-nox",
};

constexpr std::array<std::string_view, 8> kWindowedEditors{
    "gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad",
};

// Splits on spaces and tabs only; runs of blanks and blanks at either end make no empty words. For
// example, " code  --wait" gives {"code", "--wait"}.
std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > i) words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

bool NeedsTerminal(const std::string& program) {
  const std::string name = std::filesystem::path(program).filename().string();
  for (const auto editor : kTerminalEditors) {
    if (name == editor) return true;
  }
  return false;
}

// For example, VISUAL="code --wait" with file a.txt gives code with {"--wait", "a.txt"}. An empty
// or blank value, or "nano -w", gives nothing, so the next choice is tried.
std::optional<ProgramCall> FromVariable(const std::string& value,
                                        const std::optional<std::string>& file) {
  std::vector<std::string> words = SplitAtBlanks(value);
  if (words.empty() || NeedsTerminal(words.front())) return std::nullopt;
  ProgramCall call{words.front(), {words.begin() + 1, words.end()}};
  if (file) call.Arguments.push_back(*file);
  return call;
}

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCopyEnding = "-UTF8";

}  // namespace

std::optional<ProgramCall> EditorCall(const EditorEnvironment& environment,
                                      const std::optional<std::string>& file) {
  // VISUAL is tried before EDITOR; an unusable VISUAL falls through to EDITOR.
  for (const std::string* variable : {&environment.Visual, &environment.Editor}) {
    if (auto call = FromVariable(*variable, file)) return call;
  }
  // When no OnPath test is given, no program counts as found.
  const bool opener = environment.OnPath && environment.OnPath(kDesktopOpener);
  if (file) {
    if (opener) return ProgramCall{kDesktopOpener, {*file}};
    return std::nullopt;
  }
  for (const auto editor : kWindowedEditors) {
    const std::string program(editor);
    if (environment.OnPath && environment.OnPath(program)) return ProgramCall{program, {}};
  }
  return std::nullopt;
}

EditableFile EditableFileFor(const std::filesystem::path& file) {
  const std::string bytes = ReadFileBytes(file);
  if (IsValidUtf8(bytes)) return {file};
  // For example, data/scores.txt gets the copy data/scores-UTF8.txt.
  std::filesystem::path copy = file.parent_path() / file.stem();
  copy += std::string(kCopyEnding);
  copy += file.extension();
  std::error_code error;
  // When no copy exists, error is set and the copy is written. The file's own time is read without
  // an error_code, so a failure there throws.
  const auto copied = std::filesystem::last_write_time(copy, error);
  if (!error && copied >= std::filesystem::last_write_time(file)) return {copy, true, true};
  // Writes a new copy, or replaces one older than the file.
  WriteOutputFile(copy, std::string(kUtf8ByteOrderMark) + ToUtf8(bytes));
  return {copy, true, false};
}

}  // namespace vodeza
