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

namespace vodeza {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int RunAnalyze(const std::string& arguments, const fs::path& errors) {
  return testing::RunCli("analyze " + arguments, errors);
}

TEST(CliExport, Utf8FilesGiveTheBig5ReportAndEveryOutcomeItsDocument) {
  const TempDir dir;
  const std::string big5 = Read(fs::path(VODEZA_EXAMPLES) / "class40.txt");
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
    EXPECT_EQ(status, c.status) << c.name << ": " << Read(out.string() + ".err");
    const auto document = nlohmann::json::parse(Read(out.string() + ".json"));
    EXPECT_EQ(document["outcome"], c.outcome) << c.name;
    EXPECT_EQ(Read(fs::path(out.string() + "-csv") / "items.csv").substr(0, 3), "\xEF\xBB\xBF");
  }
  // The report below the file name and the date is the Big5 file's, byte for byte.
  const auto body = [&](const std::string& name) {
    const std::string report = Read(dir.path() / (name + ".out"));
    return report.substr(report.find("\r\n", report.find("\r\n") + 2));
  };
  EXPECT_EQ(body("utf8"), body("big5"));
  EXPECT_EQ(body("bom"), body("big5"));
  EXPECT_NE(Read(dir.path() / "emoji.err").find("line 4, column 3"), std::string::npos);
}

// One table of how analyze ends: the exit status and what standard error says.
TEST(CliAnalyze, EveryEndingHasItsStatusAndMessage) {
  const TempDir dir;
  std::string class51 = "003 0 9 02 N\r\n123\r\n444\r\nx\r\n";
  for (int i = 0; i < 51; ++i) {
    class51 += std::to_string(10 + i) + (i % 3 == 0 ? "213" : i % 3 == 1 ? "123" : "133") + "\r\n";
  }
  const std::string small = "003 0 9 01 N\r\n123\r\n444\r\nx\r\na123\r\nb213\r\nc321\r\n";
  const struct {
    std::string name;
    std::string bytes;  // empty: no data file
    std::string options;
    int status;
    std::vector<std::string> messages;  // in standard error, in this order
  } cases[] = {
      {"complete", small, "", 0, {}},
      {"complete, graph data saved", small, "--gds {dir}/g.gds", 0, {}},
      {"complete, too large to offer",
       class51,
       "--gds {dir}/g51.gds",
       0,
       {"vodeza-cli: no graph data file written"}},
      {"graph data file not writable",
       small,
       "--gds {dir}/missing/g.gds",
       1,
       {"程式執行有錯，請檢查分析資料檔", "vodeza-cli: "}},
      {"a letter among the answers",
       "003 0 9 01 N\r\n123\r\n444\r\nx\r\na123\r\nb1x3\r\nc321\r\n",
       "",
       1,
       {"程式執行有錯，請檢查分析資料檔",
        "vodeza-cli: item 2: an answer is not a digit (line 6, column 3, item 2, examinee 2)"}},
      {"too many items",
       "251 0 9 01 N\r\n1\r\n4\r\nx\r\na1\r\n",
       "",
       3,
       {"題數超過250請聯絡系統設計者"}},
      {"no data file", "", "", 2, {"vodeza-cli: cannot read the data file: "}},
      {"an unknown report encoding", small, "--encoding latin1", 2, {"latin1"}},
  };
  for (const auto& c : cases) {
    const fs::path data =
        c.bytes.empty() ? dir.path() / "absent.txt" : dir.Write("data.txt", c.bytes);
    std::string options = c.options;
    if (const size_t at = options.find("{dir}"); at != std::string::npos) {
      options.replace(at, 5, dir.path().string());
    }
    const fs::path errors = dir.path() / "errors.txt";
    const int status = RunAnalyze("\"" + data.string() + "\" " + options, errors);
    EXPECT_EQ(status, c.status) << c.name;
    const std::string text = Read(errors);
    size_t from = 0;
    for (const std::string& message : c.messages) {
      const size_t at = text.find(message, from);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << message << " in\n" << text;
      if (at != std::string::npos) from = at + message.size();
    }
    if (c.messages.empty()) EXPECT_EQ(text, "") << c.name;
  }
  EXPECT_TRUE(fs::exists(dir.path() / "g.gds"));
  EXPECT_FALSE(fs::exists(dir.path() / "g51.gds"));
}

}  // namespace
}  // namespace vodeza
