// The school's files: its two tables as CSV and one self-contained HTML page.
//
// `classes.csv` has one row per class (its name, examinees, mean, SD, KR-20,
// disparity coefficient, and how many students fall in each caution class),
// `items.csv` one row per item (its number, its key, the proportion correct
// over the school, then one column per class named by the class). Both are
// UTF-8 with a byte-order mark and CR LF line ends, and write numbers as the
// JSON and CSV export does: the shortest decimal that reads back as the
// value; a figure that could not be computed is an empty field.
//
// The page says first when a difference between classes is within chance
// (less than about twice its standard error), then shows a heat map of the
// proportions correct, class by item, its scale in percent below it and its
// numbers in a table that opens below that (an item whose key some class's
// answers make likely wrong marked ※ in both, and named once with its classes
// between them); the class table, a figure that
// cannot be computed as "—" with the reason under the table; and only the
// items where a class differs from the other classes by more than chance
// (School::Differences). With a blueprint, a heat map of the objectives'
// percents right, class by objective, follows the items' as a table whose
// cells show their percents (and `objectives.csv` holds its figures). It
// loads nothing and runs no script; printed, a heading stays with what
// follows it.
#pragma once

#include <string>

#include "ctt/school.h"
#include "export/cell_table.h"

namespace vodeza {

// The two tables as cells, as the CSV files and the school's workbook hold them.
CellTable ClassesTable(const School& school);
CellTable SchoolItemsTable(const School& school);
// With a blueprint: one row per objective (its dimension, its name, its items
// as "1 2 3", the percent right over the school), then one column per class.
CellTable SchoolObjectivesTable(const School& school);

std::string ClassesCsv(const School& school);
std::string SchoolItemsCsv(const School& school);
std::string SchoolObjectivesCsv(const School& school);
std::string SchoolHtml(const School& school);

}  // namespace vodeza
