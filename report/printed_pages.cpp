#include "report/printed_pages.h"

#include <cstdint>
#include <string>

#include "base/text.h"

namespace vodeza {
namespace {

void PageHeader(PageOutput& output, int64_t number) {
  output.TextAt(0, Big5("第") + std::to_string(number) + Big5("頁"));
  output.TextAt(1, std::string(kRuleWidth, '-'));
}

}  // namespace

PageRange PresetPageRange(std::size_t line_count) {
  return {1, static_cast<int>(line_count / kReportLinesPerPage) + 1};
}

void PrintReport(const Lines& report, PageRange pages, PageOutput& output) {
  const int64_t first = int64_t{kReportLinesPerPage} * pages.From - (kReportLinesPerPage - 1);
  const int64_t last = int64_t{kReportLinesPerPage} * pages.To;
  const auto count = static_cast<int64_t>(report.size());

  output.Begin();
  int64_t pages_begun = 1;
  PageHeader(output, pages.From);
  int row = kFirstReportRow;
  for (int64_t n = 1; n <= count; ++n) {
    if (n < first || n > last) continue;
    output.TextAt(row++, report[static_cast<std::size_t>(n - 1)]);
    if (n % kReportLinesPerPage == 0 && n != last && n != count) {
      output.NewPage();
      ++pages_begun;
      PageHeader(output, pages_begun + pages.From - 1);
      row = kFirstReportRow;
    }
  }
  output.End();
}

}  // namespace vodeza
