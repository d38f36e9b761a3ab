// The window's run: what the user is shown, in which order, from the choice
// of the data file to the offer to save the two-way table, and the text of
// the error boxes.
#include "app/window_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "testdata/generated_data.h"
#include "tests/support/run_fixture.h"

namespace vodeza {
namespace {

using testing::DataFile;
using testing::TempDir;

// Answers the run's dialogs from a script and records, in one list, every
// thing the run shows, in order.
class ScriptedHost : public RunHost {
 public:
  // Script.
  std::optional<std::filesystem::path> DataFile;
  std::optional<std::string> DataBytes;  // read from memory instead of DataFile
  bool AnswerYes = false;
  // The answers of the graph data file's dialog, in turn; then it is cancelled.
  std::deque<std::filesystem::path> GraphDataFiles;
  std::function<std::string()> Read;  // replaces the reading when set

  // Record: "begin", "progress N", "message TEXT", "question TEXT",
  // "save dialog", "error TEXT", "file error TEXT", "notice TEXT", "repaint".
  std::vector<std::string> Shown;
  std::vector<int> Progress;

  std::optional<std::filesystem::path> ChooseDataFile() override { return DataFile; }
  void BeginRun() override { Shown.push_back("begin"); }
  void SetProgress(int position) override { Progress.push_back(position); }
  void ShowMessage(std::string_view text) override { Shown.push_back("message " + Str(text)); }
  bool AskYesNo(std::string_view text) override {
    Shown.push_back("question " + Str(text));
    return AnswerYes;
  }
  std::optional<std::filesystem::path> ChooseGraphDataFile() override {
    Shown.push_back("save dialog");
    if (GraphDataFiles.empty()) return std::nullopt;
    auto file = GraphDataFiles.front();
    GraphDataFiles.pop_front();
    return file;
  }
  void ShowError(std::string_view text) override { Shown.push_back("error " + Str(text)); }
  void ShowFileError(std::string_view text) override { Shown.push_back("file error " + Str(text)); }
  std::string ReadDataFile(const std::filesystem::path& path) override {
    if (Read) return Read();
    return DataBytes ? *DataBytes : RunHost::ReadDataFile(path);
  }
  void ShowEncodingNotice(std::string_view text) override {
    Shown.push_back("notice " + Str(text));
  }
  void Repaint() override { Shown.push_back("repaint"); }
  std::string DateTimeText() override { return "2026/12/15 9:30:00"; }

