// The S-P section's title and its two caution tables.
#pragma once

#include <string_view>

#include "input/records.h"

namespace vodeza {

// A mark as the tables print it: "**", "* " or "  ".
std::string_view CautionMarkText(CautionMark mark);
// A class as the tables print it: "A ", "A'", "B ", "B'", "C " or "C'".
std::string_view CautionClassText(CautionClass caution_class);

// The five title lines of the S-P section.
void WriteSpTitle(const RunContext& run);

// The student caution table, students in input order.
void WriteStudentCautionTable(const RunContext& run);

// The item caution table, items in item-number order. An item whose
// reliability with the item deleted raised the run's error stops the table
// there, with the rows before it in the report.
void WriteItemCautionTable(const RunContext& run);

}  // namespace vodeza
