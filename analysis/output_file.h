// Writing the files the program produces (report, graph data, picture) so
// that a failed write never loses an existing file: the bytes go to a
// temporary file beside the target, which is then renamed over it.
#pragma once

#include <filesystem>
#include <string_view>

#include "analysis/data_file.h"

namespace vodeza {

// Writes `bytes` to `path`, replacing it atomically. Throws std::system_error
// with the system's reason; the old file, if any, is then left whole.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Every line followed by CR LF, bytes as they are (code page 950).
std::string JoinCrLf(const Lines& lines);

}  // namespace vodeza
