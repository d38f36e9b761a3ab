#include "app/editor_command.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace vodeza {
namespace {

constexpr std::array<std::string_view, 16> kTerminalEditors{
    "vi",  "vim", "nvim", "view",  "nano",   "pico", "ed",  "ex",
    "joe", "jed", "ne",   "micro", "mcedit", "hx",   "kak", "emacs-nox",
};

constexpr std::array<std::string_view, 8> kWindowedEditors{
    "gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad",
};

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

std::optional<ProgramCall> FromVariable(const std::string& value,
                                        const std::optional<std::string>& file) {
  std::vector<std::string> words = SplitAtBlanks(value);
  if (words.empty() || NeedsTerminal(words.front())) return std::nullopt;
  ProgramCall call{words.front(), {words.begin() + 1, words.end()}};
  if (file) call.Arguments.push_back(*file);
  return call;
}

}  // namespace

std::optional<ProgramCall> EditorCall(const EditorEnvironment& environment,
                                      const std::optional<std::string>& file) {
  for (const std::string* variable : {&environment.Visual, &environment.Editor}) {
    if (auto call = FromVariable(*variable, file)) return call;
  }
  if (file) return ProgramCall{"xdg-open", {*file}};
  for (const auto editor : kWindowedEditors) {
    const std::string program(editor);
    if (environment.OnPath && environment.OnPath(program)) return ProgramCall{program, {}};
  }
  return std::nullopt;
}

}  // namespace vodeza
