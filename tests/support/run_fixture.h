// Runs the analysis on data written by a test and keeps what it produced.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "engine/run.h"
#include "tests/support/scripted_host.h"

namespace vodeza::testing {

// A file in a fresh folder under the system's temporary folder, removed with
// the fixture.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vodeza-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
    const auto file = path_ / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Data file text from UTF-8 lines: converted to code page 950, CR LF ends.
inline std::string DataFile(const std::vector<std::string>& utf8_lines) {
  std::string bytes;
  for (const auto& line : utf8_lines) bytes += Big5(line) + "\r\n";
  return bytes;
}

struct RunOutput {
  RunResult Result;
  Lines Report;  // code page 950
  Lines GraphData;
  ScriptedHost Host;

  // The report lines from `first` (0-based) on, as UTF-8.
  std::vector<std::string> Utf8(size_t first = 0, size_t count = std::string::npos) const {
    std::vector<std::string> out;
    for (size_t i = first; i < Report.size() && out.size() < count; ++i) {
      out.push_back(ToUtf8(Report[i]));
    }
    return out;
  }
  // Index of the first report line equal to `utf8`, or npos.
  size_t Find(std::string_view utf8) const {
    const std::string big5 = Big5(utf8);
    for (size_t i = 0; i < Report.size(); ++i) {
      if (Report[i] == big5) return i;
    }
    return std::string::npos;
  }
};

// Runs on `bytes` as the chosen data file; `script` may set the host's answers.
template <typename Script>
RunOutput RunOn(std::string_view bytes, Script script) {
  TempDir dir;
  RunOutput out;
  out.Host.DataFile = dir.Write("data.txt", bytes);
  script(out.Host);
  out.Result = RunAnalysis(out.Host, out.Report, out.GraphData);
  return out;
}

inline RunOutput RunOn(std::string_view bytes) {
  return RunOn(bytes, [](ScriptedHost&) {});
}

}  // namespace vodeza::testing
