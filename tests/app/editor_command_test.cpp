// The editor File > New and File > Open start: program and arguments.
#include "app/editor_command.h"

#include <gtest/gtest.h>

#include <set>

namespace vodeza {
namespace {

struct EditorCase {
  const char* Name;
  std::string Visual;
  std::string Editor;
  std::set<std::string> OnPath;
  std::optional<std::string> File;
  std::optional<ProgramCall> Expected;
};

TEST(EditorCommand, ChoosesAWindowedEditorAndPassesThePathWhole) {
  const std::string odd = "/tmp/my data; rm -rf $HOME 'x'.txt";
  const std::vector<EditorCase> cases = {
      {"no variables, existing file",
       "",
       "",
       {},
       "/d/a.txt",
       ProgramCall{"xdg-open", {"/d/a.txt"}}},
      {"path with blanks, quotes and shell characters",
       "",
       "",
       {},
       odd,
       ProgramCall{"xdg-open", {odd}}},
      {"VISUAL with its own arguments",
       "code --wait -n",
       "",
       {},
       odd,
       ProgramCall{"code", {"--wait", "-n", odd}}},
      {"VISUAL before EDITOR", "gedit", "kate", {}, "/d/a.txt", ProgramCall{"gedit", {"/d/a.txt"}}},
      {"terminal VISUAL passed over for EDITOR",
       "vim",
       "mousepad",
       {},
       "/d/a.txt",
       ProgramCall{"mousepad", {"/d/a.txt"}}},
      {"terminal editor by full path",
       "/usr/bin/nano",
       "",
       {},
       "/d/a.txt",
       ProgramCall{"xdg-open", {"/d/a.txt"}}},
      {"blank variable counts as unset",
       "   ",
       "",
       {},
       "/d/a.txt",
       ProgramCall{"xdg-open", {"/d/a.txt"}}},
      {"new file with VISUAL",
       "gedit --new-window",
       "",
       {},
       std::nullopt,
       ProgramCall{"gedit", {"--new-window"}}},
      {"new file, an editor found on the PATH",
       "",
       "vi",
       {"kate", "gedit"},
       std::nullopt,
       ProgramCall{"gedit", {}}},
      {"new file, no editor anywhere", "", "", {}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const EditorEnvironment environment{c.Visual, c.Editor, [&](const std::string& program) {
                                          return c.OnPath.count(program) > 0;
                                        }};
    const auto call = EditorCall(environment, c.File);
    ASSERT_EQ(call.has_value(), c.Expected.has_value());
    if (call) {
      EXPECT_EQ(call->Program, c.Expected->Program);
      EXPECT_EQ(call->Arguments, c.Expected->Arguments);
    }
  }
}

}  // namespace
}  // namespace vodeza
