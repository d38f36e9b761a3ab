// Arbitrary bytes imported as a table of answers, with the columns detected
// and the key taken from the answers or from row 2. Every input must end in
// a data file or in the import's own errors; a data file written must be one
// the analysis reads to its end: complete or at a limit, or failing in its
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vodeza::Table table;
  try {
    table = vodeza::ReadTable(bytes, vodeza::InputEncoding::kAuto);
  } catch (const vodeza::TableError&) {
    return 0;
  }
  for (const char* key : {"row:2", "ABCD"}) {
    vodeza::ImportOptions options;
    options.Key = key;
    options.Label = "fuzz";
    vodeza::ImportedData imported;
    try {
      imported = vodeza::ImportTable(table, options);
    } catch (const vodeza::ImportError&) {
      continue;
    }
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
