// Why a run ended in its error message, in the window's language.
//
// The run reports the reason of a failure in English, as vodeza-cli prints
// it. The window shows it below the four lines of the error message, in
// Chinese: the reasons the data-file reader (a UTF-8 file included), the
// loading, the item analysis and the checked arithmetic give are translated;
// any other is shown as it is.
#pragma once

#include <string>
#include <string_view>

namespace vodeza {

// The reason `detail` (UTF-8, as RunResult::Detail holds it) in Chinese
// (UTF-8); empty when there is no reason.
std::string ChineseRunFailureReason(std::string_view detail);

// The text of the window's error box: the four lines of the run's error
// message, then, below them, the reason `detail` in Chinese when there is one.
// The one place where the window picks the text of a failed run.
std::string RunFailureText(std::string_view detail);

}  // namespace vodeza
