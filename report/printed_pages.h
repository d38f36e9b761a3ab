// Printing the report in numbered pages, apart from any printer.
//
// A printed page has 50 rows of equal height: row 0 holds the page header
// "第n頁", row 1 a rule of 79 hyphens and rows 2 to 49 the 48 report lines
// of the page. `PrintReport` decides what goes on which page and row; a
// `PageOutput` puts it on paper (the printer) or in a list (tests).
#pragma once

#include <cstddef>
#include <string_view>

#include "base/files.h"

namespace vodeza {

inline constexpr int kRowsPerPage = 50;
inline constexpr int kReportLinesPerPage = 48;
inline constexpr int kFirstReportRow = 2;
inline constexpr std::size_t kRuleWidth = 79;

// Where printed text goes. Texts are code page 950.
class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // Starts the job on its first page.
  virtual void Begin() = 0;
  virtual void NewPage() = 0;
  // Draws `text` at the left edge of `row` (0 to 49) of the current page.
  virtual void TextAt(int row, std::string_view text) = 0;
  virtual void End() = 0;
};

// The pages to print, numbered from 1.
struct PageRange {
  int From = 1;
  int To = 1;
};

// The range the print dialog offers first: page 1 to (lines div 48) + 1. It
// ends one page late when the line count is a multiple of 48; printing then
// stops at the last line, so no empty page comes out.
PageRange PresetPageRange(std::size_t line_count);

// Prints the report lines of pages `pages.From` to `pages.To`. The first page
// is headed with the number From even when no report line falls in the range.
// A new page starts after every 48th line unless that line ends the range or
// the report.
void PrintReport(const Lines& report, PageRange pages, PageOutput& output);

}  // namespace vodeza
