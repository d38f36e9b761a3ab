// vodeza-cli chart, run as a user runs it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/files.h"
#include "input/data_file.h"
#include "testdata/graph_lines.h"
#include "tests/support/cli.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

using testing::Quoted;
using testing::RunCli;

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// 50 items of 4 options, 50 examinees whose abilities spread over the items,
// so that both curves cross the whole chart.
Lines FiftyByFiftyDataFile() {
  Lines lines{"050 0 9 06 N", "", std::string(50, '4'), "fifty by fifty"};
  for (int j = 0; j < 50; ++j) lines[1] += static_cast<char>('1' + j % 4);
  uint32_t seed = 12345;
  for (int i = 1; i <= 50; ++i) {
    char id[8];
    std::snprintf(id, sizeof id, "E%05d", i);
    std::string line = id;
    for (int j = 0; j < 50; ++j) {
      seed = seed * 1103515245u + 12345u;
      const int roll = static_cast<int>(seed >> 16) % 100;
      const bool right = roll < 100 * i / 51 + (50 - j) / 2 - 12;
      const char key = lines[1][static_cast<size_t>(j)];
      line += right ? key : static_cast<char>('1' + (key - '1' + 1) % 4);
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(CliChart, FiftyItemsFiftyExamineesAsPng) {
  const fs::path data = fs::path(::testing::TempDir()) / "fifty.txt";
  const fs::path gds = fs::path(::testing::TempDir()) / "fifty.gds";
  WriteOutputFile(data, JoinCrLf(FiftyByFiftyDataFile()));
  ASSERT_EQ(RunCli("analyze " + Quoted(data) + " --gds " + Quoted(gds)), 0);

  // Left in the build folder for people to look at.
  const fs::path png = fs::path(VODEZA_CHART_OUTPUT) / "chart_50x50.png";
  fs::remove(png);
  ASSERT_EQ(RunCli("chart " + Quoted(gds) + " --out " + Quoted(png)), 0);
  const std::string bytes = ReadFileBytes(png);
  ASSERT_GE(bytes.size(), 24u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // hand-computed: captions end at 6(100 + 6) + 18 + 6 * 21 = 780, within the 800 of
  // the frame; 答對人數 under the numbers right ends at 12 * 50 + 36 + 26 + 12
  EXPECT_EQ(BigEndian32(bytes, 16), 800u);
  EXPECT_EQ(BigEndian32(bytes, 20), 674u);
}

TEST(CliChart, ExitStatusAndPictureFormat) {
  const fs::path dir = fs::path(::testing::TempDir()) / "cli_chart";
  fs::create_directories(dir);
  Lines bad = testing::WorkedExampleLines();
  bad[6] = "       3 3 2 x";
  WriteOutputFile(dir / "good.gds", JoinCrLf(testing::WorkedExampleLines()));
  WriteOutputFile(dir / "bad.gds", JoinCrLf(bad));
  struct Case {
    const char* why;
    const char* input;
    const char* out;  // nothing: no --out
    int status;
    const char* signature;  // of the picture written, or nothing written
  };
  const Case cases[] = {
      {"no extension: no format named", "good.gds", "picture", 2, nullptr},
      {"PNG by its extension", "good.gds", "picture.PNG", 0, "\x89PNG"},
      {"BMP by its extension", "good.gds", "picture.bmp", 0, "BM"},
      {"drawing stopped: what was drawn is written", "bad.gds", "partial.bmp", 1, "BM"},
      {"unreadable file", "missing.gds", "missing.bmp", 2, nullptr},
      {"no picture named", "good.gds", nullptr, 2, nullptr},
  };
  for (const Case& c : cases) {
    std::string arguments = "chart " + Quoted(dir / c.input);
    if (c.out) {
      fs::remove(dir / c.out);
      arguments += " --out " + Quoted(dir / c.out);
    }
    EXPECT_EQ(RunCli(arguments), c.status) << c.why;
    if (!c.out) continue;
    if (c.signature) {
      ASSERT_TRUE(fs::exists(dir / c.out)) << c.why;
      const std::string signature = c.signature;
      EXPECT_EQ(ReadFileBytes(dir / c.out).substr(0, signature.size()), signature) << c.why;
    } else {
      EXPECT_FALSE(fs::exists(dir / c.out)) << c.why;
    }
  }
}

TEST(CliChart, FormatChosenByExtensionAndOtherExtensionsRefused) {
  const fs::path dir = fs::path(::testing::TempDir()) / "cli_chart_formats";
  fs::create_directories(dir);
  const fs::path gds = dir / "good.gds";
  WriteOutputFile(gds, JoinCrLf(testing::WorkedExampleLines()));
  struct Case {
    const char* out;
    int status;
    const char* signature;  // of the picture written; nothing: the file is left as it was
  };
  const Case cases[] = {
      {"chart.svg", 0, "<?xml"},  {"chart.SVG", 0, "<?xml"},     {"chart.png", 0, "\x89PNG"},
      {"chart.Bmp", 0, "BM"},     {"chart.svg.bmp", 0, "BM"},    {"chart.jpg", 2, nullptr},
      {"chart.svgz", 2, nullptr}, {"chart.png.txt", 2, nullptr}, {"chart.", 2, nullptr},
  };
  const std::string before = "left as it was";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const fs::path out = dir / c.out, errors = dir / "errors.txt";
    WriteOutputFile(out, before);
    EXPECT_EQ(RunCli("chart " + Quoted(gds) + " --out " + Quoted(out), errors), c.status);
    const std::string written = ReadFileBytes(out);
    const std::string message = ReadFileBytes(errors);
    if (c.signature) {
      const std::string signature = c.signature;
      EXPECT_EQ(written.substr(0, signature.size()), signature);
    } else {
      EXPECT_EQ(written, before);
      EXPECT_NE(message.find("SVG (.svg), PNG (.png) or BMP (.bmp)"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace vodeza
