// UTF-8 data files: conversion to code page 950, the errors that name a line
// and a column, and the run on the same class file in both encodings.
#include "input/input_encoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/text.h"
#include "tests/support/run_fixture.h"
#include "tests/support/system_cp950.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::ExampleBytes;

using testing::Masked;
using testing::RunOn;

constexpr auto kAuto = InputEncoding::kAuto;
constexpr auto kBig5 = InputEncoding::kBig5;
constexpr auto kUtf8 = InputEncoding::kUtf8;
const std::string kBom = "\xEF\xBB\xBF";

TEST(InputEncoding, ConvertsWhatIsUtf8AndKeepsTheRest) {
  struct Case {
    std::string bytes;
    InputEncoding encoding;
    std::string expected;
  };
  const Case cases[] = {
      {"005 0 9 04 Y\r\n", kAuto, "005 0 9 04 Y\r\n"},
      {Big5("甲班01\r\n"), kAuto, Big5("甲班01\r\n")},  // not UTF-8: code page 950
      {"甲班01\r\n", kAuto, Big5("甲班01\r\n")},
      {kBom + "A001\r\n", kAuto, "A001\r\n"},
      {kBom + "甲\n", kAuto, Big5("甲\n")},
      {"甲班01\r\n", kBig5, "甲班01\r\n"},
      {kBom + "A001", kBig5, kBom + "A001"},
      {"A001", kUtf8, "A001"},
      {"═╞╡╪", kAuto, "\xF9\xF9\xF9\xE9\xF9\xEB\xF9\xEA"},
      {"", kUtf8, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToCodePage950(c.bytes, c.encoding).View(), c.expected) << ToUtf8(c.bytes);
  }
}

using testing::Cp950;

// Common characters whose Big5 pairs are also two-byte UTF-8 sequences:
// 禮 C2 A7 (U+00A7), 繩 C3 B7 (U+00F7), 蘇 C4 AC (U+012C).
TEST(InputEncoding, Big5ThatIsAlsoWellFormedUtf8IsReadUnchanged) {
  const std::string texts[] = {
      "禮",
      "A禮01 蘇繩\r\n",
      "005 0 9 04 N\r\n21341\r\n44444\r\n聽讀\r\n蘇01 21341\r\n繩02 21140\r\n",
  };
  for (const auto& text : texts) {
    const std::string big5 = Cp950(text);
    ASSERT_TRUE(IsValidUtf8(big5)) << text;
    EncodingChoice choice;
    EXPECT_EQ(ToCodePage950(big5, kAuto, &choice).View(), big5) << text;
    EXPECT_FALSE(choice.Converted) << text;
    EXPECT_TRUE(choice.Close) << text;
  }
}

TEST(InputEncoding, TellsWhichReadingWasUsedWhenItConvertedOrEitherWasPossible) {
  struct Case {
    std::string bytes;
    InputEncoding encoding;
    bool converted;
    bool close;
    std::string notice;  // a part of the notice; empty for none
  };
  const Case cases[] = {
      {"005 0 9 04 Y\r\n", kAuto, false, false, ""},
      {Big5("甲班01"), kAuto, false, false, ""},  // not UTF-8
      {Cp950("聽讀"), kAuto, false, true, "--input-encoding utf-8"},
      {"甲班01", kAuto, true, false, "--input-encoding big5"},
      {kBom + "A001", kAuto, true, false, "read as UTF-8"},
      // E4 B8 AD 41 is also the Big5 pairs E4B8 AD41.
      {"中A", kAuto, true, true, "also valid Big5"},
      {"甲班01", kUtf8, true, false, ""},  // asked for: nothing to tell
      {Cp950("聽讀"), kBig5, false, false, ""},
  };
  for (const auto& c : cases) {
    EncodingChoice choice;
    ToCodePage950(c.bytes, c.encoding, &choice);
    EXPECT_EQ(choice.Converted, c.converted) << ToUtf8(c.bytes);
    EXPECT_EQ(choice.Close, c.close) << ToUtf8(c.bytes);
    const std::string notice = EncodingNotice(choice);
    if (c.notice.empty()) {
      EXPECT_EQ(notice, "") << ToUtf8(c.bytes);
    } else {
      EXPECT_NE(notice.find(c.notice), std::string::npos) << notice;
    }
  }
}

