// UTF-8 data files: conversion to code page 950, the errors that name a line
// and a column, and the run on the same class file in both encodings.
#include "input/input_encoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/text.h"
#include "tests/support/golden.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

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
    EXPECT_EQ(ToCodePage950(c.bytes, c.encoding), c.expected) << ToUtf8(c.bytes);
  }
}

TEST(InputEncoding, NamesTheLineAndTheCharacterColumnOfTheFirstProblem) {
  struct Case {
    std::string bytes;
    InputEncoding encoding;
    int line;
    int column;
  };
  const Case cases[] = {
      {"005\r\n甲班😀1\r\n", kAuto, 2, 3},
      {kBom + "한", kAuto, 1, 1},
      {"a\rb\r\nc\n甲d한", kAuto, 4, 3},  // CR, CR LF and LF each end a line
      {"12\n" + Big5("甲班"), kUtf8, 2, 1},
      {kBom + "甲乙\xE4\x41", kAuto, 1, 3},  // a cut sequence after a mark
  };
  for (const auto& c : cases) {
    try {
      ToCodePage950(c.bytes, c.encoding);
      ADD_FAILURE() << "no error for " << c.bytes;
    } catch (const InputEncodingError& e) {
      EXPECT_EQ(e.Line(), c.line) << e.what();
      EXPECT_EQ(e.Column(), c.column) << e.what();
    }
  }
}

TEST(InputEncoding, ParsesTheNamesTheCommandLineTakes) {
  EXPECT_EQ(ParseInputEncoding("auto"), kAuto);
  EXPECT_EQ(ParseInputEncoding("big5"), kBig5);
  EXPECT_EQ(ParseInputEncoding("utf-8"), kUtf8);
  EXPECT_EQ(ParseInputEncoding("UTF8"), std::nullopt);
}

std::string ReadExample(const std::string& name) {
  std::ifstream in(std::string(VODEZA_EXAMPLES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(InputEncodingRun, TheClassFileGivesTheSameReportInBig5AndInUtf8) {
  const std::string big5 = ReadExample("class40.txt");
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

TEST(InputEncodingRun, ACharacterWithNoBig5FormStopsTheRunBeforeTheControlLine) {
  const std::string bytes = "005 0 9 04 N\r\n21341\r\n44444\r\n單元\r\n甲😀0121341\r\n";
  const auto out = RunOn(bytes);
  EXPECT_EQ(out.Result.Outcome, RunOutcome::kUnreadable);
  ASSERT_EQ(out.Host.SystemErrors.size(), 1u);
  EXPECT_EQ(out.Host.SystemErrors[0], out.Result.Detail);
  EXPECT_NE(out.Result.Detail.find("line 5, column 2"), std::string::npos) << out.Result.Detail;
  EXPECT_TRUE(out.Host.Errors.empty());
  EXPECT_EQ(out.Report.size(), 2u + BannerLines().size());  // the header only
}

}  // namespace
}  // namespace vodeza
