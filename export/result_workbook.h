// Every figure of a run as one Excel workbook (.xlsx), written by
// libxlsxwriter: 摘要 (the summary block and KR-20), 學生 and 試題 (the CSV
// tables, cell for cell), 選項 (each item's option counts by group), Rasch
// (the model's items and students) and, for a run that offers the two-way
// table, S-P 表 (the 0/1 chart in S-P order with the S and P curves drawn as
// cell borders).
//
// Numbers are numbers, each the double the CSV's text of it reads back as;
// texts are texts. Header rows are frozen, columns sized to their headers,
// the caution classes and marks coloured, with a legend. Two workbooks of
// one run differ only in their creation time.
#pragma once

#include <string>

#include "ctt/school.h"
#include "input/run_result.h"

namespace vodeza {

// The workbook's bytes. Throws std::system_error when the library cannot
// write it.
std::string ResultWorkbook(const RunResult& result);

// The school's workbook: 班級 and 試題 as classes.csv and items.csv hold
// them, each class's proportions correct coloured as the heat map of
// school.html colours them (red 0, yellow 0.5, green 1).
std::string SchoolWorkbook(const School& school);

}  // namespace vodeza
