// Arbitrary bytes read as an Excel workbook, the first sheet and a sheet by
// name. Every input must end in a table or in one of the import's own
// failures of a table (kTable), with both its texts; anything else aborts,
// and so does any crash, leak or undefined behaviour the sanitizers see, or
// a read past the workbook's caps. The seeds are workbooks: the fuzzer
// mostly mutates real zip structures and XML.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/import_problem.h"
#include "input/workbook_reader.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "workbook_fuzzer: %s: %s\n", what, detail.c_str());
  std::abort();
}

void Read(std::string_view bytes, const std::string& sheet) {
  try {
    const vodeza::Table table = vodeza::ReadWorkbook(bytes, sheet);
    if (!table.Utf8) Fail("a workbook's table not in UTF-8", "");
  } catch (const vodeza::RunError& e) {
    const vodeza::ImportProblem problem = vodeza::ProblemOf(e);
    if (problem == vodeza::ImportProblem::kNone)
      Fail("a failure that is not the import's", e.what());
    if (e.Kind() != vodeza::ErrorKind::kTable) Fail("a failure that is not the table's", e.what());
    if (e.EnglishMessage().empty() || e.ChineseMessage().empty()) Fail("a text missing", e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Read(bytes, {});
  Read(bytes, "2");
  return 0;
}
