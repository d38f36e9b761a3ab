// Hostile data files: bytes no editor would write, lines of any length, a
// header that says nothing sensible. Each ends in one of the run's defined
// ways and keeps the report it had so far.
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <system_error>

#include "base/numeric.h"
#include "engine/engine.h"
#include "input/data_file.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::RunOn;

std::string Lf(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (const auto line : lines) (bytes += line) += "\r\n";
  return bytes;
}

using namespace std::string_literals;

TEST(HostileInputTest, EveryFileEndsInADefinedWay) {
  struct Case {
    const char* why;
    std::string bytes;
    RunOutcome outcome;
    size_t report_lines;  // 0: the whole report, not counted
  };
  const std::string header = "005 0 9 04 N\r\n21341\r\n44444\r\n";
  const Case cases[] = {
      {"a control line of two characters: K, then no ID length",
       Lf({"05", "21341", "44444", "x", "A00121341"}), RunOutcome::kFailed, 31},
      {"a control line without line breaks", "005 0 9 04 N", RunOutcome::kFailed, 32},
      {"nothing but NUL bytes", std::string(300, '\0'), RunOutcome::kFailed, 28},
      {"K = 0", Lf({"000 0 9 04 N", "21341", "44444", "x", "A00121341"}), RunOutcome::kFailed, 40},
      {"K negative", Lf({"-05 0 9 04 N", "21341", "44444", "x", "A00121341"}), RunOutcome::kFailed,
       40},
      {"ID length negative", Lf({"005 0 9 -1 N", "21341", "44444", "x", "A00121341"}),
       RunOutcome::kFailed, 40},
      {"NUL bytes in the label and the IDs",
       header + Lf({"la\0bel"s,
                    "A\0\0"s
                    "121341",
                    "\0\0\0\0"s
                    "21140",
                    "A00312341"}),
       RunOutcome::kCompleted, 0},
      {"NUL bytes among the answers",
       header + Lf({"x",
                    "A001213\0"s
                    "1",
                    "A00221140"}),
       RunOutcome::kFailed, 0},
      {"invalid Big5 pairs in the label and the IDs",
       header + Lf({"\x81\x20\xFF\xFF\xA1",
                    "\x81\x7F\xFF\xFF"
                    "21341",
                    "\xFE\xFE\xA1\x40"
                    "21140",
                    "\xC8\x80\x88\x88"
                    "12341"}),
       RunOutcome::kCompleted, 0},
      {"ID length 0", Lf({"005 0 9 00 N", "21341", "44444", "x", "21341", "21140", "12341"}),
       RunOutcome::kCompleted, 0},
      {"ID length 99 on lines too short for it",
       Lf({"005 0 9 99 N", "21341", "44444", "x", "A00121341", "A00221140"}), RunOutcome::kFailed,
       0},
      {"ID length 99",
       Lf({"005 0 9 99 N", "21341", "44444", "x", std::string(99, 'i') + "21341",
           std::string(99, 'j') + "21140"}),
       RunOutcome::kCompleted, 0},
      {"10001 empty examinee lines", header + "x\r\n" + std::string(10001, '\n'),
       RunOutcome::kStoppedAtLimit, 35},
  };
  for (const auto& c : cases) {
    const auto out = RunOn(c.bytes);
    EXPECT_EQ(out.Result.Outcome, c.outcome) << c.why;
    if (c.report_lines != 0) {
      EXPECT_EQ(out.Report.size(), c.report_lines) << c.why;
    }
    EXPECT_EQ(out.Result.Error.has_value(), c.outcome != RunOutcome::kCompleted) << c.why;
  }
}

TEST(HostileInputTest, BytesStandInTheReportAsTheyAreInTheFile) {
  const auto out = RunOn(Lf({"003 0 9 03 N", "123", "444", "\xFF\xFF\0x"s,
                             "\x81\x7F\0"
                             "123"s,
                             "\xFE\x40z213"}));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(out.Report[34], Big5("測驗別:") + "\xFF\xFF\0x"s);
  bool id_found = false;
  for (const auto& line : out.Report) id_found |= line.rfind("\x81\x7F\0"s, 0) == 0;
  EXPECT_TRUE(id_found);
}

// Past one line over the examinee limit, lines are not kept: a huge file of
// short lines stops at the limit holding little more than its bytes.
TEST(HostileInputTest, LinesPastTheLimitAreNotKept) {
  EXPECT_EQ(SplitLines("a\nb\r\nc\rd", 2), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb\n", 5), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb\n", 0), Lines{});

  const auto out = RunOn(Lf({"001 0 9 01 N", "1", "4", "x"}) + std::string(500000, '\n'));
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kStoppedAtLimit);
  ASSERT_TRUE(out.Result.Error.has_value());
  EXPECT_EQ(out.Result.Error->ChineseMessage(), "受試人數超過10000請聯絡系統設計者");
}

// A criterion field runs to the end of its line; the reason the run gives
// quotes only its start.
TEST(HostileInputTest, ALongBadFieldIsQuotedShort) {
  const auto out = RunOn(Lf({"001 0 9 01 Y", "1", "4", "x", "A1 " + std::string(1 << 20, 'z')}));
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kFailed);
  EXPECT_EQ(out.Result.Detail, "not a number: \" " + std::string(39, 'z') + "...\"");

  try {
    ReadIntegerField("12x");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.Kind(), ErrorKind::kInput);
    EXPECT_STREQ(e.what(), "not an integer: \"12x\"");
  }
}

// The key line is echoed whole, however long; only its first K characters are keys.
TEST(HostileInputTest, AVeryLongKeyLineIsEchoedWhole) {
  const std::string key = "21341" + std::string(1 << 20, '7');
  const auto out =
      RunOn(Lf({"005 0 9 04 N", key, "44444", "x", "A00121341", "A00221140", "A00312341"}));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(out.Report[32], Big5("答  案:") + key);
}

// An endless device, or a file larger than any data file, is refused before
// it fills the memory.
TEST(HostileInputTest, ReadingStopsPastTheLargestFile) {
  testing::TempDir dir;
  const auto file = dir.Write("big.txt", std::string(5000, 'x'));
  EXPECT_EQ(ReadFileBytes(file, 5000).size(), 5000u);
  for (const std::filesystem::path& path : {file, std::filesystem::path("/dev/zero")}) {
    try {
      ReadFileBytes(path, 4096);
      ADD_FAILURE() << path << " was read";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code().value(), EFBIG) << path;
    }
  }
}

}  // namespace
}  // namespace vodeza
