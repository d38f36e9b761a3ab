#include "chart/graph_data_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "base/files.h"
#include "base/numeric.h"
#include "testdata/graph_lines.h"
#include "tests/support/raised_error.h"

namespace vodeza {
namespace {

using testing::KindRaised;

TEST(GraphDataFile, SizeLine) {
  struct Case {
    const char* line;
    std::optional<GraphSize> expected;  // nothing: an input error
  };
  const Case cases[] = {
      {"004  6", GraphSize{4, 6}}, {"020  8", GraphSize{20, 8}}, {" 50 10", GraphSize{50, 10}},
      {"004 6 ", std::nullopt},    {"04   6", std::nullopt},     {"004", std::nullopt},
      {"0a4  6", std::nullopt},    {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const Lines lines{c.line};
    if (c.expected) {
      const GraphSize size = ReadGraphSize(lines);
      EXPECT_EQ(size.ItemCount, c.expected->ItemCount) << c.line;
      EXPECT_EQ(size.IdLength, c.expected->IdLength) << c.line;
    } else {
      EXPECT_EQ(KindRaised([&] { ReadGraphSize(lines); }), ErrorKind::kInput)
          << '"' << c.line << '"';
    }
  }
  EXPECT_EQ(KindRaised([] { ReadGraphSize({}); }), ErrorKind::kInput);
}

TEST(GraphDataFile, ScoresItemNumbersAndNumbersRightByColumn) {
  const Lines lines = testing::WorkedExampleLines();
  const GraphSize size = ReadGraphSize(lines);
  ASSERT_EQ(GraphExamineeCount(lines), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ReadGraphScore(lines, size, i), 5 - i);
  const int numbers_right[] = {3, 3, 2, 2};
  const char* item_numbers[] = {" 2", " 4", " 1", " 3"};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(ReadGraphNumberRight(lines, size, j), numbers_right[j - 1]);
    EXPECT_EQ(NumberRightText(lines, size, j), j <= 2 ? " 3" : " 2");
    EXPECT_EQ(ItemNumberText(lines, size, j), item_numbers[j - 1]);
  }
  // Two-digit values fill their fields; the field before a score is its space.
  const Lines wide = testing::GraphLines(12, 2, {12, 10});
  EXPECT_EQ(ReadGraphScore(wide, ReadGraphSize(wide), 1), 12);
  EXPECT_EQ(ReadGraphNumberRight(wide, ReadGraphSize(wide), 10), 2);
  EXPECT_EQ(ItemNumberText(wide, ReadGraphSize(wide), 10), "10");
  // Fields past the end of their line, or of a line that is missing, are empty.
  EXPECT_EQ(ItemNumberText(wide, ReadGraphSize(wide), 13), "");
  EXPECT_EQ(ItemNumberText({"004  6"}, size, 1), "");
}

TEST(GraphDataFile, MalformedFieldsRaise) {
  const Lines example = testing::WorkedExampleLines();
  const GraphSize size = ReadGraphSize(example);
  struct Case {
    const char* why;
    int line;  // 0-based index of the line to replace
    const char* text;
  };
  const Case cases[] = {
      {"score with a letter", 2, "S00001 1 1 1 1  x 100.00"},
      {"line too short for its score", 2, "S00001 1 1 1 1"},
      {"number right with a trailing space", 6, "       3 3 2 "},
      {"number right with a letter", 6, "       3 3 2a"},
  };
  for (const Case& c : cases) {
    Lines lines = example;
    lines[static_cast<size_t>(c.line)] = c.text;
    EXPECT_EQ(KindRaised([&] {
                for (int i = 1; i <= 4; ++i) ReadGraphScore(lines, size, i);
                for (int j = 1; j <= 4; ++j) ReadGraphNumberRight(lines, size, j);
              }),
              ErrorKind::kInput)
        << c.why;
  }
}

TEST(GraphDataFile, LoadKeepsLinesWholeAndCountsNoLineAfterTheLastBreak) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "load.gds";
  Lines lines = testing::GraphLines(50, 10, std::vector<int>(50, 30));
  WriteOutputFile(path, JoinCrLf(lines));
  const Lines loaded = LoadGraphDataFile(path);
  EXPECT_EQ(loaded, lines);
  EXPECT_EQ(GraphExamineeCount(loaded), 50);
  EXPECT_EQ(loaded[2].size(), 10u + 100u + 21u);
}

}  // namespace
}  // namespace vodeza
