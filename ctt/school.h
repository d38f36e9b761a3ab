// The school over its classes: the figures of each class that one school view
// sets side by side, and the proportions correct of every item over the whole
// school and in each class.
//
// A class's figures are taken from the records of its completed run, as its
// report prints them (the same single and extended values), so that every
// figure of the school's tables reads as the class's own report. The school is
// computed once over classes that share the test (the item count and the key);
// its writers only format it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/checked.h"
#include "base/numeric.h"
#include "input/records.h"

namespace vodeza {

// The caution classes of students, in the order the school's tables show them.
inline constexpr size_t kCautionClasses = 6;

// An objective of the test's blueprint as one class reached it.
struct ClassObjective {
  std::string Dimension;       // UTF-8
  std::string Name;            // UTF-8
  std::vector<int32_t> Items;  // item numbers, ascending
  Extended PercentRight = 0;   // as the class's objectives give it
};

struct ClassFigures {
  std::string Name;  // the class's name (UTF-8): its data file's name without the extension
  int32_t Examinees = 0;
  float Mean = 0;                                        // the report's average score
  double Sd = 0;                                         // the report's SD (denominator N - 1)
  Checked<Extended> Kr20;                                // the report's internal consistency
  float Disparity = 0;                                   // the report's disparity coefficient
  std::array<int32_t, kCautionClasses> CautionCounts{};  // students in A, A', B, B', C, C'
  std::string Key;                // the key line's answers, one byte per item
  std::vector<int32_t> NumRight;  // per item, in item order
  std::vector<Extended> P;        // proportion correct per item, as the class's report
  // The items whose key the class's answers make likely wrong
  // (LikelyMiskeyedChoice), by number, ascending.
  std::vector<int32_t> LikelyMiskeyed;
  // The objectives of the blueprint, in the run's order; none without one.
  std::vector<ClassObjective> Objectives;
};

// The figures of a class from the records of its completed run.
ClassFigures FiguresOfClass(std::string name, const RunContext& run);

// Whether two classes took the same test: the same item count and key, and
// the same objectives when they were given a blueprint.
bool SameTest(const ClassFigures& a, const ClassFigures& b);

struct SchoolItem {
  int32_t ItemNo = 0;
  std::string Key;   // the keyed answer (code page 950)
  Extended All = 0;  // proportion correct over every examinee of the school
  // The classes (indices into School::Classes) whose answers make its key
  // likely wrong.
  std::vector<size_t> LikelyMiskeyedIn;
};

// The standard error of a proportion p over n examinees, sqrt(p (1 - p) / n):
// how far a class's proportion correct may stray by chance alone.
Extended ProportionStandardError(Extended p, int64_t n);

// An item where a class stands apart from the school's other classes by more
// than chance.
struct ClassDifference {
  size_t Class = 0;         // index into School::Classes
  size_t Item = 0;          // index into School::Items
  Extended Others = 0;      // the proportion correct of the other classes together
  Extended Difference = 0;  // the class's proportion correct less Others
  // Twice the standard error of the difference were both groups alike,
  // 2 sqrt(p (1 - p) (1/n1 + 1/n2)) of their pooled proportion p: a smaller
  // difference is chance. Pooled, a class at 0% or 100% still has a margin.
  Extended Margin = 0;
};

// An objective of the blueprint over the whole school.
struct SchoolObjective {
  std::string Dimension;  // UTF-8
  std::string Name;       // UTF-8
  std::vector<int32_t> Items;
  // Every examinee's right answers in its items over examinees x items, x 100.
  Extended All = 0;
};

// The most items a school view lists for each class: its largest differences
// beyond chance.
inline constexpr size_t kDifferencesPerClass = 3;

struct School {
  std::vector<ClassFigures> Classes;  // in the order given
  std::vector<SchoolItem> Items;      // in item order
  // The standard error of each class's proportion correct on each item,
  // [class][item].
  std::vector<std::vector<Extended>> StandardErrors;
  // For each class in turn the items where its proportion correct differs
  // from the other classes' together by more than Margin (either way), at most
  // kDifferencesPerClass, largest first, the lower item number first among
  // equal ones. Which differences go beyond chance, and their order, are
  // decided on the counts in whole numbers, so that every machine lists the
  // same; a school of one class has none.
  std::vector<ClassDifference> Differences;
  // The objectives, when the classes were given a blueprint; the classes'
  // own are in their figures, in the same order.
  std::vector<SchoolObjective> Objectives;
};

// The school over classes that all took the same test (SameTest); no class
// gives an empty school.
School SchoolOf(std::vector<ClassFigures> classes);

}  // namespace vodeza
