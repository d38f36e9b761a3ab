#include "input/data_file.h"

#include <gtest/gtest.h>

#include "base/numeric.h"

namespace vodeza {
namespace {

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
  for (const auto& text : bad) EXPECT_THROW(ReadIntegerField(text), InputError) << text;
}

TEST(DecimalFieldTest, ReadsNumbersWithBlanksAround) {
  const std::pair<std::string, long double> good[] = {
      {"78", 78},        {" 65.5", 65.5L}, {" 85.5 ", 85.5L}, {"-1.25", -1.25L}, {"1e2", 100},
      {"2.5E-1", 0.25L}, {".5", 0.5L},     {"5.", 5},         {"+3", 3},
  };
  for (const auto& [text, value] : good) EXPECT_EQ(ReadDecimalField(text), value) << text;
  const std::string bad[] = {"", "  ", "85 x", ".", "1e", "1,5", "--1", "NAN", "INF", "1 2"};
  for (const auto& text : bad) EXPECT_THROW(ReadDecimalField(text), InputError) << text;
  EXPECT_THROW(ReadDecimalField("1e99999"), ArithmeticError);
}

}  // namespace
}  // namespace vodeza
