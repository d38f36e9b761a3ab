// The window's run: from the chosen data file to the complete report, with
// every dialog going through `RunHost`.
//
// `RunAnalysis` asks the host for the data file and reads it; a file that
// cannot be read is told in Chinese and changes nothing else. Otherwise it
// runs the engine (`AnalyseData`), shows the limit, error or completion
// message and makes the offer to save the graph data file, in the order the
// window has always shown them. What a failed or unreadable run says is taken
// from its `RunError`, in the error's own Chinese text; this is the one place
// where the window turns an error into the text of a message box; a blueprint
// that does not fit the data file is told as that, not as the run's error. A
// graph data file that cannot be written names itself and the reason, and the
// dialog opens again. Qt-free, so that the order of the dialogs is tested
// without a screen.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "engine/engine.h"
#include "input/blueprint.h"
#include "input/data_file.h"
#include "input/input_encoding.h"
#include "input/records.h"

namespace vodeza {

// The platform services the run needs. Texts passed to the host are UTF-8.
class RunHost {
 public:
  virtual ~RunHost() = default;
  // The data file to analyse; nothing when the user cancels.
  virtual std::optional<std::filesystem::path> ChooseDataFile() = 0;
  // The data file was read: the report view is shown and the progress bar
  // set up (0 to 100, hint). Until then the window is as it was.
  virtual void BeginRun() = 0;
  virtual void SetProgress(int position) = 0;
  // A plain message box with an OK button (limits, completion).
  virtual void ShowMessage(std::string_view text) = 0;
  // A Yes/No message box, Yes the default; true for Yes.
  virtual bool AskYesNo(std::string_view text) = 0;
  // Where to save the graph data file; nothing when the user cancels.
  virtual std::optional<std::filesystem::path> ChooseGraphDataFile() = 0;
  // The error dialog of the run's error path: `text` is RunFailureText.
  virtual void ShowError(std::string_view text) = 0;
  // An error box shown at once: the data file could not be read
  // (CannotReadDataFileText, or UnreadableFileText for text with no code page
  // 950 form) or the graph data file not written (CannotSaveText).
  virtual void ShowFileError(std::string_view text) = 0;
  // The bytes of the chosen data file; by default read from the disk. Throws
  // std::system_error with the system's reason when they cannot be read.
  virtual std::string ReadDataFile(const std::filesystem::path& path);
  // How the data file's bytes are to be read (see ToCodePage950).
  virtual InputEncoding DataFileEncoding() { return InputEncoding::kAuto; }
  // One line saying which encoding the data file was read in, when it was
  // converted or could have been read the other way (WindowEncodingNotice).
  virtual void ShowEncodingNotice(std::string_view /*text*/) {}
  virtual void Repaint() {}
  // The blueprint set for `data_file` (執行 > 設定細目表), when there is one:
  // the run then computes the objectives.
  virtual std::shared_ptr<const Blueprint> TestBlueprint(
      const std::filesystem::path& /*data_file*/) {
    return nullptr;
  }
  // The run context right after each stage, for tests and exports.
  virtual void Observe(Stage /*stage*/, const RunContext& /*run*/) {}
  // The current local date and time as the report header writes it.
  virtual std::string DateTimeText();
};

// Which encoding an automatic choice read the data file in, in the window's
// words (UTF-8, one line); empty when there is nothing to tell. The window
// offers no choice of encoding: a file it took as Big5 is read as UTF-8 once
// it starts with the byte-order mark.
std::string WindowEncodingNotice(const EncodingChoice& choice);

// The run. Once the data file is read, `report` and `graph_data` are emptied
// and hold, afterwards, the report (complete or partial) and the graph data
// lines, in code page 950. When no file is chosen, or the file cannot be read
// (the outcome kUnreadable without a context), they are left as they were and
// the host is never told to begin.
RunResult RunAnalysis(RunHost& host, Lines& report, Lines& graph_data);

// The text of the error box of a blueprint that does not fit the data file:
// "細目表與分析資料檔不合" and the error's Chinese text, which names the row.
std::string BlueprintMismatchText(const RunError& error);

// The caption of the graph data file in its save failure: "無法儲存圖形檔".
inline constexpr std::string_view kCannotSaveGraphData = "無法儲存圖形檔";

}  // namespace vodeza
