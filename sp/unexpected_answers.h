// The answers of each student that depart from the S-P pattern.
//
// A row of the S-P chart with score s follows the pattern when it is right
// on exactly its first s columns, the items most of the class answered right.
// Where it departs, a wrong answer among those s columns is an item the
// student was expected to know (該會卻答錯的題), and a right answer after
// them a hard item the student knew (答對的難題). Both lists stand in S-P
// item order, easiest first, with equal numbers right by item number as that
// order has them; so two items of equal number right on either side of the
// s-th column are listed though the caution index counts them as no
// departure.
#pragma once

#include "input/records.h"

namespace vodeza {

// Every student's answers that depart from the pattern, into
// `RunContext::UnexpectedItems`, once the S-P item order stands.
void ListUnexpectedAnswers(RunContext& run);

}  // namespace vodeza
