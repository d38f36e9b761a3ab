// Tables saved as UTF-16 (Excel's "Unicode text"): both byte orders, characters
// beyond the basic plane, and the row of a broken file's first bad unit.
#include <gtest/gtest.h>

#include <string>

#include "input/table_reader.h"

namespace vodeza {
namespace {

// UTF-16 code units as bytes in the order given.
std::string Units(std::initializer_list<char16_t> units, bool little_endian) {
  std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little_endian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(Utf16Table, ReadsBothByteOrdersAndSurrogatePairs) {
  for (const bool little_endian : {true, false}) {
    // "學,𠀀" LF "B,C": a CJK character, one beyond the basic plane (U+20000).
    const Table table =
        ReadTable(Units({u'學', u',', 0xD840, 0xDC00, u'\n', u'B', u',', u'C'}, little_endian),
                  InputEncoding::kAuto);
    const std::vector<std::vector<std::string>> rows = {{"學", "\xF0\xA0\x80\x80"}, {"B", "C"}};
    EXPECT_EQ(table.Rows, rows) << little_endian;
    EXPECT_TRUE(table.Utf8);
  }
}

TEST(Utf16Table, ABrokenFileIsAnErrorOfTheRowItBreaksIn) {
  struct Case {
    const char* name;
    std::string bytes;
    int row;
  };
  const Case cases[] = {
      {"lone low surrogate", Units({u'a', u'\n', u'b', u'\n', 0xDC00}, true), 3},
      {"high surrogate without its low one", Units({u'a', 0xD840, u'b'}, true), 1},
      {"high surrogate at the end", Units({u'a', u'\n', 0xD840}, false), 2},
      {"odd last byte", Units({u'a', u'\n'}, true) + "b", 2},
  };
  for (const Case& c : cases) {
    try {
      ReadTable(c.bytes, InputEncoding::kAuto);
      ADD_FAILURE() << c.name << " was read";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Kind(), ErrorKind::kTable) << c.name;
      EXPECT_EQ(e.Place().Row, c.row) << c.name;
      EXPECT_EQ(e.what(), "row " + std::to_string(c.row) + ": the bytes are not UTF-16") << c.name;
    }
  }
}

}  // namespace
}  // namespace vodeza
