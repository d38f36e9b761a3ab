#include "base/format.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/text.h"

namespace vodeza {
namespace {

TEST(PadLeftTest, RightAlignsInBytesAndNeverCuts) {
  struct Case {
    std::string text;
    int width;
    std::string fill;
    std::string expected;
  };
  const Case cases[] = {
      {"12", 6, " ", "    12"},
      {"1234567", 6, " ", "1234567"},
      {"7", 4, "0", "0007"},
      {"", 3, "-", "---"},
      {"123456", 6, " ", "123456"},
      {" ", -2, " ", " "},  // a negative width leaves the text as it is
      {"x", 4, "ab",
       "ababab"
       "x"},
      {Big5("題"), 4, " ", "  " + Big5("題")},  // a Chinese character counts two
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadLeft(c.text, c.width, c.fill), c.expected) << c.text << " in " << c.width;
    if (c.fill != " ") continue;
    std::string row = "row:";
    AppendPadLeft(row, c.text, c.width);
    EXPECT_EQ(row, "row:" + c.expected) << c.text << " in " << c.width;
  }
  EXPECT_EQ(PadLeft(42, 5), "   42");
  EXPECT_EQ(PadLeft(-3, 3), " -3");
  std::string numbers;
  AppendPadLeft(numbers, 42, 5);
  AppendPadLeft(numbers, -3, 1);
  EXPECT_EQ(numbers, "   42-3");
}

TEST(NumberPatternTest, RoundsHalfAwayFromZeroOnEighteenDigits) {
  struct Case {
    Extended value;
    int decimals;
    std::string expected;
  };
  const Case cases[] = {
      {0.5L, 2, "0.50"},
      {12, 2, "12.00"},
      {0.125L, 2, "0.13"},
      {3.125L, 2, "3.13"},
      {-0.25L, 2, "-0.25"},
      {-0.001L, 2, "0.00"},   // rounds to zero: no sign
      {-0.005L, 2, "-0.01"},  // half-way goes away from zero
      {-0.0049L, 2, "0.00"},
      {2.675L, 2, "2.68"},  // the extended value is a hair above the half
      {1.005f, 2, "1.00"},  // the single value 1.00499999… is below it
      {0.7272727272727272727L, 4, "0.7273"},
      {-0.375L, 4, "-0.3750"},
      {75, 3, "75.000"},
      {99.9995L, 3, "100.000"},
      {0, 2, "0.00"},
      {-0.0L, 2, "0.00"},
      {1e-30L, 4, "0.0000"},
      {0.0004L, 3, "0.000"},                   // nothing kept, below the half
      {0.0006L, 3, "0.001"},                   // nothing kept, rounds up to the last decimal
      {1e20L, 2, "100000000000000000000.00"},  // more digits than the expansion has
      {-999999999999999999.9L, 0, "-1000000000000000000."},
      {100000, 2, "100000.00"},
      {-199998, 2, "-199998.00"},
      {0.6666667f, 2, "0.67"},
      {2.675f, 2, "2.67"},      // the single value 2.67499995… is below the half
      {-0.005f, 2, "0.00"},     // so is the single 0.00499999…
      {0.00015f, 4, "0.0002"},  // the single 0.000150000007… is above it
      {-0.625f, 2, "-0.63"},    // a single value exactly half-way
      {16777215.0f, 2, "16777215.00"},
      {1.0f / 3.0f, 4, "0.3333"},
      {kNaN, 2, "NAN"},
      {kNaN, 4, "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.expected)
        << static_cast<double>(c.value) << " with " << c.decimals << " decimals";
  }
}

TEST(NumberPatternTest, PointPatternOmitsTheZeroBeforeThePoint) {
  struct Case {
    Extended value;
    std::string expected;
  };
  const Case cases[] = {
      {0.5L, ".50"},    {0, ".00"},       {1.5L, "1.50"},  {0.125L, ".13"},
      {-0.25L, "-.25"}, {0.999L, "1.00"}, {0.994L, ".99"}, {-0.001L, ".00"},
      {0.75L, ".75"},   {1, "1.00"},      {kNaN, "NAN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatPoint2(c.value), c.expected) << static_cast<double>(c.value);
  }
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// The number patterns read a 17-digit expansion from the standard library
// where it has one and from fmt on the web: both must give the same digits.
TEST(NumberPatternTest, ExpansionIsTheSameFromFmtAndTheStandardLibrary) {
  std::mt19937_64 random(17);
  for (int trial = 0; trial < 100000; ++trial) {
    const uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    // Any double, a single-precision ratio as the statistics hold, and the
    // double nearest a decimal with few digits, where half-way cases live.
    const double values[] = {
        any,
        static_cast<double>(static_cast<float>(bits % 100000) / static_cast<float>(1 + bits % 997)),
        static_cast<double>(bits % 2000001) / 1000,
    };
    for (const double value : values) {
      if (!std::isfinite(value)) continue;
      char expected[64];
      *std::to_chars(expected, expected + 63, value, std::chars_format::scientific, 17).ptr = '\0';
      ASSERT_EQ(fmt::format("{:.17e}", value), expected);
    }
  }
}
#endif

// The expansion is computed in whole numbers for most extended values; it
// must give the digits the C library gives, ties to the even digit included.
TEST(NumberPatternTest, ExpansionOfExtendedValuesIsTheCLibrarys) {
  auto expect_library_digits = [](Extended value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", value);
    std::string digits(text, 1);
    digits.append(text + 2, kExpansionDigits - 1);
    const DecimalExpansion expansion = ExpandDecimal(value);
    ASSERT_EQ(std::string(expansion.Digits.data(), expansion.Digits.size()), digits) << text;
    ASSERT_EQ(expansion.Exponent, std::atoi(std::strchr(text, 'e') + 1)) << text;
  };
  // Half-way between two 18-digit expansions, and just beside it; powers of
  // ten and the values just below them, where the first digit moves.
  const Extended edges[] = {
      100000000000000000.5L,
      100000000000000001.5L,
      999999999999999999.5L,
      12345678901234567.25L,
      12345678901234567.75L,
      0.01L,
      0.1L,
      1,
      10,
      1e17L,
      1e18L,
      1e19L,
      std::nextafter(0.01L, 0.0L),
      std::nextafter(1.0L, 0.0L),
      std::nextafter(1e17L, 0.0L),
      std::nextafter(1e18L, 0.0L),
      std::nextafter(1e18L, 2e18L),
      0.00999L,
      1e-30L,
      1e30L,
  };
  for (const Extended value : edges) expect_library_digits(value);
  std::mt19937_64 random(18);
  std::uniform_real_distribution<double> exponent(-4, 20);
  for (int trial = 0; trial < 200000; ++trial) {
    // Any 64-bit mantissa across the whole-number range and past its ends,
    // and a ratio of counts computed in extended precision as the
    // statistics are.
    const Extended any = std::ldexp(static_cast<Extended>(random() | (uint64_t{1} << 63)), -63) *
                         std::pow(10.0L, static_cast<Extended>(exponent(random)));
    const Extended ratio =
        static_cast<Extended>(random() % 100000) / static_cast<Extended>(1 + random() % 9973) * 100;
    // Values a double or a float holds go the same way.
    for (const Extended value : {any, static_cast<Extended>(static_cast<double>(any)),
                                 static_cast<Extended>(static_cast<float>(any)), ratio}) {
      if (value > 0) expect_library_digits(value);
    }
  }
}

// Pictures' coordinates are written in whole numbers where they fit: the
// text must be the C library's (and fmt's, which the page uses).
TEST(NumberPatternTest, FixedPointIsTheCLibrarys) {
  auto expect_library_text = [](double value, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string appended = "x";
    AppendFixedPoint(appended, value, decimals);
    ASSERT_EQ(appended, std::string("x") + text) << value << " to " << decimals;
  };
  // Ties of every kind, the sign of a value that rounds to zero, and values
  // past what 128 bits hold.
  const double edges[] = {0.125,
                          0.375,
                          2.5,
                          3.5,
                          -0.125,
                          -0.001,
                          -0.0,
                          0.0,
                          0.005,
                          1e-300,
                          4503599627370495.5,
                          9007199254740993.0,
                          1e22,
                          -1e300,
                          123456.785};
  for (const double value : edges) {
    for (int decimals = 0; decimals <= 9; ++decimals) expect_library_text(value, decimals);
  }
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> exponent(-12, 20);
  for (int trial = 0; trial < 100000; ++trial) {
    const int decimals = static_cast<int>(random() % 10);
    const double any = std::pow(10.0, exponent(random)) * (random() % 2 ? 1 : -1);
    // Sums of binary fractions as the pictures compute them: ties are common.
    const double drawn =
        40 + static_cast<double>(random() % 1000) * 2.4 + static_cast<double>(random() % 64) / 64;
    expect_library_text(any, decimals);
    expect_library_text(drawn, decimals);
  }
}

TEST(ShortestTextTest, LaysOutTheShortestDigitsAsJsonDoes) {
  struct Case {
    float value;
    std::string expected;
  };
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0.1f, "0.1"},
      {0.3f, "0.3"},
      {12.5f, "12.5"},
      {-0.375f, "-0.375"},
      {0.0001f, "0.0001"},
      {0.00015f, "0.00015"},
      {1e-5f, "1e-05"},
      {100000.0f, "100000.0"},
      {16777216.0f, "16777216.0"},
      {123456789.0f, "123456792.0"},     // the float 123456792 in full, not 123456790
      {2.8416596e10f, "28416595968.0"},  // plain is shorter than 2.8416596e+10
      {1e15f, "1e+15"},                  // 999999986991104: the exponent form is shorter
      {2.5e16f, "2.5e+16"},
      {3.4028235e38f, "3.4028235e+38"},   // the largest float
      {1e-45f, "1e-45"},                  // the smallest subnormal
      {1.1754944e-38f, "1.1754944e-38"},  // the smallest normal
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {kInfinity, "inf"},
      {-kInfinity, "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortestText(c.value), c.expected) << c.expected;
  }
}

TEST(ShortestTextTest, LaysOutADoublesShortestDigitsTheSameWay) {
  const struct {
    double value;
    std::string expected;
  } cases[] = {
      {0.1, "0.1"},
      {0.266134496603706, "0.266134496603706"},  // 0.26613449660370597 is longer
      {0.34520000219345093, "0.3452000021934509"},
      {107.06006, "107.06006"},
      {0.0001, "0.0001"},
      {1e-5, "1e-05"},
      {100000000000000.0, "100000000000000.0"},
      {1234567890123456.0, "1.234567890123456e+15"},  // beyond the plain digits
      {1e15, "1e+15"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {-2.5, "-2.5"},
      {-0.0, "-0.0"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortestText(c.value), c.expected) << c.expected;
  }
}

TEST(ShortestTextTest, ReadsBackAsTheSameDouble) {
  std::mt19937_64 random(14);
  for (int trial = 0; trial < 100000; ++trial) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = ShortestText(value);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

TEST(ShortestTextTest, ReadsBackAsTheSameFloatWithNoMoreThanNineDigits) {
  std::mt19937 random(24);
  for (int trial = 0; trial < 200000; ++trial) {
    const uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = ShortestText(value);
    ASSERT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
    const std::string mantissa = text.substr(0, text.find('e'));
    std::string digits;
    for (const char c : mantissa) {
      if (c >= '0' && c <= '9') digits.push_back(c);
    }
    digits.erase(0, digits.find_first_not_of('0'));
    digits.erase(digits.find_last_not_of('0') + 1);
    // Nine digits tell every float apart; only a whole number shown in full has more.
    if (std::fabs(value) < 16777216.0f) {
      EXPECT_LE(digits.size(), 9u) << text;
    }
  }
}

}  // namespace
}  // namespace vodeza
