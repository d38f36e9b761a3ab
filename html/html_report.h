// The HTML report: one self-contained UTF-8 page of a run's figures and plots
// that opens offline in any browser and prints on A4.
//
// The page holds, in Traditional Chinese and with the figures of the text
// report: an overview (label, file, date, N, K, mean, SD, range, KR-20,
// criterion validity, the disparity coefficient and what its size means), the
// score histogram, the S-P chart, the student diagnosis plot, the item maps,
// every item's option trace with its option table, and the students and items
// that need attention, each with one plain sentence; for a run given the
// test's blueprint, its learning objectives (the grid of content by level,
// a bar per objective against the mastery, and the students who have not
// reached each objective). Every plot has a title, axis labels with units,
// a legend, and its figures in a table beneath it (a `<details>` element).
// CSS and SVG are inline; there are no scripts and no reference to anything
// outside the file, and the fonts are the system's.
//
// The writer draws what the run computed and computes no statistic. A run
// that stopped at a limit or failed still gives a page: the run's message at
// the top, then the sections whose figures the run reached.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/run_result.h"

namespace vodeza {

// The page of `result`; `date_time_text` (UTF-8) as the report's header
// shows it.
std::string HtmlReport(const RunResult& result, std::string_view date_time_text);

// What the run's outcome means for a page of its figures, when the run is
// not complete: why it stopped or failed and that only what it reached is
// shown, or why the file could not be read.
std::optional<std::string> RunOutcomeMessage(const RunResult& result);

// Item numbers as the pages list them: "1、2、3".
std::string ItemList(const std::vector<int32_t>& items);

}  // namespace vodeza
