// The code page 950 table: which Unicode character each two-byte code stands for.
//
// Codes are a lead byte kFirstLead..kLastLead and a trail byte 40-7E or A1-FE;
// a code outside the table, or whose entry is 0, is no character. Where two
// codes stand for one character, `kPreferred` names the code a conversion to
// the code page gives it. The table is generated from the vendor's mapping by
// scripts/generate-cp950-table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vodeza::cp950 {

inline constexpr unsigned char kFirstLead = 0xA1;
inline constexpr unsigned char kLastLead = 0xF9;
inline constexpr int kLeadCount = kLastLead - kFirstLead + 1;
// Trail bytes 40-7E, then A1-FE.
inline constexpr int kTrailCount = 63 + 94;

// Position of a trail byte in a row, or -1 when the byte cannot follow a lead.
constexpr int TrailIndex(unsigned char trail) {
  if (trail >= 0x40 && trail <= 0x7E) return trail - 0x40;
  if (trail >= 0xA1 && trail <= 0xFE) return 63 + (trail - 0xA1);
  return -1;
}

// kToUnicode[(lead - kFirstLead) * kTrailCount + TrailIndex(trail)].
extern const char16_t kToUnicode[kLeadCount * kTrailCount];

struct Preference {
  char16_t unicode;
  uint16_t code;
};
extern const Preference kPreferred[];
extern const size_t kPreferredCount;

}  // namespace vodeza::cp950
