// The reason of a failed run as the window shows it below the error message.
#include "app/run_failure_reason.h"

#include <gtest/gtest.h>

#include "engine/run.h"

namespace vodeza {
namespace {

TEST(RunFailureReason, TranslatesTheReasonsOfTheReaderAndTheItemAnalysis) {
  struct Case {
    const char* English;
    const char* Chinese;
  };
  const Case cases[] = {
      {"item 7: an answer is not a digit", "第 7 題有不是數字的作答"},
      {"item 250: an answer is not a digit", "第 250 題有不是數字的作答"},
      {R"(not an integer: "abc")", "不是整數:「abc」"},
      {R"(not an integer: "")", "不是整數:「」"},
      {R"(not a number: "7x5...")", "不是數值:「7x5...」"},
      {R"(not a number: "$1 \1")", "不是數值:「$1 \\1」"},  // the field's own text is kept
      {"the data file has only 2 lines", "分析資料檔只有 2 行，少了前四行的設定"},
      {"the number of items must be at least 1", "總題數至少要 1 題"},
      {"the ID length must not be negative", "身分代碼長度不可為負數"},
      {"the file has no examinee lines", "分析資料檔沒有受試者的資料"},
      {"the key line is shorter than the number of items", "答案行的長度不足總題數"},
      {"line 7, column 3 (characters of the UTF-8 line): 😀 (U+1F600) has no Big5 form",
       "第 7 行第 3 個字 😀 (U+1F600) 沒有 Big5 字碼"},
      {"line 12, column 40 (characters of the UTF-8 line): the bytes are not UTF-8",
       "第 12 行第 40 個字不是 UTF-8 編碼"},
      {"division by zero", "計算時除以零"},
      {"overflow", "計算結果超出數值範圍"},
      {"out of memory", "記憶體不足"},
      // Any other reason is shown as the run gave it.
      {"/tmp/x.gds: Permission denied", "/tmp/x.gds: Permission denied"},
      {"item 7: an answer is not a digit, twice", "item 7: an answer is not a digit, twice"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChineseRunFailureReason(c.English), c.Chinese) << c.English;
  }
}

TEST(RunFailureReason, TheFourLinesStayAndTheReasonFollowsThem) {
  EXPECT_EQ(RunFailureText("item 3: an answer is not a digit"),
            RunErrorMessage() + "\n\n原因:第 3 題有不是數字的作答");
  EXPECT_EQ(RunFailureText(""), RunErrorMessage());
}

}  // namespace
}  // namespace vodeza
