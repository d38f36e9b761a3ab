// The encoding of a data file and its conversion to code page 950.
//
// The run reads every column of a data file as code page 950 bytes, a Chinese
// character taking two. Most editors today save UTF-8, so a UTF-8 data file is
// converted once, as it is read, before anything is analysed: an ID written
// with Chinese characters then keeps its columns and the report is the one the
// Big5 file gives. A character with no Big5 form is an error that names its
// line and column.
//
// A valid Big5 file is never changed by the guess: the pair of a common
// character such as 禮 (C2 A7) or 蘇 (C4 AC) is also a two-byte UTF-8 sequence,
// so only UTF-8 that holds a character from U+0800 on (every Chinese character
// takes three bytes) is taken for UTF-8 without a byte-order mark. When the
// file was converted, or could have been read either way, the faces tell the
// user which reading was used (`EncodingNotice`).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/bytes.h"

namespace vodeza {

enum class InputEncoding {
  kAuto,  // UTF-8 when the bytes say so (see ToCodePage950), else code page 950
  kBig5,  // code page 950, taken as it is
  kUtf8,  // UTF-8, with or without a byte-order mark
};

// "auto", "big5" or "utf-8"; nothing for any other name.
std::optional<InputEncoding> ParseInputEncoding(std::string_view name);

// How a data file's bytes were read, for the faces to tell the user.
struct EncodingChoice {
  bool Automatic = false;  // chosen by kAuto, not asked for
  bool Converted = false;  // read as UTF-8 and converted (else taken as code page 950)
  // The bytes would also have read the other way: well-formed UTF-8 taken as
  // code page 950, or UTF-8 that is also well-formed code page 950.
  bool Close = false;
};

// The data file's bytes in code page 950. kBig5 returns them unchanged. kUtf8
// converts them, dropping a leading byte-order mark. kAuto converts when they
// start with the UTF-8 byte-order mark, or when they are well-formed UTF-8
// holding at least one character from U+0800 on (a sequence of three or four
// bytes), and returns them unchanged otherwise: pure ASCII reads the same
// either way, and well-formed UTF-8 of two-byte sequences only (Latin-1,
// Greek, Cyrillic) is far more often Big5. Every character goes through
// `Big5Strict`, the box characters with the codes the report uses. A
// character with no Big5 form, and bytes that are not UTF-8 in a file that
// must be, raise a RunError of kind kEncoding at its line and column: lines
// counted from 1 as the data file counts them (CR LF, LF or CR alone ends
// one), columns from 1 in characters of the UTF-8 line, not in bytes. Its
// English text names them first ("line 2, column 3 (characters of the UTF-8
// line): ..."), its Chinese text too ("第 2 行第 3 個字..."). `choice`, when
// given, says what was done. Bytes taken as they are come back as they came,
// a view of a mapped file still a view.
Bytes ToCodePage950(Bytes bytes, InputEncoding encoding, EncodingChoice* choice = nullptr);

// One line (UTF-8, no line break) telling which encoding an automatic choice
// used and how to ask for the other; empty when there is nothing to tell (a
// file taken as it is with no other reading, or an encoding asked for).
std::string EncodingNotice(const EncodingChoice& choice);

}  // namespace vodeza
