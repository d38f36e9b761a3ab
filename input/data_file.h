// Reading an analysis data file: byte columns and fields.
//
// A data file is fixed-column text in code page 950, split into lines by
// `SplitLines`; every column counts bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace vodeza {

// A data file's text and its lines: one buffer, and where each line lies in
// it. Lines are read by position as views; they stay valid while the value
// lives and does not change, and a copy or a move of the value carries its own
// lines.
class DataText {
 public:
  DataText() = default;
  // The lines of `text` as SplitLines finds them, keeping at most
  // `max_lines`; the text past the last kept line is dropped, and
  // `FileLines()` still counts every line of the whole text.
  explicit DataText(Bytes text, size_t max_lines = SIZE_MAX);
  // Lines given one by one, each kept as it stands.
  explicit DataText(const Lines& lines);

  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view operator[](size_t index) const {
    return text_.View().substr(lines_[index].Begin, lines_[index].Size);
  }
  int64_t FileLines() const { return file_lines_; }

 private:
  struct Span {
    size_t Begin = 0;
    size_t Size = 0;
  };
  Bytes text_;
  std::vector<Span> lines_;
  int64_t file_lines_ = 0;
};

// The number of lines SplitLines finds in `contents`: a line ends at CR LF,
// CR or LF, and a last line needs no end.
int64_t CountLines(std::string_view contents);

// Columns a to b (1-based, inclusive) of a line: whatever part of them exists.
std::string_view Columns(std::string_view line, long a, long b);

// Column a to the end of the line.
std::string_view ColumnsFrom(std::string_view line, long a);

// An integer field: blanks, an optional sign, then decimal digits and nothing
// else. Raises an input error otherwise, or when the value does not fit 32 bits.
int32_t ReadIntegerField(std::string_view field);

// A decimal field: blanks around an optional sign, digits with an optional
// decimal point and an optional exponent. Raises an input error otherwise.
long double ReadDecimalField(std::string_view field);

}  // namespace vodeza
