// The files the window writes and reads, in the window's own words: the name
// a save dialog suggests and the extension it completes a typed name with,
// what the window says when a file cannot be read or written, and why a
// report is incomplete. Qt-free, so that every rule and text is tested
// without a screen; texts are UTF-8.
//
// A name typed in a save dialog keeps its extension when that is one the
// program writes there (`.png` under the BMP filter saves a PNG); otherwise
// the chosen filter's extension is added (`class40` under the report's filter
// becomes `class40.out`). A filter of all files keeps the name as typed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "input/run_result.h"

namespace vodeza {

// `name` as a save dialog completes it under a filter whose files end in
// `extension` (no dot; empty for a filter of all files), `known` being the
// extensions the program writes in that dialog. Extensions compare without
// case.
std::filesystem::path WithExtension(const std::filesystem::path& name, std::string_view extension,
                                    const std::vector<std::string>& known);

// The extension of `name` in lower case, without its dot; empty when none.
std::string LowerExtension(const std::filesystem::path& name);

// The name a save dialog suggests for a file made from `source` (a data file
// or a graph data file): its folder and stem, then `ending` (".out",
// "-students.csv"). "未命名" stands for the stem when there is no source.
std::filesystem::path SuggestedName(const std::filesystem::path& source, std::string_view ending);

// "無法儲存結果檔", the file and the reason in Chinese, one to a line.
std::string CannotSaveText(std::string_view what, const std::filesystem::path& file,
                           const std::error_code& reason);

// A data file that cannot be read: "找不到分析資料檔" and the file when it
// does not exist, otherwise "無法讀取分析資料檔", the file and the reason.
std::string CannotReadDataFileText(const std::filesystem::path& file,
                                   const std::error_code& reason);

// Why the report of `result` is incomplete, in Chinese; empty when it is
// whole or there is none. A complete report stays whole when only the graph
// data file failed to be written.
std::string IncompleteReason(const RunResult& result);

// The lasting line over an incomplete report: "分析未完成：" and the reason.
std::string IncompleteNoticeText(std::string_view reason);

// The question before an incomplete report is saved or printed; `doing` is
// "儲存" or "列印".
std::string IncompleteQuestion(std::string_view reason, std::string_view doing);

// A file's name for a text the window shows (UTF-8).
std::string ShownName(const std::filesystem::path& file);

}  // namespace vodeza
