// Text in code page 950 (Big5, as Windows writes it).
//
// The core keeps every text as code page 950 bytes: columns and widths count
// bytes, so a Chinese character takes two. Literals of the program are written
// in the source as UTF-8 and converted once with `Big5`. Display and the
// command line convert back with `ToUtf8`, which never fails: a byte pair that
// is no Big5 character shows as U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vodeza {

// Converts UTF-8 to code page 950. Characters with no Big5 form become '?'.
// The double-line box characters ═ ╞ ╡ ╪ take the codes Windows gives them
// (F9F9, F9E9, F9EB, F9EA), not the older ones glibc prefers.
std::string Big5(std::string_view utf8);

// Strict form of `Big5`: nothing when some character has no Big5 form.
std::optional<std::string> Big5Strict(std::string_view utf8);

// Converts code page 950 to UTF-8; invalid bytes become U+FFFD.
std::string ToUtf8(std::string_view cp950);

// Bytes of the character starting `text`: 2 for a Big5 lead byte followed by
// a trail byte, else 1 (0 for empty text).
size_t Big5CharLength(std::string_view text);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// A text as a message quotes it (a table's field, a value the user typed):
// between `open` and `close`, each control character shown as an escape, so
// that a NUL or a line break in the text can neither cut the message short
// nor break its line. Tab, line feed and carriage return read \t, \n and \r;
// the other C0 characters and DEL read \xHH, and the C1 characters of UTF-8
// (U+0080 to U+009F) read \u00HH. Every other byte is kept as it is.
std::string QuotedText(std::string_view text, std::string_view open = "\"",
                       std::string_view close = "\"");

// UTF-8 text as the content of an XML or HTML element or attribute value:
// & < > " ' as entities (&amp; &lt; &gt; &quot; &apos;), and every character
// XML cannot hold (control characters but tab and line ends, ill-formed
// sequences) as U+FFFD. Every SVG, HTML page and HTML report escapes so.
void AppendXmlEscaped(std::string& out, std::string_view utf8);
std::string XmlEscaped(std::string_view utf8);

}  // namespace vodeza
