// A run host for tests: answers the run's dialogs from a script and records
// everything the run shows.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/run.h"

namespace vodeza::testing {

class ScriptedHost : public RunHost {
 public:
  // Script.
  std::optional<std::filesystem::path> DataFile;
  // The data file's bytes, read from memory instead of from DataFile.
  std::optional<std::string> DataBytes;
  // DataFileEncoding returns this unchanged, so a test can force an encoding or leave the choice
  // at kAuto.
  InputEncoding Encoding = InputEncoding::kAuto;
  // Every AskYesNo call gets this same answer, after its question is recorded in Questions.
  bool AnswerYes = false;
  std::optional<std::filesystem::path> GraphDataFile;
  // DateTimeText returns this fixed text, so each run's printed date and time are the same and
  // outputs can be compared.
  std::string Now = "2026/12/15 9:30:00";
  // Observe calls this only when it is set, letting a test inspect the run context at each
  // progress position.
  std::function<void(int, const RunContext&)> OnProgress;

  // Record.
  int BeginRunCalls = 0;
  std::vector<int> Progress;
  std::vector<std::string> Messages;
  std::vector<std::string> Questions;  // "caption|text"
  // Counts every ChooseGraphDataFile call, including those that return no path.
  int SaveDialogs = 0;
  std::vector<std::string> Errors;
  std::vector<std::string> SystemErrors;
  std::vector<std::string> EncodingNotices;
  int Repaints = 0;

  std::optional<std::filesystem::path> ChooseDataFile() override { return DataFile; }
  void BeginRun() override { ++BeginRunCalls; }
  void SetProgress(int position) override { Progress.push_back(position); }
  void ShowMessage(std::string_view text) override { Messages.emplace_back(text); }
  bool AskYesNo(std::string_view caption, std::string_view text) override {
    Questions.push_back(std::string(caption) + "|" + std::string(text));
    return AnswerYes;
  }
  std::optional<std::filesystem::path> ChooseGraphDataFile() override {
    ++SaveDialogs;
    return GraphDataFile;
  }
  void ShowError(std::string_view text) override { Errors.emplace_back(text); }
  void ShowSystemError(std::string_view reason) override { SystemErrors.emplace_back(reason); }
  // When DataBytes is set, the path is ignored and those bytes are returned; otherwise the base
  // host reads the file.
  std::string ReadDataFile(const std::filesystem::path& path) override {
    return DataBytes ? *DataBytes : RunHost::ReadDataFile(path);
  }
  void ShowEncodingNotice(std::string_view text) override { EncodingNotices.emplace_back(text); }
  InputEncoding DataFileEncoding() override { return Encoding; }
  void Repaint() override { ++Repaints; }
  std::string DateTimeText() override { return Now; }
  void Observe(int progress, const RunContext& run) override {
    if (OnProgress) OnProgress(progress, run);
  }
};

}  // namespace vodeza::testing
