#include "input/run_result.h"

namespace vodeza {

std::string_view OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCancelled:
      return "cancelled";
    case RunOutcome::kUnreadable:
      return "unreadable";
    case RunOutcome::kStoppedAtLimit:
      return "stopped_at_limit";
    case RunOutcome::kFailed:
      return "failed";
    case RunOutcome::kCompleted:
      return "completed";
  }
  return "failed";
}

int ExitStatusOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCompleted:
      return kExitOk;
    case RunOutcome::kFailed:
      return kExitRunError;
    case RunOutcome::kStoppedAtLimit:
      return kExitLimit;
    case RunOutcome::kUnreadable:
    case RunOutcome::kCancelled:
      break;
  }
  return kExitUsage;
}

int ProgressOf(Stage stage) {
  switch (stage) {
    case Stage::kNone:
      return 0;
    case Stage::kLoaded:
      return 10;
    case Stage::kItemStatistics:
      return 20;
    case Stage::kScoreFrequencies:
      return 25;
    case Stage::kCriterion:
      return 30;
    case Stage::kStudentOrder:
      return 35;
    case Stage::kMiddleGroup:
      return 40;
    case Stage::kHighGroup:
      return 45;
    case Stage::kGroups:
      return 50;
    case Stage::kItemOrder:
      return 60;
    case Stage::kItemRanks:
      return 65;
    case Stage::kCumulativeCounts:
      return 70;
    case Stage::kSpArea:
      return 75;
    case Stage::kDisparity:
      return 80;
    case Stage::kStudentCaution:
      return 85;
    case Stage::kTwoWayTable:
      return 90;
    case Stage::kItemCaution:
      return 95;
    case Stage::kSummary:
      return 97;
    case Stage::kComplete:
      return 100;
  }
  return 0;
}

}  // namespace vodeza
