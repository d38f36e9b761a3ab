/*
 * Turns the English reason of a failed run into Chinese by trying a fixed table of regular
 * expressions in order; the first one matching the whole reason supplies the replacement.
 * RunFailureText then places that reason below the run's error message.
 */
#include "app/run_failure_reason.h"

#include <regex>
#include <string>

#include "engine/run.h"

namespace vodeza {
namespace {

// One English reason and its Chinese form; $1, $2 take the pattern's groups.
struct Translation {
  const char* Pattern;
  const char* Chinese;
};

// regex_match needs the entire reason to match, so "overflow" catches only a reason that is
// exactly that word. For example, "item 12: an answer is not a digit" becomes "第 12 題有不是數字的作答".
constexpr Translation kTranslations[] = {
    {R"re(item (\d+): an answer is not a digit)re", "第 $1 題有不是數字的作答"},
    {R"re(not an integer: "(.*)")re", "不是整數:「$1」"},
    {R"re(not a number: "(.*)")re", "不是數值:「$1」"},
    {R"re(the data file has only (\d+) lines)re", "分析資料檔只有 $1 行，少了前四行的設定"},
    {R"re(the number of items must be at least 1)re", "總題數至少要 1 題"},
    {R"re(the ID length must not be negative)re", "身分代碼長度不可為負數"},
    {R"re(the file has no examinee lines)re", "分析資料檔沒有受試者的資料"},
    {R"re(the key line is shorter than the number of items)re", "答案行的長度不足總題數"},
    {R"re(line (\d+), column (\d+) \(characters of the UTF-8 line\): (.*) has no Big5 form)re",
     "第 $1 行第 $2 個字 $3 沒有 Big5 字碼"},
    {R"re(line (\d+), column (\d+) \(characters of the UTF-8 line\): the bytes are not UTF-8)re",
     "第 $1 行第 $2 個字不是 UTF-8 編碼"},
    {R"re(division by zero)re", "計算時除以零"},
    {R"re(overflow)re", "計算結果超出數值範圍"},
    {R"re(out of memory)re", "記憶體不足"},
};

}  // namespace

std::string ChineseRunFailureReason(std::string_view detail) {
  const std::string text(detail);
  for (const Translation& translation : kTranslations) {
    const std::regex pattern(translation.Pattern);
    if (std::regex_match(text, pattern))
      return std::regex_replace(text, pattern, translation.Chinese);
  }
  // A reason no pattern matches comes back unchanged, so an empty detail stays empty.
  return text;
}

std::string RunFailureText(std::string_view detail) {
  std::string text = RunErrorMessage();
  const std::string reason = ChineseRunFailureReason(detail);
  // With no reason, the box shows the error message alone, with no trailing blank lines.
  if (!reason.empty()) text += "\n\n原因:" + reason;
  return text;
}

}  // namespace vodeza