 private:
  static std::string Str(std::string_view text) { return std::string(text); }
};

struct WindowRun {
  RunResult Result;
  Lines Report;
  Lines GraphData;
  ScriptedHost Host;
};

// Runs the window's run on `bytes` as the chosen data file.
WindowRun RunInWindow(const std::string& bytes,
                      const std::function<void(ScriptedHost&)>& script = {}) {
  WindowRun out;
  out.Host.DataFile = "data.txt";
  out.Host.DataBytes = bytes;
  if (script) script(out.Host);
  out.Result = RunAnalysis(out.Host, out.Report, out.GraphData);
  return out;
}

std::string Generated(int items, int examinees) {
  testing::GeneratedDataOptions options;
  options.Items = items;
  options.Examinees = examinees;
  return testing::GeneratedDataFile(static_cast<uint64_t>(items * 100003 + examinees), options);
}

const std::string kOffer = "question 是否要儲存學生與試題雙向表";
const std::string kCompleted = "message 計算完畢，請按鍵後離開";

TEST(WindowRun, CancellingTheFileChoiceLeavesTheReportAndShowsNothing) {
  ScriptedHost host;
  Lines report = {"old"}, graph_data = {"old"};
  const RunResult result = RunAnalysis(host, report, graph_data);
  EXPECT_EQ(result.Outcome, RunOutcome::kCancelled);
  EXPECT_EQ(report, Lines{"old"});
  EXPECT_EQ(graph_data, Lines{"old"});
  EXPECT_TRUE(host.Shown.empty());
}

// The window shows the engine's report and graph data lines, and its
// progress bar stands at 1 before the engine's first point.
TEST(WindowRun, ShowsTheEnginesReportAndProgress) {
  const std::string bytes = Generated(20, 40);
  const auto engine = testing::RunOn(bytes);
  const auto window = RunInWindow(bytes);
  ASSERT_EQ(window.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(testing::Masked(window.Report), testing::Masked(engine.Report));
  EXPECT_EQ(window.GraphData, engine.GraphData);
  std::vector<int> expected = {1};
  for (const Stage stage : engine.Stages) expected.push_back(ProgressOf(stage));
  EXPECT_EQ(window.Host.Progress, expected);
}

// What the user sees after the report, for each way a run ends.
TEST(WindowRun, EachEndShowsItsMessagesInOrder) {
  TempDir dir;
  const auto gds = dir.path() / "chart";  // saved under the name as chosen
  struct Case {
    const char* why;
    std::string bytes;
    std::function<void(ScriptedHost&)> script;
    RunOutcome outcome;
    std::vector<std::string> shown;
  };
  const std::string small = Generated(50, 50);
  const std::string letter = DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1x3", "c321"});
  const Case cases[] = {
      {"offer declined", small, {}, RunOutcome::kCompleted, {"begin", kOffer}},
      {"offer taken, file dialog cancelled",
       small,
       [](ScriptedHost& host) { host.AnswerYes = true; },
       RunOutcome::kCompleted,
       {"begin", kOffer, "save dialog", "repaint"}},
      {"offer taken, file saved",
       small,
       [&](ScriptedHost& host) {
         host.AnswerYes = true;
         host.GraphDataFiles = {gds};
       },
       RunOutcome::kCompleted,
       {"begin", kOffer, "save dialog", "repaint"}},
      {"51 examinees: no offer",
       Generated(50, 51),
       {},
       RunOutcome::kCompleted,
       {"begin", kCompleted}},
      {"51 items: no offer", Generated(51, 10), {}, RunOutcome::kCompleted, {"begin", kCompleted}},
      {"81 items: no offer", Generated(81, 10), {}, RunOutcome::kCompleted, {"begin", kCompleted}},
      {"item limit",
       Generated(251, 5),
       {},
       RunOutcome::kStoppedAtLimit,
       {"begin", "message 題數超過250請聯絡系統設計者"}},
      {"error path",
       letter,
       {},
       RunOutcome::kFailed,
       {"begin", "error " + RunErrorMessage() + "\n\n原因:第 6 行第 2 題的作答不是數字"}},
      {"text without a Big5 form",
       "\xEF\xBB\xBF"
       "005 0 9 04 N\r\n1\r\n4\r\nx\r\nS0\xF0\x9F\x98\x80",
       {},
       RunOutcome::kUnreadable,
       {"begin", "notice 資料檔以 UTF-8 讀入並轉成 Big5",
        "file error 第 5 行第 3 個字 😀 (U+1F600) 沒有 Big5 字碼"}},
  };
  for (const Case& c : cases) {
    const auto out = RunInWindow(c.bytes, c.script);
    EXPECT_EQ(out.Result.Outcome, c.outcome) << c.why;
    EXPECT_EQ(out.Host.Shown, c.shown) << c.why;
  }
  ASSERT_TRUE(std::filesystem::exists(gds));
  EXPECT_EQ(testing::ReadBytes(gds), JoinCrLf(RunInWindow(small).GraphData));
}

// A graph data file that cannot be written is no fault of the data file: the
// box names the file and the reason in Chinese, the dialog opens again, and
// the run stays complete whatever is chosen then.
TEST(WindowRun, AFailedGraphDataWriteNamesTheFileAndAsksAgain) {
  TempDir dir;
  const std::filesystem::path unwritable = dir.path() / "no such folder" / "class.gds";
  const std::filesystem::path second = dir.path() / "class.gds";
  const std::string cannot =
      "file error 無法儲存圖形檔\n" + unwritable.string() + "\n原因：找不到這個檔案或資料夾";
  struct Case {
    const char* why;
    std::deque<std::filesystem::path> answers;
    std::vector<std::string> shown;
    bool saved;
  };
  const Case cases[] = {
      {"then cancelled",
       {unwritable},
       {"begin", kOffer, "save dialog", cannot, "save dialog", "repaint"},
       false},
      {"then saved elsewhere",
       {unwritable, second},
       {"begin", kOffer, "save dialog", cannot, "save dialog", "repaint"},
       true},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(second);
    const auto out = RunInWindow(Generated(5, 10), [&](ScriptedHost& host) {
      host.AnswerYes = true;
      host.GraphDataFiles = c.answers;
    });
    EXPECT_EQ(out.Result.Outcome, RunOutcome::kCompleted) << c.why;
    EXPECT_EQ(out.Host.Shown, c.shown) << c.why;
    EXPECT_EQ(std::filesystem::exists(second), c.saved) << c.why;
    EXPECT_EQ(out.Result.GraphDataFile.has_value(), c.saved) << c.why;
    EXPECT_EQ(out.Report.back(), std::string(61, '-')) << c.why;  // the report is whole
  }
}

// A file that cannot be read is told in Chinese, with its name, and changes
// nothing: the report and the graph data lines of the run before stay, and
// the window is never told to begin.
TEST(WindowRun, AnUnreadableFileIsToldAndChangesNothing) {
  TempDir dir;
  const std::filesystem::path missing = dir.path() / "gone" / "data.txt";
  struct Case {
    const char* why;
    std::function<void(ScriptedHost&)> script;
    std::string shown;
  };
  const Case cases[] = {
      {"missing",
       [&](ScriptedHost& host) {
         host.DataFile = missing;
         host.DataBytes.reset();
       },
       "file error 找不到分析資料檔\n" + missing.string()},
      {"a folder",
       [&](ScriptedHost& host) {
         host.DataFile = dir.path();
         host.DataBytes.reset();
       },
       "file error 無法讀取分析資料檔\n" + dir.path().string() + "\n原因：這是資料夾，不是檔案"},
      {"too large for memory",
       [](ScriptedHost& host) { host.Read = []() -> std::string { throw std::bad_alloc(); }; },
       "file error 無法讀取分析資料檔\ndata.txt\n原因：記憶體不足"},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    host.DataFile = "data.txt";
    host.DataBytes = "";
    c.script(host);
    Lines report = {"earlier report"}, graph_data = {"earlier graph data"};
    const RunResult result = RunAnalysis(host, report, graph_data);
    EXPECT_EQ(result.Outcome, RunOutcome::kUnreadable) << c.why;
    EXPECT_FALSE(result.Context) << c.why;
    EXPECT_EQ(host.Shown, std::vector<std::string>{c.shown}) << c.why;
    EXPECT_EQ(report, Lines{"earlier report"}) << c.why;
    EXPECT_EQ(graph_data, Lines{"earlier graph data"}) << c.why;
    EXPECT_TRUE(host.Progress.empty()) << c.why;
  }
}

// The run reads the data file through its host: the bytes of the file on
// the disk give the report the same bytes give from memory.
TEST(WindowRun, ReadsTheChosenFile) {
  TempDir dir;
  const std::string bytes = Generated(5, 10);
  const auto file = dir.Write("data.txt", bytes);
  const auto from_disk = RunInWindow("", [&](ScriptedHost& host) {
    host.DataFile = file;
    host.DataBytes.reset();
  });
  const auto from_memory = RunInWindow(bytes);
  ASSERT_EQ(from_disk.Result.Outcome, RunOutcome::kCompleted);
  EXPECT_EQ(ToUtf8(from_disk.Report[0]), "檔名:" + file.string());
  EXPECT_EQ(testing::Masked(from_disk.Report), testing::Masked(from_memory.Report));
}

// The error box of a failed run: the four lines, a blank line, then the
// error's own Chinese text, which names the place where the run knows it.
TEST(WindowRun, TheErrorBoxGivesTheFourLinesAndTheReason) {
  EXPECT_EQ(RunErrorMessage(),
            "程式執行有錯，請檢查分析資料檔\n若無法解決，請將分析資料檔\n"
            "Email至support@vodeza.example\n將會有專人為您解決，祝使用愉快");
  EXPECT_EQ(RunFailureText(RunError("item 3: an answer is not a digit", ErrorKind::kInput,
                                    {.Line = 7, .Item = 3}, "第 7 行第 3 題的作答不是數字")),
            RunErrorMessage() + "\n\n原因:第 7 行第 3 題的作答不是數字");
  // Without a text of its own, the error says what kind of failure it was.
  EXPECT_EQ(RunFailureText(RunError("something else")),
            RunErrorMessage() + "\n\n原因:分析資料檔的格式有錯");

  EXPECT_EQ(UnreadableFileText(
                RunError("No such file or directory", ErrorKind::kFile, {}, "分析資料檔無法讀取")),
            "No such file or directory");
  EXPECT_EQ(
      UnreadableFileText(RunError("line 2, column 1 (characters of the UTF-8 line): ...",
                                  ErrorKind::kEncoding, {}, "第 2 行第 1 個字不是 UTF-8 編碼")),
      "第 2 行第 1 個字不是 UTF-8 編碼");
}

}  // namespace
}  // namespace vodeza
