// Mastery by learning objective: the test's blueprint joined to the scored
// answers.
//
// Each value of each dimension of the blueprint is an objective, with its
// items; the items the blueprint does not place in a dimension form its
// objective kUnclassified. For each objective the class's percent right, the
// fewest of its items right that reach the mastery percent, the students who
// reach it, the KR-20 of its subscore (as the
// test's KR-20 is computed: single-precision sums, the variance over the
// students in S-P order) and the mean caution index of its items; with two
// dimensions the grid of content by level; and for each student the right
// answers and percent on every objective and the objectives not reached.
#pragma once

#include "input/blueprint.h"
#include "input/records.h"

namespace vodeza {

// run.Objectives from the blueprint, whose items are all items of the run
// (CheckBlueprintItems). Needs the items' caution indices; raises nothing
// of the run's own: a KR-20 that cannot be computed is NaN.
void ComputeObjectives(RunContext& run, const Blueprint& blueprint, double mastery);

}  // namespace vodeza
