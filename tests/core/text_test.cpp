#include "base/text.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "engine/engine.h"

namespace vodeza {
namespace {

TEST(Big5Test, ConvertsAsWindowsDoes) {
  EXPECT_EQ(Big5("題"), "\xC3\x44");  // the trail byte is an ASCII 'D'
  EXPECT_EQ(Big5("總題數:"), "\xC1\x60\xC3\x44\xBC\xC6:");
  // The double-line box characters take the Windows codes.
  EXPECT_EQ(Big5("═╞╡╪"), "\xF9\xF9\xF9\xE9\xF9\xEB\xF9\xEA");
  EXPECT_EQ(Big5("╔║╝"), "\xF9\xDD\xF9\xF8\xF9\xE5");
  EXPECT_EQ(Big5("A═B"),
            "A\xF9\xF9"
            "B");
  EXPECT_EQ(Big5("😀x"), "?x");
  EXPECT_FALSE(Big5Strict("😀").has_value());
  EXPECT_EQ(Big5Strict("學生"), Big5("學生"));
}

TEST(Big5Test, DecodesAndReplacesWhatIsNoCharacter) {
  EXPECT_EQ(ToUtf8(Big5("學生 - 問題表分析")), "學生 - 問題表分析");
  EXPECT_EQ(ToUtf8("\xF9\xF9\xF9\xE9"), "═╞");
  // A lead byte cut off at the end of a field, and a pair that is no character.
  EXPECT_EQ(ToUtf8("AB\xC3"), "AB\uFFFD");
  EXPECT_EQ(ToUtf8("\xFFx"), "\uFFFDx");
  EXPECT_EQ(ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Big5Test, RecognisesUtf8) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("學生"));
  EXPECT_FALSE(IsValidUtf8(Big5("學生")));
  EXPECT_FALSE(IsValidUtf8("\xC0\x80"));      // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // surrogate
}

// A quoted field keeps its text but for control characters, which show as
// escapes: a NUL can no longer end the message, a line break no longer
// splits it.
TEST(QuotedTextTest, ShowsControlCharactersAsEscapes) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"A. 台北", "\"A. 台北\""},
      {"", "\"\""},
      {std::string("A\0B", 3), "\"A\\x00B\""},
      {"a\tb\r\nc", "\"a\\tb\\r\\nc\""},
      {"\x1B[31m\x7F", "\"\\x1B[31m\\x7F\""},
      {"x\u0085y\u009B", "\"x\\u0085y\\u009B\""},
      // Kept: quotes, backslashes, U+00A0 and the lead byte of a Big5 pair
      // such as 癒 (C2 A1), and a lone C2 at the end.
      {"say \"hi\" \\n", "\"say \"hi\" \\n\""},
      {"\u00A0\xC2", "\"\u00A0\xC2\""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedText(c.text), c.quoted) << c.quoted;
  EXPECT_EQ(QuotedText(std::string("Z\0", 2), "「", "」"), "「Z\\x00」");
}

TEST(BannerTest, HasTwentyFiveFramedLinesOf56Bytes) {
  const Lines banner = BannerLines();
  ASSERT_EQ(banner.size(), 25u);
  for (size_t i = 0; i < banner.size(); ++i) {
    EXPECT_EQ(banner[i].size(), 56u) << "banner line " << i + 1;
    EXPECT_EQ(banner[i].front(), '*');
    EXPECT_EQ(banner[i].back(), '*');
  }
  EXPECT_EQ(banner[0], std::string(56, '*'));
  EXPECT_EQ(banner[24], std::string(56, '*'));
  EXPECT_EQ(ToUtf8(banner[1]), "*           VODEZA For Windows 程式  2.0 版            *");
  // Inside the frame, every notice stands once and in its order, padded to the
  // frame; the other lines are empty. (The exact places are held by the golden
  // header, unit5-head.out.)
  const std::string empty = "*" + std::string(54, ' ') + "*";
  size_t next_notice = 0;
  for (size_t i = 2; i < 24; ++i) {
    if (banner[i] == empty) continue;
    ASSERT_LT(next_notice, std::size(settings::kBannerNotices)) << "banner line " << i + 1;
    const std::string notice = Big5(settings::kBannerNotices[next_notice++]);
    EXPECT_EQ(banner[i], "*" + notice + std::string(54 - notice.size(), ' ') + "*")
        << "banner line " << i + 1;
  }
  EXPECT_EQ(next_notice, std::size(settings::kBannerNotices));
  // Every notice has a Big5 form and fits its frame.
  for (const auto notice : settings::kBannerNotices) {
    const auto big5 = Big5Strict(notice);
    ASSERT_TRUE(big5.has_value()) << notice;
    EXPECT_LE(big5->size(), 54u) << notice;
  }
  // The legal notice's box is drawn with the double-line characters.
  EXPECT_NE(banner[13].find("\xF9\xF9"), std::string::npos);
  EXPECT_EQ(Big5Strict(settings::kBannerNotices[7])->size(),
            Big5Strict(settings::kBannerNotices[8])->size());
  EXPECT_EQ(Big5Strict(settings::kBannerNotices[8])->size(),
            Big5Strict(settings::kBannerNotices[9])->size());
}

TEST(DateTimeTest, LeavesOutTheTimeAtMidnight) {
  EXPECT_EQ(FormatDateTime(2026, 12, 5, 9, 3, 7), "2026/12/5 9:03:07");
  EXPECT_EQ(FormatDateTime(2026, 1, 15, 0, 0, 0), "2026/1/15");
  EXPECT_EQ(FormatDateTime(2026, 1, 15, 0, 0, 1), "2026/1/15 0:00:01");
}

}  // namespace
}  // namespace vodeza
