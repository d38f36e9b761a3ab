#include "app/window_run.h"

#include <new>
#include <system_error>

#include "app/window_files.h"
#include "base/files.h"
#include "base/text.h"

namespace vodeza {
namespace {

// Passes the engine's stages on to the host.
class HostObserver : public RunObserver {
 public:
  explicit HostObserver(RunHost& host) : host_(host) {}
  void OnStage(Stage stage, const RunContext& run, const Lines&) override {
    host_.SetProgress(ProgressOf(stage));
    host_.Observe(stage, run);
  }

 private:
  RunHost& host_;
};

}  // namespace

std::string RunHost::ReadDataFile(const std::filesystem::path& path) { return ReadFileBytes(path); }

std::string RunHost::DateTimeText() { return LocalDateTimeText(); }

std::string WindowEncodingNotice(const EncodingChoice& choice) {
  if (!choice.Automatic) return {};
  if (choice.Converted) {
    return std::string("資料檔以 UTF-8 讀入並轉成 Big5") +
           (choice.Close ? "（它也是有效的 Big5）" : "");
  }
  if (choice.Close) {
    return "資料檔以 Big5 讀入（它也是有效的 UTF-8）；若它是 UTF-8，請存成含 BOM 的 UTF-8 再分析";
  }
  return {};
}

std::string BlueprintMismatchText(const RunError& error) {
  return "細目表與分析資料檔不合\n" + error.ChineseMessage();
}

RunResult RunAnalysis(RunHost& host, Lines& report, Lines& graph_data) {
  const auto path = host.ChooseDataFile();
  if (!path) return RunResult{};

  RunRequest request;
  request.FileName = ReportFileName(*path);
  request.Encoding = host.DataFileEncoding();
  request.TestBlueprint = host.TestBlueprint(*path);

  // Reading the file: its failure is told and leaves the window as it was,
  // and so does a file too large for memory.
  std::optional<std::error_code> unreadable;
  std::string reason;
  try {
    request.DataBytes = host.ReadDataFile(*path);
  } catch (const std::system_error& e) {
    unreadable = e.code();
    reason = e.what();
  } catch (const std::bad_alloc&) {
    unreadable = std::make_error_code(std::errc::not_enough_memory);
    reason = unreadable->message();
  }
  if (unreadable) {
    const std::string text = CannotReadDataFileText(*path, *unreadable);
    RunResult result;
    result.Outcome = RunOutcome::kUnreadable;
    result.Detail = IsValidUtf8(reason) ? reason : ToUtf8(reason);
    result.Error = RunError(reason, ErrorKind::kFile, {}, text);
    host.ShowFileError(text);
    return result;
  }

  report.clear();
  graph_data.clear();
  host.BeginRun();
  host.SetProgress(1);
  request.DateTimeText = host.DateTimeText();
  HostObserver observer(host);
  RunOutput output = AnalyseData(std::move(request), &observer);
  RunResult& result = output.Result;
  if (const std::string notice = WindowEncodingNotice(result.Encoding); !notice.empty()) {
    host.ShowEncodingNotice(notice);
  }
  report = std::move(output.Report);
  graph_data = std::move(output.GraphData);
  switch (result.Outcome) {
    case RunOutcome::kUnreadable:
      host.ShowFileError(UnreadableFileText(*result.Error));
      break;
    case RunOutcome::kStoppedAtLimit:
      host.ShowMessage(result.Error->ChineseMessage());
      break;
    case RunOutcome::kFailed:
      if (result.Error->Kind() == ErrorKind::kBlueprint) {
        host.ShowFileError(BlueprintMismatchText(*result.Error));
      } else {
        host.ShowError(RunFailureText(*result.Error));
      }
      break;
    case RunOutcome::kCompleted:
      // Small tests are offered the graph data file. Between 51 and 80 items
      // there are no graph data lines, so there is nothing to offer.
      if (!OffersGraphData(*result.Context)) {
        host.ShowMessage(kCompletionMessage);
        break;
      }
      if (!host.AskYesNo(kSaveQuestion)) break;
      // A file that cannot be written is told, and another may be chosen;
      // the report stays whole whatever becomes of the graph data file.
      while (const auto file = host.ChooseGraphDataFile()) {
        try {
          WriteOutputFile(*file, JoinCrLf(graph_data));
        } catch (const std::system_error& e) {
          host.ShowFileError(CannotSaveText(kCannotSaveGraphData, *file, e.code()));
          continue;
        }
        result.GraphDataFile = *file;
        break;
      }
      host.Repaint();
      break;
    case RunOutcome::kCancelled:
      break;
  }
  return result;
}

}  // namespace vodeza
