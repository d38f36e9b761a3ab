// Reading and writing files in tests, with the standard library alone: a test
// of the program's own file code is never checked against that code.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vodeza::testing {

// The bytes of a file; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes `bytes` as the whole of a file.
inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

#ifdef VODEZA_EXAMPLES
// The bytes of a file of examples/.
inline std::string ExampleBytes(const std::string& name) {
  return ReadBytes(std::filesystem::path(VODEZA_EXAMPLES) / name);
}
#endif

}  // namespace vodeza::testing
