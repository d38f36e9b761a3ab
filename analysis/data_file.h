// Reading an analysis data file: the line list, byte columns and fields.
//
// A data file is fixed-column text in code page 950; every column counts
// bytes. Lines end with CR LF, LF or CR; a break after the last line does not
// make an extra line, so two breaks at the end make one empty line.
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

// Columns a to b (1-based, inclusive) of a line: whatever part of them exists.
std::string_view Columns(std::string_view line, long a, long b);

// Column a to the end of the line.
std::string_view ColumnsFrom(std::string_view line, long a);

// An integer field: blanks, an optional sign, then decimal digits and nothing
// else. Raises InputError otherwise, or when the value does not fit 32 bits.
int32_t ReadIntegerField(std::string_view field);

// A decimal field: blanks around an optional sign, digits with an optional
// decimal point and an optional exponent. Raises InputError otherwise.
long double ReadDecimalField(std::string_view field);

}  // namespace vodeza
