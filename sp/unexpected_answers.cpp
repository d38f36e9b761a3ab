#include "sp/unexpected_answers.h"

namespace vodeza {

void ListUnexpectedAnswers(RunContext& run) {
  const size_t k = run.SpItems.size();
  for (Student& student : run.Students) {
    const std::string_view scored = run.Scored(student);
    const auto s = static_cast<size_t>(student.Score);
    student.UnexpectedWrong.clear();
    student.UnexpectedRight.clear();
    for (size_t p = 0; p < k; ++p) {
      const int32_t j = run.SpItems[p];
      const bool right = scored[static_cast<size_t>(j)] == '1';
      if (p < s && !right) student.UnexpectedWrong.push_back(j);
      if (p >= s && right) student.UnexpectedRight.push_back(j);
    }
  }
}

}  // namespace vodeza
