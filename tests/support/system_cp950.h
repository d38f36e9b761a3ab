// Code page 950 bytes of UTF-8 text, converted by the system's iconv rather
// than by the program's own conversion: real Big5 for tests to read.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace vodeza::testing {

inline std::string Cp950(std::string utf8) {
  iconv_t cd = iconv_open("CP950", "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out(utf8.size() * 2, '\0');
  char* in = utf8.data();
  size_t in_left = utf8.size();
  char* to = out.data();
  size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &to, &out_left), static_cast<size_t>(-1)) << utf8;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace vodeza::testing
