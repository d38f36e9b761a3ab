// The window's files: the extension a typed name is completed with, the name
// a save dialog suggests, what the window says of a file it cannot read or
// write, and why a report is incomplete.
#include "app/window_files.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

TEST(WindowFiles, ATypedNameKeepsAKnownExtensionOrGetsTheFilters) {
  const std::vector<std::string> pictures = {"bmp", "png", "svg"};
  const std::vector<std::string> reports = {"out", "txt"};
  struct Case {
    const char* Typed;
    const char* Extension;
    const std::vector<std::string>& Known;
    const char* Saved;
  };
  const Case cases[] = {
      {"/d/chart.png", "bmp", pictures, "/d/chart.png"},  // the name decides the format
      {"/d/chart.PNG", "bmp", pictures, "/d/chart.PNG"},
      {"/d/class40chart", "png", pictures, "/d/class40chart.png"},
      {"/d/chart.jpg", "png", pictures, "/d/chart.jpg.png"},  // not a format written
      {"/d/class.40", "svg", pictures, "/d/class.40.svg"},
      {"/d/class40", "out", reports, "/d/class40.out"},
      {"/d/結果 report", "out", reports, "/d/結果 report.out"},
      {"/d/class40.txt", "out", reports, "/d/class40.txt"},
      {"/d/class40", "", reports, "/d/class40"},  // all files: as typed
      {"/d/.out", "out", reports, "/d/.out.out"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithExtension(c.Typed, c.Extension, c.Known), std::filesystem::path(c.Saved))
        << c.Typed << " under " << c.Extension;
  }
}

TEST(WindowFiles, TheSuggestedNameComesFromTheSource) {
  EXPECT_EQ(SuggestedName("/home/t/class40.txt", ".out"),
            std::filesystem::path("/home/t/class40.out"));
  EXPECT_EQ(SuggestedName("/home/t/class40.gds", ".png"),
            std::filesystem::path("/home/t/class40.png"));
  EXPECT_EQ(SuggestedName("/home/t/7A.dat", "-students.csv"),
            std::filesystem::path("/home/t/7A-students.csv"));
  EXPECT_EQ(SuggestedName("", ".out"), std::filesystem::path("未命名.out"));
}

TEST(WindowFiles, FilesThatCannotBeReadOrWrittenAreToldInChinese) {
  const auto code = [](std::errc e) { return std::make_error_code(e); };
  EXPECT_EQ(CannotSaveText("無法儲存結果檔", "/d/r.out", code(std::errc::permission_denied)),
            "無法儲存結果檔\n/d/r.out\n原因：沒有權限讀寫這個檔案或資料夾");
  EXPECT_EQ(CannotReadDataFileText("/d/class40.txt", code(std::errc::no_such_file_or_directory)),
            "找不到分析資料檔\n/d/class40.txt");
  EXPECT_EQ(CannotReadDataFileText("/d/class40.txt", code(std::errc::is_a_directory)),
            "無法讀取分析資料檔\n/d/class40.txt\n原因：這是資料夾，不是檔案");
}

// A report is incomplete when its run stopped before the item analysis, for
// whatever reason; the words are the error's own.
TEST(WindowFiles, AnIncompleteReportSaysWhy) {
  const auto letter = testing::RunOn(
      testing::DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1x3", "c321"}));
  EXPECT_EQ(IncompleteReason(letter.Result), "第 6 行第 2 題的作答不是數字");
  EXPECT_EQ(IncompleteNoticeText(IncompleteReason(letter.Result)),
            "分析未完成：第 6 行第 2 題的作答不是數字");
  EXPECT_EQ(IncompleteQuestion("第 6 行第 2 題的作答不是數字", "儲存"),
            "這份報表不完整（分析未完成：第 6 行第 2 題的作答不是數字）。\n仍要儲存嗎？");
  const auto limit =
      testing::RunOn("251 0 9 01 N\r\n" + std::string(251, '1') + "\r\n" + std::string(251, '4') +
                     "\r\nx\r\na" + std::string(251, '1') + "\r\n");
  EXPECT_EQ(IncompleteReason(limit.Result), "題數超過250請聯絡系統設計者");
  const auto whole = testing::RunOn(
      testing::DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b113", "c321"}));
  EXPECT_EQ(IncompleteReason(whole.Result), "");
  EXPECT_EQ(IncompleteReason(RunResult{}), "");  // no run
}

}  // namespace
}  // namespace vodeza
