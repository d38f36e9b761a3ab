#include "sp/unexpected_answers.h"

#include "base/files.h"

namespace vodeza {

void ListUnexpectedAnswers(RunContext& run) {
  const size_t k = run.SpItems.size();
  const int32_t* const order = run.SpItems.data();
  // Each student's count first, so that the lists fill one block sized to
  // them: as many right answers lie after the first Score columns as wrong
  // ones lie within them.
  size_t total = 0;
  for (Student& student : run.Students) {
    const char* const scored = run.Scored(student).data();
    const auto s = static_cast<size_t>(student.Score);
    int32_t wrong = 0;
    for (size_t p = 0; p < s; ++p) wrong += scored[order[p]] != '1';
    student.UnexpectedFirst = static_cast<int32_t>(total);
    student.UnexpectedCount = wrong;
    total += 2 * static_cast<size_t>(wrong);
  }
  // Every item is written at the end of the lists and kept there only when
  // it departs, which costs no branch; one spare place takes the last write.
  std::vector<int32_t>& items = run.UnexpectedItems;
  items.clear();
  items.reserve(total + 1);
  PrefaultBlock(items.data(), (total + 1) * sizeof(int32_t));
  items.resize(total + 1);
  int32_t* out = items.data();
  for (const Student& student : run.Students) {
    if (student.UnexpectedCount == 0) continue;
    const char* const scored = run.Scored(student).data();
    const auto s = static_cast<size_t>(student.Score);
    for (size_t p = 0; p < s; ++p) {
      *out = order[p];
      out += scored[order[p]] != '1';
    }
    for (size_t p = s; p < k; ++p) {
      *out = order[p];
      out += scored[order[p]] == '1';
    }
  }
  items.resize(total);
}

}  // namespace vodeza
