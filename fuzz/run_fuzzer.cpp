// The whole analysis run on arbitrary bytes as the data file. Every input must
// end in one of the run's defined ways: complete (up to progress 100), failed
// with its error and the partial report, stopped at a limit with its message,
// or unreadable for a UTF-8 character that has no code page 950 form.
// Anything else aborts, and so does any crash, leak or undefined
// behaviour the sanitizers see.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "run_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using vodeza::ErrorKind;
  using vodeza::RunOutcome;
  vodeza::RunRequest request;
  request.DataBytes = std::string(reinterpret_cast<const char*>(data), size);
  request.FileName = "fuzz.txt";
  request.DateTimeText = "2026/12/15 9:30:00";
  const vodeza::RunOutput output = vodeza::AnalyseData(std::move(request));
  const vodeza::RunResult& result = output.Result;
  const auto& error = result.Error;

  // The header (file name, date, 25 banner lines) always stands.
  if (output.Report.size() < 27) Fail("the report lost its header");
  switch (result.Outcome) {
    case RunOutcome::kCompleted:
      if (error) Fail("an error in a complete run");
      if (result.LastStage != vodeza::Stage::kComplete) Fail("a completed run short of its end");
      break;
    case RunOutcome::kFailed:
      if (!error || error->Kind() == ErrorKind::kLimit) Fail("a failure without its error");
      break;
    case RunOutcome::kStoppedAtLimit:
      if (!error || error->Kind() != ErrorKind::kLimit) Fail("a limit without its message");
      break;
    case RunOutcome::kUnreadable:
      // A UTF-8 file with a character that has no code page 950 form.
      if (!error || (error->Kind() != ErrorKind::kEncoding && error->Kind() != ErrorKind::kFile))
        Fail("not the reason the bytes cannot be read");
      if (output.Report.size() != 27) Fail("more than the header before the reading");
      break;
    case RunOutcome::kCancelled:
      Fail("a cancelled run with data given");
  }
  return 0;
}
