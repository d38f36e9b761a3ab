// Building the records of a run and scoring every examinee against the key.
#pragma once

#include <string>
#include <string_view>

#include "input/records.h"

namespace vodeza {

// For every character of the key line, "1" when the response at that position
// equals it exactly, else "0"; then the number of "1" in decimal.
std::string ScoreResponses(std::string_view key_line, std::string_view responses);

// Adds one examinee's score (and criterion) to the running totals.
void AddExaminee(RunTotals& totals, const Student& student, bool with_criterion);

// Builds the item records and one scored student record per examinee line,
// gathering the running totals. Raises an input error for an options character
// that is not a digit, a criterion field that is not a number, a key line
// shorter than the number of items, and for a file the run cannot analyse:
// no items, a negative ID length, no examinee lines; each at its place.
void LoadExaminees(RunContext& run);

}  // namespace vodeza
