// The analysis run: from the choice of a data file to the complete report.
//
// `RunAnalysis` drives every step in one fixed order, appending to the report
// and advancing the progress at fixed points. Everything the platform does
// (dialogs, message boxes, progress) goes through `RunHost`, which the window,
// the command line and the tests implement. One error trap surrounds the steps
// from the control line to the end: any failure there shows one error message
// and keeps the partial report.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
  // The report view is shown and the progress bar set up (0 to 100, hint).
  virtual void BeginRun() = 0;
  virtual void SetProgress(int position) = 0;
  // A plain message box with an OK button (limits, completion).
  virtual void ShowMessage(std::string_view text) = 0;
  // A Yes/No message box; true for Yes.
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;
  // Where to save the graph data file; nothing when the user cancels.
  virtual std::optional<std::filesystem::path> ChooseGraphDataFile() = 0;
  // The error dialog of the run's error path.
  virtual void ShowError(std::string_view text) = 0;
  // The data file could not be read: the system's reason.
  virtual void ShowSystemError(std::string_view reason) = 0;
  // The bytes of the chosen data file; by default read from the disk. Throws
  // std::system_error with the system's reason when they cannot be read.
  virtual std::string ReadDataFile(const std::filesystem::path& path);
  // How the data file's bytes are to be read (see ToCodePage950).
  virtual InputEncoding DataFileEncoding() { return InputEncoding::kAuto; }
  // One line saying which encoding the data file was read in, when it was
  // converted or could have been read the other way (see EncodingNotice).
  virtual void ShowEncodingNotice(std::string_view /*text*/) {}
  virtual void Repaint() {}
  // The run context right after each progress point, for tests and exports.
  virtual void Observe(int /*progress*/, const RunContext& /*run*/) {}
  // The current local date and time as the report header writes it.
  virtual std::string DateTimeText();
};

enum class RunOutcome {
  kCancelled,       // the file choice was cancelled: the report is empty
  kUnreadable,      // the data file could not be read, or not as code page 950
  kStoppedAtLimit,  // too many examinees or items
  kFailed,          // the error path: the report is partial
  kCompleted,
};

struct RunResult {
  RunOutcome Outcome = RunOutcome::kCancelled;
  std::string Detail;                                  // what failed, for the command line (UTF-8)
  std::optional<std::filesystem::path> GraphDataFile;  // written on the save offer
  // The run context as the run left it, for exports: the records hold what
  // the steps up to `Progress` computed. Nothing when no data file was read.
  // Its report and graph data pointers are cleared.
  std::shared_ptr<const RunContext> Context;
  int Progress = 0;  // the last progress point the run passed
};

// The run. `report` and `graph_data` are emptied first and hold, afterwards,
// the report (complete or partial) and the graph data lines, in code page 950.
RunResult RunAnalysis(RunHost& host, Lines& report, Lines& graph_data);

// The four-line text of the run's error message.
std::string RunErrorMessage();

// Date and time as the report header writes them: yyyy/M/d H:mm:ss, the time
// left out at exactly midnight.
std::string FormatDateTime(int year, int month, int day, int hour, int minute, int second);

// The 25 banner lines, 56 bytes each.
Lines BannerLines();

}  // namespace vodeza
