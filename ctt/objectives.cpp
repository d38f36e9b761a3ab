#include "ctt/objectives.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/numeric.h"

namespace vodeza {
namespace {

// The objectives of dimension `d`: its values in the order the blueprint
// first gives them, kUnclassified last when an item has none. `values[j]`
// is item j + 1's value in the dimension.
std::vector<Objective> ObjectivesOf(int32_t d, const std::vector<std::string>& values,
                                    const Blueprint& blueprint) {
  std::vector<std::string> names;
  for (const BlueprintItem& item : blueprint.Items) {
    const std::string& value = item.Values[static_cast<size_t>(d)];
    if (!value.empty() && std::find(names.begin(), names.end(), value) == names.end()) {
      names.push_back(value);
    }
  }
  const std::string unclassified(kUnclassified);
  const bool any_unplaced =
      std::any_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); });
  if (any_unplaced && std::find(names.begin(), names.end(), unclassified) == names.end()) {
    names.push_back(unclassified);
  }
  std::vector<Objective> objectives;
  for (const std::string& name : names) {
    Objective objective;
    objective.Dimension = d;
    objective.Name = name;
    for (size_t j = 0; j < values.size(); ++j) {
      const bool unplaced = values[j].empty() && name == unclassified;
      if (values[j] == name || unplaced) objective.Items.push_back(static_cast<int32_t>(j) + 1);
    }
    objectives.push_back(std::move(objective));
  }
  return objectives;
}

// The right answers in `items` over N x items, x 100, as an item's percent
// right is NumRight / N x 100.
Extended PercentRight(const RunContext& run, const std::vector<int32_t>& items) {
  if (items.empty()) return kNaN;
  int64_t right = 0;
  for (const int32_t item : items) right += run.Items[static_cast<size_t>(item) - 1].NumRight;
  return Divide(static_cast<Extended>(right), static_cast<Extended>(run.N()) * items.size()) * 100;
}

// KR-20 of the subscore of `items`, computed as the test's (ctt/reliability):
// the sum of pq and the variance kept in single precision, the variance
// summed over the students in S-P order about the single-precision mean.
Extended SubscoreKr20(const RunContext& run, const std::vector<int32_t>& items,
                      const std::vector<int32_t>& subscores) {
  if (items.size() < 2) return kNaN;
  try {
    const Extended n = run.N();
    float t = 0;
    for (const int32_t item : items) {
      const Extended p = Divide(run.Items[static_cast<size_t>(item) - 1].NumRight, n);
      t = Single(p * (1 - p) + t);
    }
    int64_t sum = 0;
    for (const int32_t score : subscores) sum += score;
    const float mean = Single(Divide(static_cast<Extended>(sum), n));
    float v = 0;
    for (const int32_t i : run.SpStudents) {
      const Extended d = static_cast<Extended>(subscores[static_cast<size_t>(i)]) - mean;
      v = Single(d * d + v);
    }
    v = Single(Divide(v, n));
    const Extended k = static_cast<Extended>(items.size());
    return Divide(k, k - 1) * (1 - Divide(t, v));
  } catch (const RunError&) {
    return kNaN;  // every student with one subscore while the items vary: no ratio
  }
}

}  // namespace

void ComputeObjectives(RunContext& run, const Blueprint& blueprint, double mastery) {
  ObjectiveFigures& figures = run.Objectives;
  figures = ObjectiveFigures{};
  figures.Mastery = mastery;
  figures.Dimensions = blueprint.Dimensions;
  const auto k = static_cast<size_t>(run.K());
  figures.Descriptions.assign(k, std::string());
  std::vector<std::vector<std::string>> values(blueprint.Dimensions.size(),
                                               std::vector<std::string>(k));
  for (const BlueprintItem& item : blueprint.Items) {
    const auto j = static_cast<size_t>(item.ItemNo) - 1;
    for (size_t d = 0; d < values.size(); ++d) values[d][j] = item.Values[d];
    figures.Descriptions[j] = item.Description;
  }
  for (size_t d = 0; d < values.size(); ++d) {
    for (Objective& objective : ObjectivesOf(static_cast<int32_t>(d), values[d], blueprint)) {
      figures.Objectives.push_back(std::move(objective));
    }
  }

  // Every student's right answers on every objective, objective by objective.
  const size_t n = run.Students.size();
  figures.Students.assign(n, StudentObjectives{});
  std::vector<int32_t> subscores(n);
  for (size_t o = 0; o < figures.Objectives.size(); ++o) {
    Objective& objective = figures.Objectives[o];
    const auto items = static_cast<int32_t>(objective.Items.size());
    // Compared in whole right answers, so that 3 of 5 reaches 60 exactly.
    const auto reaches = [&](int32_t right) {
      return static_cast<Extended>(right) * 100 >= static_cast<Extended>(mastery) * items;
    };
    // The mastery is at most 100: every item right reaches it.
    while (objective.RightToReach < items && !reaches(objective.RightToReach)) {
      ++objective.RightToReach;
    }
    for (size_t s = 0; s < n; ++s) {
      const std::string_view scored = run.Scored(run.Students[s]);
      int32_t right = 0;
      for (const int32_t item : objective.Items) right += scored[item - 1] == '1';
      subscores[s] = right;
      StudentObjective standing;
      standing.Objective = static_cast<int32_t>(o);
      standing.Right = right;
      standing.Items = items;
      standing.Percent = Divide(right, items) * 100;
      standing.Reached = reaches(right);
      objective.ReachedCount += standing.Reached;
      if (!standing.Reached) figures.Students[s].NotReached.push_back(standing.Objective);
      figures.Students[s].Objectives.push_back(standing);
    }
    objective.PercentRight = PercentRight(run, objective.Items);
    objective.Kr20 = SubscoreKr20(run, objective.Items, subscores);
    Extended caution = 0;
    for (const int32_t item : objective.Items) caution += run.Items[item - 1].Caution;
    objective.MeanCaution = caution / items;
  }

  if (figures.Dimensions.size() != 2) return;
  for (size_t c = 0; c < figures.Objectives.size(); ++c) {
    if (figures.Objectives[c].Dimension != 0) continue;
    for (size_t l = 0; l < figures.Objectives.size(); ++l) {
      if (figures.Objectives[l].Dimension != 1) continue;
      BlueprintCell cell;
      cell.Content = static_cast<int32_t>(c);
      cell.Level = static_cast<int32_t>(l);
      const std::vector<int32_t>& level = figures.Objectives[l].Items;
      for (const int32_t item : figures.Objectives[c].Items) {
        if (std::binary_search(level.begin(), level.end(), item)) cell.Items.push_back(item);
      }
      cell.PercentRight = PercentRight(run, cell.Items);
      figures.Grid.push_back(std::move(cell));
    }
  }
}

}  // namespace vodeza