// In English for the command line, in Chinese for the window.
TEST(InputEncoding, NamesTheLineAndTheCharacterColumnOfTheFirstProblem) {
  struct Case {
    std::string bytes;
    InputEncoding encoding;
    int line;
    int column;
    std::string chinese;
  };
  const Case cases[] = {
      {"005\r\n甲班😀1\r\n", kAuto, 2, 3, "第 2 行第 3 個字 😀 (U+1F600) 沒有 Big5 字碼"},
      {kBom + "한", kAuto, 1, 1, "第 1 行第 1 個字 한 (U+D55C) 沒有 Big5 字碼"},
      // CR, CR LF and LF each end a line.
      {"a\rb\r\nc\n甲d한", kAuto, 4, 3, "第 4 行第 3 個字 한 (U+D55C) 沒有 Big5 字碼"},
      {"12\n" + Big5("甲班"), kUtf8, 2, 1, "第 2 行第 1 個字不是 UTF-8 編碼"},
      // A cut sequence after a mark.
      {kBom + "甲乙\xE4\x41", kAuto, 1, 3, "第 1 行第 3 個字不是 UTF-8 編碼"},
  };
  for (const auto& c : cases) {
    try {
      ToCodePage950(c.bytes, c.encoding);
      ADD_FAILURE() << "no error for " << c.bytes;
    } catch (const RunError& e) {
      EXPECT_EQ(e.Kind(), ErrorKind::kEncoding) << e.what();
      EXPECT_EQ(e.Place().Line, c.line) << e.what();
      EXPECT_EQ(e.Place().Column, c.column) << e.what();
      // The English text names the place first, and only there.
      EXPECT_EQ(e.EnglishMessage(), e.what());
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ", column " +
                                                std::to_string(c.column) +
                                                " (characters of the UTF-8 line): ",
                                            0),
                0u)
          << e.what();
      EXPECT_EQ(e.ChineseMessage(), c.chinese) << e.what();
    }
  }
}

TEST(InputEncoding, ParsesTheNamesTheCommandLineTakes) {
  EXPECT_EQ(ParseInputEncoding("auto"), kAuto);
  EXPECT_EQ(ParseInputEncoding("big5"), kBig5);
  EXPECT_EQ(ParseInputEncoding("utf-8"), kUtf8);
  EXPECT_EQ(ParseInputEncoding("UTF8"), std::nullopt);
}

TEST(InputEncodingRun, TheClassFileGivesTheSameReportInBig5AndInUtf8) {
  const std::string big5 = ExampleBytes("class40.txt");
  const std::string utf8 = ToUtf8(big5);
  ASSERT_NE(utf8, big5);  // its IDs and label are Chinese
  const auto reference = RunOn(big5);
  ASSERT_EQ(reference.Result.Outcome, RunOutcome::kCompleted);
  for (const std::string& bytes : {utf8, kBom + utf8}) {
    const auto converted = RunOn(bytes);
    EXPECT_EQ(converted.Result.Outcome, RunOutcome::kCompleted);
    EXPECT_EQ(Masked(converted.Report), Masked(reference.Report));
    EXPECT_EQ(converted.GraphData, reference.GraphData);
  }
}

// A class file of IDs and label in characters whose Big5 bytes are also
// UTF-8 gives the report of the same file read as Big5, and the run says
// which reading it used.
TEST(InputEncodingRun, ABig5FileThatLooksLikeUtf8GivesTheBig5Report) {
  const std::string bytes = Cp950(
      "005 0 9 04 N\r\n21341\r\n44444\r\n翻譯聽讀\r\n蘇0121341\r\n繩0221140\r\n"
      "禮0312341\r\n");
  ASSERT_TRUE(IsValidUtf8(bytes));
  const auto automatic = RunOn(bytes);
  const auto big5 = RunOn(bytes, [](testing::RunSettings& host) { host.Encoding = kBig5; });
  ASSERT_EQ(big5.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(automatic.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(Masked(automatic.Report), Masked(big5.Report));
  EXPECT_NE(automatic.Find("測驗別:翻譯聽讀"), std::string::npos);
  EXPECT_NE(EncodingNotice(automatic.Result.Encoding).find("read as Big5"), std::string::npos);
  EXPECT_EQ(EncodingNotice(big5.Result.Encoding), "");
}

TEST(InputEncodingRun, ACharacterWithNoBig5FormStopsTheRunBeforeTheControlLine) {
  const std::string bytes = "005 0 9 04 N\r\n21341\r\n44444\r\n單元\r\n甲😀0121341\r\n";
  const auto out = RunOn(bytes);
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kUnreadable);
  ASSERT_TRUE(out.Result.Error.has_value());
  EXPECT_EQ(out.Result.Error->Kind(), ErrorKind::kEncoding);
  EXPECT_EQ(out.Result.Detail, out.Result.Error->what());
  EXPECT_NE(out.Result.Detail.find("line 5, column 2"), std::string::npos) << out.Result.Detail;
  // The window says the same in Chinese.
  EXPECT_EQ(out.Result.Error->ChineseMessage(), "第 5 行第 2 個字 😀 (U+1F600) 沒有 Big5 字碼");
  EXPECT_EQ(out.Report.size(), 2u + BannerLines().size());  // the header only
}

}  // namespace
}  // namespace vodeza
