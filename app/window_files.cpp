/*
 * Builds the names and message texts of the window's file dialogs. Extensions compare in lower
 * case, suggested names come from the data file's path, and each message joins a fixed Chinese
 * caption, the shown file name and a Chinese system reason, one to a line.
 */
#include "app/window_files.h"

#include <algorithm>
#include <cctype>

#include "base/system_reasons.h"
#include "base/text.h"

namespace vodeza {
namespace {

constexpr std::string_view kUnnamed = "未命名";

}  // namespace

std::string LowerExtension(const std::filesystem::path& name) {
  std::string extension = name.extension().string();
  // Drops the leading dot, so "report.OUT" gives "out". A name with no extension, or one like
  // ".bashrc" whose only dot leads, yields empty.
  if (!extension.empty()) extension.erase(0, 1);
  // Passing each byte as unsigned char keeps bytes above 127 of non-ASCII names valid input to
  // tolower.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::filesystem::path WithExtension(const std::filesystem::path& name, std::string_view extension,
                                    const std::vector<std::string>& known) {
  // A path ending in a separator has no filename and is returned unchanged.
  if (extension.empty() || name.filename().empty()) return name;
  const std::string own = LowerExtension(name);
  // With known {"bmp","png"}, "a.PNG" stays as typed; "class40" under ".out" becomes
  // "class40.out", and so does "v1.2" become "v1.2.out".
  if (!own.empty() && std::find(known.begin(), known.end(), own) != known.end()) return name;
  std::filesystem::path completed = name;
  completed += ".";
  completed += std::string(extension);
  return completed;
}

std::filesystem::path SuggestedName(const std::filesystem::path& source, std::string_view ending) {
  // The ending is appended to the stem rather than set as an extension, so "/data/class40.txt"
  // with "-students.csv" gives "/data/class40-students.csv".
  std::filesystem::path name = source.empty() ? std::filesystem::path(std::string(kUnnamed))
                                              : source.parent_path() / source.stem();
  name += std::string(ending);
  return name;
}

std::string ShownName(const std::filesystem::path& file) {
  const std::string name = file.string();
  // Bytes that are not valid UTF-8 go through ToUtf8, so the shown text is always UTF-8.
  return IsValidUtf8(name) ? name : ToUtf8(name);
}

std::string CannotSaveText(std::string_view what, const std::filesystem::path& file,
                           const std::error_code& reason) {
  return std::string(what) + "\n" + ShownName(file) + "\n原因：" + ChineseSystemReason(reason);
}

std::string CannotReadDataFileText(const std::filesystem::path& file,
                                   const std::error_code& reason) {
  // A missing file gets no reason line, since the caption already says it.
  if (IsNotFound(reason)) return "找不到分析資料檔\n" + ShownName(file);
  return "無法讀取分析資料檔\n" + ShownName(file) + "\n原因：" + ChineseSystemReason(reason);
}

std::string IncompleteReason(const RunResult& result) {
  // A cancelled run and one that reached the complete stage count as whole. Otherwise the error's
  // Chinese text is preferred over the raw Detail, which may be empty.
  if (result.Outcome == RunOutcome::kCancelled || result.HasReached(Stage::kComplete)) return {};
  if (result.Error) return result.Error->ChineseMessage();
  return result.Detail;
}

std::string IncompleteNoticeText(std::string_view reason) {
  return "分析未完成：" + std::string(reason);
}

std::string IncompleteQuestion(std::string_view reason, std::string_view doing) {
  return "這份報表不完整（" + IncompleteNoticeText(reason) + "）。\n仍要" + std::string(doing) +
         "嗎？";
}

}  // namespace vodeza
