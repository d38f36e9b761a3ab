// Formatted text appended to a page being built.
#pragma once

#include <fmt/format.h>

#include <string>
#include <utility>

namespace vodeza {

// `format` with `args` appended to `out`: formatted on the stack first and
// added in one piece, since a page takes tens of thousands of these and
// formatting into the string itself would grow it a little at a time.
template <typename... Args>
void Put(std::string& out, fmt::format_string<Args...> format, Args&&... args) {
  fmt::memory_buffer text;
  fmt::format_to(fmt::appender(text), format, std::forward<Args>(args)...);
  out.append(text.data(), text.size());
}

}  // namespace vodeza
