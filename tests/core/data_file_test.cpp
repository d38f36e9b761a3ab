#include "input/data_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/numeric.h"
#include "tests/support/raised_error.h"

namespace vodeza {
namespace {

using testing::KindRaised;

TEST(SplitLinesTest, AcceptsCrLfLfAndCr) {
  struct Case {
    std::string contents;
    Lines expected;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\r\n\r\n", {"a", "b", ""}},  // a second break makes an empty line
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.contents), c.expected);
}

TEST(ColumnsTest, TakesWhateverPartExists) {
  EXPECT_EQ(Columns("005 0 9 04 Y", 1, 3), "005");
  EXPECT_EQ(Columns("005 0 9 04 Y", 12, 12), "Y");
  EXPECT_EQ(Columns("005 0 9 04", 12, 12), "");
  EXPECT_EQ(Columns("005 0 9 0", 9, 10), "0");
  EXPECT_EQ(Columns("abc", 3, 2), "");
  EXPECT_EQ(ColumnsFrom("A00121341 78", 10), " 78");
  EXPECT_EQ(ColumnsFrom("A0012134", 10), "");
}

TEST(IntegerFieldTest, ReadsStrictDecimalIntegers) {
  const std::pair<std::string, int32_t> good[] = {
      {"020", 20},
      {" 20", 20},
      {"  5", 5},
      {"-05", -5},
      {"+7", 7},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(ReadIntegerField(text), value) << text;
  const std::string bad[] = {"20 ",
                             "",
                             "   ",
                             "2 0",
                             "- 5",
                             "+",
                             "x1",
                             "0x10",
                             "$10",
                             "1.0",
                             "2147483648",
                             "-2147483649",
                             "99999999999999999999"};
  for (const auto& text : bad) {
    EXPECT_EQ(KindRaised([&] { ReadIntegerField(text); }), ErrorKind::kInput) << text;
  }
}

TEST(DecimalFieldTest, ReadsNumbersWithBlanksAround) {
  const std::pair<std::string, long double> good[] = {
      {"78", 78},        {" 65.5", 65.5L}, {" 85.5 ", 85.5L}, {"-1.25", -1.25L}, {"1e2", 100},
      {"2.5E-1", 0.25L}, {".5", 0.5L},     {"5.", 5},         {"+3", 3},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(ReadDecimalField(text), value) << text;
  const std::string bad[] = {"", "  ", "85 x", ".", "1e", "1,5", "--1", "NAN", "INF", "1 2"};
  for (const auto& text : bad) {
    EXPECT_EQ(KindRaised([&] { ReadDecimalField(text); }), ErrorKind::kInput) << text;
  }
  EXPECT_EQ(KindRaised([] { ReadDecimalField("1e99999"); }), ErrorKind::kArithmetic);
}

// Every decimal text reads as the C library's correctly rounded conversion,
// bit for bit: short ones with few digits, ones at the edge of the exact
// digits and powers, and long ones.
TEST(DecimalFieldTest, ReadsAsTheCorrectlyRoundedConversion) {
  std::vector<std::string> texts = {"0.1",
                                    "-0",
                                    "-0.0",
                                    "0.3",
                                    "1234567.891",
                                    "9007199254740991",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "900719925474099.25",
                                    "0.0000000000000000000001",
                                    "0.00000000000000000000001",
                                    "0.12345678901234567890123",
                                    "123456789012345678901234567890",
                                    "-71.60000000000000142"};
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int whole = static_cast<int>(random() % 18);
    const int fraction = static_cast<int>(random() % 26);
    std::string text = random() % 2 ? "-" : "";
    for (int d = 0; d < whole; ++d) text.push_back(static_cast<char>('0' + random() % 10));
    if (fraction > 0 || whole == 0) text.push_back('.');
    for (int d = 0; d < fraction || (whole == 0 && d == 0); ++d) {
      text.push_back(static_cast<char>('0' + random() % 10));
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const long double expected = std::strtold(text.c_str(), nullptr);
    const long double value = ReadDecimalField(text);
    EXPECT_EQ(value, expected) << text;
    EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
  }
}

}  // namespace
}  // namespace vodeza
