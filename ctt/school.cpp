#include "ctt/school.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "ctt/item_analysis.h"

namespace vodeza {

ClassFigures FiguresOfClass(std::string name, const RunContext& run) {
  ClassFigures figures;
  figures.Name = std::move(name);
  figures.Examinees = run.N();
  figures.Mean = run.Totals.MeanScore;
  figures.Sd = run.Totals.SdSample;
  figures.Kr20 = run.Summary.InternalConsistency;
  figures.Disparity = run.DisparityCoefficient;
  for (const Student& student : run.Students) {
    ++figures.CautionCounts[static_cast<size_t>(student.Class)];
  }
  figures.NumRight.reserve(run.Items.size());
  figures.P.reserve(run.Items.size());
  for (const Item& item : run.Items) {
    figures.Key += item.Key;
    figures.NumRight.push_back(item.NumRight);
    figures.P.push_back(item.P);
    if (LikelyMiskeyedChoice(item)) figures.LikelyMiskeyed.push_back(item.ItemNo);
  }
  for (const Objective& objective : run.Objectives.Objectives) {
    figures.Objectives.push_back(
        {run.Objectives.Dimensions[static_cast<size_t>(objective.Dimension)], objective.Name,
         objective.Items, objective.PercentRight});
  }
  return figures;
}

bool SameTest(const ClassFigures& a, const ClassFigures& b) {
  auto same_objective = [](const ClassObjective& x, const ClassObjective& y) {
    return x.Dimension == y.Dimension && x.Name == y.Name && x.Items == y.Items;
  };
  return a.NumRight.size() == b.NumRight.size() && a.Key == b.Key &&
         std::equal(a.Objectives.begin(), a.Objectives.end(), b.Objectives.begin(),
                    b.Objectives.end(), same_objective);
}

Extended ProportionStandardError(Extended p, int64_t n) {
  return n > 0 ? std::sqrt(p * (1 - p) / n) : 0;
}

namespace {

// Whether a right of b and c right of d differ by more than twice the
// standard error of the difference under the hypothesis that both classes
// share one proportion, the pooled p = (a + c) / (b + d):
// (a/b - c/d)^2 > 4 p (1 - p) (1/b + 1/d), which times b^2 d^2 (b + d) is
// (a d - c b)^2 (b + d) > 4 (a + c) (b + d - a - c) b d, in whole numbers.
// With at most kMaxExaminees in a class and a school of fewer than 10^8
// examinees, every product stays below 10^33, well inside 128 bits.
bool BeyondChance(int64_t a, int64_t b, int64_t c, int64_t d) {
  __extension__ typedef __int128 Wide;
  const Wide apart = static_cast<Wide>(a) * d - static_cast<Wide>(c) * b;
  const Wide left = apart * apart * (b + d);
  const Wide right = 4 * static_cast<Wide>(a + c) * (b + d - a - c) * b * d;
  return left > right;
}

}  // namespace

School SchoolOf(std::vector<ClassFigures> classes) {
  School school;
  school.Classes = std::move(classes);
  if (school.Classes.empty()) return school;
  const ClassFigures& first = school.Classes.front();
  const int64_t examinees =
      std::accumulate(school.Classes.begin(), school.Classes.end(), int64_t{0},
                      [](int64_t sum, const ClassFigures& c) { return sum + c.Examinees; });
  std::vector<int64_t> total_right;
  for (size_t j = 0; j < first.NumRight.size(); ++j) {
    int64_t right = 0;
    for (const ClassFigures& c : school.Classes) right += c.NumRight[j];
    total_right.push_back(right);
    SchoolItem item;
    item.ItemNo = static_cast<int32_t>(j + 1);
    item.Key = first.Key.substr(j, 1);  // one column of the key line per item
    item.All = examinees > 0 ? static_cast<Extended>(right) / examinees : 0;
    for (size_t c = 0; c < school.Classes.size(); ++c) {
      const std::vector<int32_t>& miskeyed = school.Classes[c].LikelyMiskeyed;
      if (std::binary_search(miskeyed.begin(), miskeyed.end(), item.ItemNo)) {
        item.LikelyMiskeyedIn.push_back(c);
      }
    }
    school.Items.push_back(std::move(item));
  }
  for (const ClassObjective& objective : first.Objectives) {
    int64_t right = 0;
    for (const ClassFigures& c : school.Classes) {
      for (const int32_t item : objective.Items) right += c.NumRight[static_cast<size_t>(item) - 1];
    }
    const int64_t answers = examinees * static_cast<int64_t>(objective.Items.size());
    school.Objectives.push_back({objective.Dimension, objective.Name, objective.Items,
                                 answers > 0 ? static_cast<Extended>(right) / answers * 100 : 0});
  }
  for (const ClassFigures& c : school.Classes) {
    std::vector<Extended> errors;
    for (const Extended p : c.P) errors.push_back(ProportionStandardError(p, c.Examinees));
    school.StandardErrors.push_back(std::move(errors));
  }
  for (size_t c = 0; c < school.Classes.size(); ++c) {
    const ClassFigures& figures = school.Classes[c];
    const int64_t others = examinees - figures.Examinees;
    if (others <= 0) continue;
    struct Found {
      ClassDifference Difference;
      // |a d - c b|: the difference times b d, which is the same for every item
      int64_t Apart = 0;
    };
    std::vector<Found> found;
    for (size_t j = 0; j < school.Items.size(); ++j) {
      const int64_t own_right = figures.NumRight[j];
      const int64_t others_right = total_right[j] - own_right;
      if (!BeyondChance(own_right, figures.Examinees, others_right, others)) continue;
      const Extended others_p = static_cast<Extended>(others_right) / others;
      const Extended pooled = static_cast<Extended>(total_right[j]) / examinees;
      const Extended margin = 2 * std::sqrt(pooled * (1 - pooled) *
                                            (1 / static_cast<Extended>(figures.Examinees) +
                                             1 / static_cast<Extended>(others)));
      const int64_t apart = own_right * others - others_right * figures.Examinees;
      found.push_back(
          {{c, j, others_p, figures.P[j] - others_p, margin}, apart < 0 ? -apart : apart});
    }
    const size_t kept = std::min(kDifferencesPerClass, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<ptrdiff_t>(kept), found.end(),
                      [](const Found& a, const Found& b) {
                        return a.Apart != b.Apart ? a.Apart > b.Apart
                                                  : a.Difference.Item < b.Difference.Item;
                      });
    for (size_t i = 0; i < kept; ++i) school.Differences.push_back(found[i].Difference);
  }
  return school;
}

}  // namespace vodeza
