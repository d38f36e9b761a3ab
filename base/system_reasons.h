// The reasons the system gives for a file that cannot be read or written,
// told in Chinese for the window and its dialogs: the few a teacher meets
// (a file not found, no permission, a read-only disk, a full disk, a folder
// where a file was expected, a file too large) and a few more of the same
// kind, each a short sentence. A reason outside the table keeps the system's
// own words after a Chinese lead, so nothing is ever left unsaid.
#pragma once

#include <string>
#include <system_error>

namespace vodeza {

// `code`'s reason in Traditional Chinese (UTF-8), without a final full stop.
std::string ChineseSystemReason(const std::error_code& code);

// Whether `code` says that the file (or a folder on its way) does not exist.
bool IsNotFound(const std::error_code& code);

}  // namespace vodeza
