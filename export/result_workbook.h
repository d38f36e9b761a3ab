// Every figure of a run as one Excel workbook (.xlsx), written by
// libxlsxwriter: 摘要 (the summary block, KR-20 and the run's outcome), 學生
// and 試題 (the CSV tables, cell for cell), 選項 (each item's option counts
// and rates by group), Rasch 試題 and Rasch 學生 (the model's items and
// students), for a run that offers the two-way table S-P 表 (the 0/1 chart in
// S-P order with the S and P curves drawn as cell borders), 非預期作答 (each
// student's two lists of unexpected answers in one row), with a blueprint 學習目標, 學生學習目標
// and 補救名單 (each objective's students who have not reached it), and last 說明: the colours'
// legend and every column's heading beside its field name.
//
// Each table has one header row of Chinese headings, frozen and with a
// filter, so that sorting and filtering take only the table's own rows; the
// field name of each column (as the CSV header and the JSON document name it)
// stands on 說明, with the legend. Numbers are numbers, each the double the
// CSV's text of it reads back as, shown with the decimals the report shows
// (percents 0.00, proportions 0.00 or as a percent, caution indices 0.00,
// logits 0.00, the item-deleted reliability and the item analysis's figures
// 0.0000); texts are texts, the codes of the students' groups in Chinese. A column with no heading
// of its own is headed by its field name. A table longer than a sheet (Excel's 1048576 rows) ends
// in a row that says how many more rows its CSV file holds. Two workbooks of one run differ only in
// their creation time.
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
// school.html colours them (red 0, yellow 0.5, green 1); with a blueprint
// 學習目標 as the school's objectives.csv holds it, coloured the same way;
// and 說明.
std::string SchoolWorkbook(const School& school);

}  // namespace vodeza
