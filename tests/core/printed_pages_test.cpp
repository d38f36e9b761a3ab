// Paging of the printed report: which lines land on which page and row, and
// how each page is headed.
#include "report/printed_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"

namespace vodeza {
namespace {

// Records what printing draws, page by page: the header text, whether the
// rule is in place, and the report lines in row order.
class PageRecorder : public PageOutput {
 public:
  struct Page {
    std::string Header;
    std::string Rule;
    std::vector<std::string> Lines;
    std::vector<int> Rows;
  };
  std::vector<Page> Pages;
  int Begins = 0;
  int Ends = 0;

  void Begin() override {
    ++Begins;
    Pages.emplace_back();
  }
  void NewPage() override { Pages.emplace_back(); }
  void TextAt(int row, std::string_view text) override {
    Page& page = Pages.back();
    if (row == 0) {
      page.Header = ToUtf8(text);
    } else if (row == 1) {
      page.Rule = text;
    } else {
      page.Lines.emplace_back(text);
      page.Rows.push_back(row);
    }
  }
  void End() override { ++Ends; }
};

Lines NumberedReport(int count) {
  Lines lines;
  for (int n = 1; n <= count; ++n) lines.push_back("line " + std::to_string(n));
  return lines;
}

// One printed page: its header and the first and last report lines on it
// (0 and 0 for a page without report lines).
struct ExpectedPage {
  std::string Header;
  int First;
  int Last;
};

struct PagingCase {
  const char* Name;
  int LineCount;
  int From;  // 0: the preset range
  int To;
  std::vector<ExpectedPage> Pages;
};

TEST(PrintedPages, PagesHoldFortyEightLinesUnderHeaderAndRule) {
  const std::vector<PagingCase> cases = {
      {"100 lines, preset range",
       100,
       0,
       0,
       {{"第1頁", 1, 48}, {"第2頁", 49, 96}, {"第3頁", 97, 100}}},
      {"96 lines, preset range ends a page late", 96, 0, 0, {{"第1頁", 1, 48}, {"第2頁", 49, 96}}},
      {"100 lines, page 2 only", 100, 2, 2, {{"第2頁", 49, 96}}},
      {"100 lines, from a page beyond the last", 100, 4, 5, {{"第4頁", 0, 0}}},
      {"100 lines, pages 2 to 3", 100, 2, 3, {{"第2頁", 49, 96}, {"第3頁", 97, 100}}},
      {"empty report", 0, 0, 0, {{"第1頁", 0, 0}}},
      {"1000 lines, pages 11 to 12", 1000, 11, 12, {{"第11頁", 481, 528}, {"第12頁", 529, 576}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Lines report = NumberedReport(c.LineCount);
    const PageRange range = c.From == 0 ? PresetPageRange(report.size()) : PageRange{c.From, c.To};
    PageRecorder printed;
    PrintReport(report, range, printed);

    EXPECT_EQ(printed.Begins, 1);
    EXPECT_EQ(printed.Ends, 1);
    ASSERT_EQ(printed.Pages.size(), c.Pages.size());
    for (size_t p = 0; p < c.Pages.size(); ++p) {
      const auto& page = printed.Pages[p];
      const auto& expected = c.Pages[p];
      EXPECT_EQ(page.Header, expected.Header);
      EXPECT_EQ(page.Rule, std::string(79, '-'));
      Lines lines;
      std::vector<int> rows;
      for (int n = expected.First; n >= 1 && n <= expected.Last; ++n) {
        lines.push_back("line " + std::to_string(n));
        rows.push_back(static_cast<int>(lines.size()) + 1);  // rows 2, 3, ...
      }
      EXPECT_EQ(page.Lines, lines) << "page " << p + 1;
      EXPECT_EQ(page.Rows, rows) << "page " << p + 1;
    }
  }
}

TEST(PrintedPages, PresetRangeEndsAtLinesDivFortyEightPlusOne) {
  const std::vector<std::pair<size_t, int>> cases = {
      {0, 1}, {47, 1}, {48, 2}, {95, 2}, {96, 3}, {100, 3}, {4800, 101},
  };
  for (const auto& [lines, to] : cases) {
    const PageRange range = PresetPageRange(lines);
    EXPECT_EQ(range.From, 1) << lines;
    EXPECT_EQ(range.To, to) << lines;
  }
}

TEST(PrintedPages, LinesAreDrawnAsTheyAre) {
  // hand-made: a Chinese line, a line wider than a page, a line with a tab
  const Lines report = {Big5("學生與試題雙向表"), std::string(200, '='), "a\tb", ""};
  PageRecorder printed;
  PrintReport(report, {1, 1}, printed);
  ASSERT_EQ(printed.Pages.size(), 1u);
  EXPECT_EQ(printed.Pages[0].Lines, report);
}

}  // namespace
}  // namespace vodeza
