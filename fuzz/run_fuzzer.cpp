// The whole analysis run on arbitrary bytes as the data file. Every input must
// end in one of the run's defined ways: complete (with the completion message
// or the offer to save), the error message with the partial report, a limit
// message, or the reason a UTF-8 file cannot be read as code page 950.
// Anything else aborts, and so does any crash, leak or undefined
// behaviour the sanitizers see.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/run.h"
#include "tests/support/scripted_host.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "run_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vodeza::RunOutcome;
  vodeza::testing::ScriptedHost host;
  host.DataFile = "fuzz.txt";
  host.DataBytes = std::string(reinterpret_cast<const char*>(data), size);
  vodeza::Lines report, graph_data;
  const vodeza::RunResult result = vodeza::RunAnalysis(host, report, graph_data);

  // The header (file name, date, 25 banner lines) always stands.
  if (report.size() < 27) Fail("the report lost its header");
  switch (result.Outcome) {
    case RunOutcome::kCompleted:
      if (!host.Errors.empty()) Fail("an error message in a complete run");
      if (host.Messages.size() + host.Questions.size() != 1) Fail("no single end of the run");
      if (host.Progress.empty() || host.Progress.back() != 100) Fail("progress short of 100");
      break;
    case RunOutcome::kFailed:
      if (host.Errors.size() != 1) Fail("not one error message");
      if (!host.Messages.empty() || !host.Questions.empty()) Fail("a message after the error");
      break;
    case RunOutcome::kStoppedAtLimit:
      if (host.Messages.size() != 1 || !host.Errors.empty()) Fail("not one limit message");
      break;
    case RunOutcome::kUnreadable:
      // A UTF-8 file with a character that has no code page 950 form.
      if (host.SystemErrors.size() != 1 || !host.Errors.empty()) Fail("not one reason");
      if (report.size() != 27) Fail("more than the header before the reading");
      break;
    case RunOutcome::kCancelled:
      Fail("a cancelled run with a file chosen");
  }
  return 0;
}
