// The answers of each student that depart from the S-P pattern.
//
// A row of the S-P chart with score s follows the pattern when it is right
// on exactly its first s columns, the s items the class answered right most
// often. Where it departs, a wrong answer among those s columns is an item the
// student's score says they should know (依你的分數應該會、卻答錯的題), and
// a right answer after them one it says is hard for them
// (依你的分數不容易、卻答對的題): both relative to the student's score,
// whatever share of the class knew the item. Both lists stand in S-P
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
