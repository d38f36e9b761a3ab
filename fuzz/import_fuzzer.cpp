// Arbitrary bytes imported as a table of answers, with the columns detected
// and the key taken from the answers or from row 2. Every input must end in
// a data file or in one of the import's own failures, of the kind its
// problem says and with both its texts; a data file written must be one the
// analysis reads to its end: complete or at a limit, or failing in its
// arithmetic, never at a field it cannot read. Anything else aborts, and so
// does any crash, leak or undefined behaviour the sanitizers see.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "input/table_import.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "import_fuzzer: %s: %s\n", what, detail.c_str());
  std::abort();
}

// A failure of the import: an identity whose kind the error has, an English
// and a Chinese text, and a place where its text names a row.
void CheckFailure(const vodeza::RunError& error) {
  const vodeza::ImportProblem problem = vodeza::ProblemOf(error);
  if (problem == vodeza::ImportProblem::kNone)
    Fail("a failure that is not the import's", error.what());
  if (vodeza::KindOf(problem) != error.Kind()) Fail("a failure of another kind", error.what());
  if (error.EnglishMessage() != error.what() || error.ChineseMessage().empty()) {
    Fail("a failure without its texts", error.what());
  }
  const std::string text = error.what();
  if (text.rfind("row ", 0) == 0 && error.Place().Row == 0) Fail("a row without its place", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vodeza::Table table;
  try {
    table = vodeza::ReadTable(bytes, vodeza::InputEncoding::kAuto);
  } catch (const vodeza::RunError& e) {
    CheckFailure(e);
    return 0;
  }
  for (const char* key : {"row:2", "ABCD"}) {
    vodeza::ImportOptions options;
    options.Key = key;
    options.Label = "fuzz";
    vodeza::ImportOutcome outcome = vodeza::TryImportTable(table, options);
    if (outcome.Error) {
      CheckFailure(*outcome.Error);
      continue;
    }
    const vodeza::ImportedData& imported = outcome.Data;
    vodeza::RunRequest request;
    request.DataBytes = imported.Bytes;
    request.FileName = "fuzz.txt";
    const vodeza::RunResult result = vodeza::AnalyseData(std::move(request)).Result;
    switch (result.Outcome) {
      case vodeza::RunOutcome::kCompleted:
      case vodeza::RunOutcome::kStoppedAtLimit:
        break;
      case vodeza::RunOutcome::kFailed:
        // Field errors read "not an integer: ..." or "not a number: ...".
        if (result.Detail.rfind("not ", 0) == 0)
          Fail("an imported field is unreadable", result.Detail);
        break;
      default:
        // Big5 that is well-formed UTF-8 by chance is read as UTF-8; the import says so.
        if (std::any_of(imported.Choices.begin(), imported.Choices.end(), [](const auto& line) {
              return line.rfind("the data file is also well-formed UTF-8", 0) == 0;
            })) {
          break;
        }
        Fail("an imported data file is unreadable", result.Detail);
    }
  }
  return 0;
}
