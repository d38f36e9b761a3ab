// The editor File > New and File > Open start: program and arguments, and the
// file it is given.
#include "app/editor_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/text.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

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
       {"xdg-open"},
       "/d/a.txt",
       ProgramCall{"xdg-open", {"/d/a.txt"}}},
      {"existing file, no desktop opener", "", "", {"gedit"}, "/d/a.txt", std::nullopt},
      {"path with blanks, quotes and shell characters",
       "",
       "",
       {"xdg-open"},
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
       {"xdg-open"},
       "/d/a.txt",
       ProgramCall{"xdg-open", {"/d/a.txt"}}},
      {"blank variable counts as unset",
       "   ",
       "",
       {"xdg-open"},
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
      // The desktop's opener needs a file: the window makes one first.
      {"new file, only the desktop's opener", "", "", {"xdg-open"}, std::nullopt, std::nullopt},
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

// Desktop editors read UTF-8: a Big5 data file is given to them as a UTF-8
// copy beside it, which keeps the user's edits once made; a UTF-8 or ASCII
// file is given as it is.
TEST(EditorCommand, ABig5FileIsEditedAsAUtf8CopyBesideIt) {
  testing::TempDir dir;
  const std::string big5 =
      testing::DataFile({"003 0 9 06 N", "123", "444", "國中數學", "甲班01123"});
  const std::string bom = "\xEF\xBB\xBF";
  const auto file = dir.Write("class.txt", big5);
  const auto copy = dir.path() / "class-UTF8.txt";

  const EditableFile first = EditableFileFor(file);
  EXPECT_EQ(first.Path, copy);
  EXPECT_TRUE(first.IsCopy);
  EXPECT_FALSE(first.CopyKept);
  EXPECT_EQ(testing::ReadBytes(copy), bom + ToUtf8(big5));
  EXPECT_EQ(testing::ReadBytes(file), big5);

  // The user's edits in the copy are kept while the copy is the newer.
  const std::string edited = bom + "edited\r\n";
  std::ofstream(copy, std::ios::binary) << edited;
  const EditableFile again = EditableFileFor(file);
  EXPECT_EQ(again.Path, copy);
  EXPECT_TRUE(again.CopyKept);
  EXPECT_EQ(testing::ReadBytes(copy), edited);

  // A file changed since the copy was made is copied again.
  std::filesystem::last_write_time(
      copy, std::filesystem::last_write_time(file) - std::chrono::seconds(10));
  EXPECT_FALSE(EditableFileFor(file).CopyKept);
  EXPECT_EQ(testing::ReadBytes(copy), bom + ToUtf8(big5));

  for (const std::string& text : {std::string("003 0 9 02 N\r\n"), ToUtf8(big5), edited}) {
    const auto plain = dir.Write("plain.txt", text);
    const EditableFile same = EditableFileFor(plain);
    EXPECT_EQ(same.Path, plain);
    EXPECT_FALSE(same.IsCopy);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "plain-UTF8.txt"));
}

}  // namespace
}  // namespace vodeza
