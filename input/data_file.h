// Reading an analysis data file: byte columns and fields.
//
// A data file is fixed-column text in code page 950, split into lines by
// `SplitLines`; every column counts bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/files.h"

namespace vodeza {

// The number of lines SplitLines finds in `contents`: a line ends at CR LF,
// CR or LF, and a last line needs no end.
int64_t CountLines(std::string_view contents);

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
