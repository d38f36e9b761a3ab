#include <iostream>

#include "base/files.h"
#include "base/text.h"
#include "cli/commands.h"
#include "input/table_import.h"

namespace vodeza::cli {
namespace {

// A key given as a file: its text, any byte-order mark and line breaks dropped.
std::string KeyFromFile(const std::filesystem::path& path) {
  std::string text = ReadFileBytes(path);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) text = ToUtf8(text);
  std::string key;
  for (const char c : text) {
    if (c != '\r' && c != '\n') key += c;
  }
  return key;
}

}  // namespace

int Import(const ImportCommandOptions& command) {
  ImportOptions options = command.Import;
  Table table;
  try {
    if (options.Key.rfind("row:", 0) != 0 && !options.Key.empty() &&
        std::filesystem::is_regular_file(options.Key)) {
      options.Key = KeyFromFile(options.Key);
    }
    if (command.VersionFile) {
      options.Versions = ParseVersionMap(ReadFileBytes(*command.VersionFile));
    }
    table = ReadTable(ReadFileBytes(command.TableFile), command.TableEncoding);
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot read " << e.what() << '\n';
    return kExitUsage;
  } catch (const ImportError& e) {
    std::cerr << "vodeza-cli: " << e.what() << '\n';
    return kExitUsage;
  } catch (const TableError& e) {
    std::cerr << "vodeza-cli: " << command.TableFile.string() << ", " << e.what() << '\n';
    return kExitRunError;
  }

  ImportedData data;
  try {
    data = ImportTable(table, options);
  } catch (const ImportError& e) {
    for (const auto& line : e.Choices) std::cout << line << '\n';
    std::cout.flush();
    std::cerr << "vodeza-cli: " << e.what() << "; nothing written\n";
    return e.kind() == ImportError::kBadRow ? kExitRunError : kExitUsage;
  }
  for (const auto& line : data.Choices) std::cout << line << '\n';
  for (const auto& line : data.Skipped) std::cerr << "vodeza-cli: left out " << line << '\n';
  try {
    WriteOutputFile(command.DataFile, data.Bytes);
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot write the data file: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace vodeza::cli
