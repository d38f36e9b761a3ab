// Bytes a run reads: a string of their own, or a read-only view of a file
// mapped into memory, which stays mapped while any copy of them lives.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vodeza {

class Bytes {
 public:
  Bytes() = default;
  // Owned bytes; implicit, so that a string stands wherever bytes are taken.
  Bytes(std::string owned) : owned_(std::move(owned)) {}  // NOLINT(google-explicit-constructor)
  Bytes(const char* text) : owned_(text) {}               // NOLINT(google-explicit-constructor)
  // A view of memory that `keeper` keeps valid (a mapping it unmaps last).
  Bytes(std::shared_ptr<const void> keeper, std::string_view view)
      : keeper_(std::move(keeper)), view_(view) {}

  std::string_view View() const { return keeper_ ? view_ : std::string_view(owned_); }

 private:
  std::string owned_;
  std::shared_ptr<const void> keeper_;
  std::string_view view_;
};

}  // namespace vodeza
