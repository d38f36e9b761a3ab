#include "ctt/school.h"

#include <algorithm>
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

School SchoolOf(std::vector<ClassFigures> classes) {
  School school;
  school.Classes = std::move(classes);
  if (school.Classes.empty()) return school;
  const ClassFigures& first = school.Classes.front();
  const int64_t examinees =
      std::accumulate(school.Classes.begin(), school.Classes.end(), int64_t{0},
                      [](int64_t sum, const ClassFigures& c) { return sum + c.Examinees; });
  for (size_t j = 0; j < first.NumRight.size(); ++j) {
    int64_t right = 0;
    for (const ClassFigures& c : school.Classes) right += c.NumRight[j];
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
  for (size_t c = 0; c < school.Classes.size(); ++c) {
    std::vector<ClassDifference> differences;
    for (size_t j = 0; j < school.Items.size(); ++j) {
      differences.push_back({c, j, school.Classes[c].P[j] - school.Items[j].All});
    }
    const size_t kept = std::min(kDifferencesPerClass, differences.size());
    std::partial_sort(differences.begin(), differences.begin() + kept, differences.end(),
                      [](const ClassDifference& a, const ClassDifference& b) {
                        const Extended da = a.Difference < 0 ? -a.Difference : a.Difference;
                        const Extended db = b.Difference < 0 ? -b.Difference : b.Difference;
                        return da != db ? da > db : a.Item < b.Item;
                      });
    school.Differences.insert(school.Differences.end(), differences.begin(),
                              differences.begin() + kept);
  }
  return school;
}

}  // namespace vodeza
