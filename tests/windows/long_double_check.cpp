// The analysis computes in long double and its printed figures depend on the
// 64-bit significand of x86-64's extended precision. This program, built with
// the Windows toolchain and run under Wine, fails when the Windows build would
// compute otherwise: a long double of another width, or a runtime that rounds
// extended arithmetic to double's 53 bits (as the x87 precision control of
// some Windows runtimes does).
#include <cfloat>
#include <cstdio>

static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended type");

int main() {
  // 1 + 2^-63 is exact in 64 bits and rounds to 1 in 53; volatile keeps the
  // sum from being folded at compile time.
  volatile long double one = 1.0L;
  volatile long double tiny = 0x1p-63L;
  const long double sum = one + tiny;
  if (sum == one) {
    std::puts("long double arithmetic is rounded to fewer than 64 bits");
    return 1;
  }
  std::printf("LDBL_MANT_DIG %d\n", LDBL_MANT_DIG);
  return 0;
}
