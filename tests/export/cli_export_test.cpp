// vodeza-cli analyze with --json, --csv and --input-encoding, run as a user
// runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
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

TEST(CliExport, Utf8FilesGiveTheBig5ReportAndEveryOutcomeItsDocument) {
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

}  // namespace
}  // namespace vodeza
