// vodeza-cli analyze with --json, --csv and --input-encoding, run as a user
// runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "tests/support/cli.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::ReadBytes;

namespace fs = std::filesystem;
using testing::TempDir;

int RunAnalyze(const std::string& arguments, const fs::path& errors) {
  return testing::RunCli("analyze " + arguments, errors);
}

TEST(CliExport, Utf8FilesGiveTheBig5ReportAndEveryRunItsDocument) {
  const TempDir dir;
  const std::string big5 = ReadBytes(fs::path(VODEZA_EXAMPLES) / "class40.txt");
  const struct {
    std::string name;
    std::string bytes;
    std::string options;
    int status;
    const char* outcome;
  } cases[] = {
      {"big5", big5, "", 0, "completed"},
      {"utf8", ToUtf8(big5), "", 0, "completed"},
      {"bom", "\xEF\xBB\xBF" + ToUtf8(big5), "--input-encoding utf-8", 0, "completed"},
      {"letter", "003 0 9 01 N\r\n123\r\n444\r\nx\r\na123\r\nb1A3\r\nc321\r\n", "", 1, "failed"},
      {"emoji", "003 0 9 01 N\r\n123\r\n444\r\n單元😀\r\n", "", 2, "unreadable"},
  };
  for (const auto& c : cases) {
    const fs::path data = dir.Write(c.name + ".txt", c.bytes);
    const fs::path out = dir.path() / c.name;
    const int status =
        RunAnalyze("\"" + data.string() + "\" --report \"" + out.string() + ".out\" --json \"" +
                       out.string() + ".json\" --csv \"" + out.string() + "-csv\" " + c.options,
                   out.string() + ".err");
    EXPECT_EQ(status, c.status) << c.name << ": " << ReadBytes(out.string() + ".err");
    if (std::string_view(c.outcome) == "unreadable") {
      // A data file that cannot be read writes nothing.
      EXPECT_FALSE(fs::exists(out.string() + ".json")) << c.name;
      EXPECT_FALSE(fs::exists(out.string() + "-csv")) << c.name;
      continue;
    }
    const auto document = nlohmann::json::parse(ReadBytes(out.string() + ".json"));
    EXPECT_EQ(document["outcome"], c.outcome) << c.name;
    EXPECT_EQ(ReadBytes(fs::path(out.string() + "-csv") / "items.csv").substr(0, 3),
              "\xEF\xBB\xBF");
  }
  // The report below the file name and the date is the Big5 file's, byte for byte.
  const auto body = [&](const std::string& name) {
    const std::string report = ReadBytes(dir.path() / (name + ".out"));
    return report.substr(report.find("\r\n", report.find("\r\n") + 2));
  };
  EXPECT_EQ(body("utf8"), body("big5"));
  EXPECT_EQ(body("bom"), body("big5"));
  EXPECT_NE(ReadBytes(dir.path() / "emoji.err").find("line 4, column 3"), std::string::npos);
}

// --blueprint: the objectives in the JSON and CSV; a blueprint that cannot be
// read or does not fit the data file writes nothing, with exit status 2 and
// the row named on standard error.
TEST(CliExport, ABlueprintThatDoesNotFitWritesNothing) {
  const TempDir dir;
  const fs::path data = fs::path(VODEZA_EXAMPLES) / "class40.txt";
  const struct {
    std::string name;
    std::string table;  // none: no such file
    int status;
    std::string error;
  } cases[] = {
      {"fits", "題號,單元\n1,A\n30,B\n", 0, ""},
      {"past the items", "題號,單元\n1,A\n31,B\n", 2,
       "vodeza-cli: the blueprint does not fit the data file: row 3: item 31 is not an item of "
       "the test, whose items are 1 to 30\n"},
      {"twice", "題號,單元\n1,A\n1,B\n", 2, "row 3: item 1 is listed twice (also in row 2)\n"},
      {"no dimension", "題號\n1\n", 2, "row 1: no column of a dimension"},
      {"no file", "", 2, "vodeza-cli: cannot read the blueprint: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path table =
        c.table.empty() ? dir.path() / "none.csv" : dir.Write(c.name + ".csv", c.table);
    const fs::path out = dir.path() / c.name;
    const int status = RunAnalyze(testing::Quoted(data) + " --blueprint " + testing::Quoted(table) +
                                      " --report " + testing::Quoted(out.string() + ".out") +
                                      " --json " + testing::Quoted(out.string() + ".json") +
                                      " --csv " + testing::Quoted(out.string() + "-csv"),
                                  out.string() + ".err");
    EXPECT_EQ(status, c.status);
    const std::string errors = ReadBytes(out.string() + ".err");
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    const bool written = c.status == 0;
    EXPECT_EQ(fs::exists(out.string() + ".out"), written);
    EXPECT_EQ(fs::exists(out.string() + ".json"), written);
    EXPECT_EQ(fs::exists(out.string() + "-csv"), written);
    if (!written) continue;
    const auto document = nlohmann::json::parse(ReadBytes(out.string() + ".json"));
    EXPECT_EQ(document["blueprint"]["objectives"][1]["name"], "B");
    EXPECT_TRUE(fs::exists(fs::path(out.string() + "-csv") / "objectives.csv"));
    EXPECT_TRUE(fs::exists(fs::path(out.string() + "-csv") / "student_objectives.csv"));
  }
}

}  // namespace
}  // namespace vodeza
