// What kind of error a call raised, for tests that expect one.
#pragma once

#include <optional>

#include "base/errors.h"

namespace vodeza::testing {

// The kind of the error `call` raised, or nothing when it returned.
template <typename Call>
std::optional<ErrorKind> KindRaised(Call&& call) {
  try {
    call();
  } catch (const RunError& e) {
    return e.Kind();
  }
  return std::nullopt;
}

}  // namespace vodeza::testing
