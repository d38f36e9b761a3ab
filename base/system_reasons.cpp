/*
 * Turns a system error code into a Traditional Chinese sentence by scanning a fixed table, falling
 * back to the system's own words behind a Chinese lead.
 */
#include "base/system_reasons.h"

#include "base/text.h"

namespace vodeza {
namespace {

struct Reason {
  std::errc Error;
  const char* Chinese;
};

// Several codes share one sentence, such as permission_denied and operation_not_permitted.
constexpr Reason kReasons[] = {
    {std::errc::no_such_file_or_directory, "找不到這個檔案或資料夾"},
    {std::errc::not_a_directory, "路徑中有一段不是資料夾"},
    {std::errc::permission_denied, "沒有權限讀寫這個檔案或資料夾"},
    {std::errc::operation_not_permitted, "沒有權限讀寫這個檔案或資料夾"},
    {std::errc::read_only_file_system, "磁碟是唯讀的，不能寫入"},
    {std::errc::no_space_on_device, "磁碟已滿"},
    {std::errc::is_a_directory, "這是資料夾，不是檔案"},
    {std::errc::file_too_large, "檔案太大"},
    {std::errc::filename_too_long, "檔名太長"},
    {std::errc::not_enough_memory, "記憶體不足"},
    {std::errc::io_error, "讀寫磁碟時發生錯誤"},
    {std::errc::too_many_symbolic_link_levels, "捷徑（符號連結）繞成了迴圈"},
    {std::errc::device_or_resource_busy, "檔案正被其他程式使用"},
    {std::errc::text_file_busy, "檔案正被其他程式使用"},
    {std::errc::too_many_files_open, "同時開啟的檔案太多"},
};

}  // namespace

std::string ChineseSystemReason(const std::error_code& code) {
  for (const Reason& reason : kReasons) {
    // The comparison goes through the code's category against the portable condition, so a
    // platform's native value can match.
    if (code == reason.Error) return reason.Chinese;
  }
  // The system's words may be in the locale's encoding rather than UTF-8.
  const std::string words = code.message();
  // Words that fail the UTF-8 check are read as code page 950 bytes.
  return "系統回報的錯誤：" + (IsValidUtf8(words) ? words : ToUtf8(words));
}

bool IsNotFound(const std::error_code& code) {
  // not_a_directory counts too, since a path with a file in its middle cannot exist.
  return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

}  // namespace vodeza
