// Files in and out: reading a whole file under a size cap, splitting text into
// lines, and writing the files the program produces (report, graph data,
// picture) so that a failed write never loses an existing file: the bytes go
// to a temporary file beside the target, which is then renamed over it.
//
// Lines end with CR LF, LF or CR; a break after the last line does not make an
// extra line, so two breaks at the end make one empty line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vodeza {

using Lines = std::vector<std::string>;

// Splits file contents into lines, keeping at most `max_lines` of them: a
// reader that needs only the first lines need not hold the rest.
Lines SplitLines(std::string_view contents, size_t max_lines = SIZE_MAX);

// The largest file read, far beyond any real data file (10004 lines of a few
// hundred bytes); it also bounds what an endless device such as /dev/zero gives.
inline constexpr size_t kMaxFileBytes = size_t{1} << 30;

// Reads a whole file. Throws std::system_error with the system's reason when
// the file cannot be opened or read, and with EFBIG ("File too large") when it
// holds more than `max_bytes`, before reading more than that.
std::string ReadFileBytes(const std::filesystem::path& path, size_t max_bytes = kMaxFileBytes);

// Writes `bytes` to `path`, replacing it atomically. Throws std::system_error
// with the system's reason; the old file, if any, is then left whole.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Every line followed by CR LF, bytes as they are (code page 950).
std::string JoinCrLf(const Lines& lines);

}  // namespace vodeza
