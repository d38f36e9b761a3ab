#include "engine/run.h"

#include <cerrno>
#include <ctime>
#include <new>
#include <system_error>

#include "base/files.h"
#include "base/format.h"
#include "base/numeric.h"
#include "base/settings.h"
#include "base/text.h"
#include "ctt/item_analysis.h"
#include "ctt/reliability.h"
#include "ctt/score_stats.h"
#include "ctt/summary.h"
#include "input/loading.h"
#include "input/records.h"
#include "report/two_way_table.h"
#include "sp/caution.h"
#include "sp/disparity.h"
#include "sp/sp_order.h"

namespace vodeza {
namespace {

constexpr int kHeaderLines = 4;  // control, key, options, label
constexpr int kMaxTwoWaySaveItems = 50;
constexpr int kMaxTwoWaySaveExaminees = 50;

// The limits stop the run without the error message.
struct LimitReached {};

// A header line of the data file; a file that lacks it is an input error.
const std::string& HeaderLine(const RunContext& run, size_t index) {
  if (index >= run.DataLines.size()) {
    throw InputError("the data file has only " + std::to_string(run.DataLines.size()) + " lines");
  }
  return run.DataLines[index];
}

std::string FileNameForReport(const std::filesystem::path& path) {
  // Standard input has no name of its own: the report names it as it was given.
  if (path.native() == kStandardInputName) return std::string(kStandardInputName);
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) full = path;
  const std::string name = full.string();
  return IsValidUtf8(name) ? Big5(name) : name;
}

void WriteHeader(RunContext& run, RunHost& host) {
  run.Append(Big5("檔名:") + run.DataFileName);
  run.Append(Big5("日期:") + Big5(host.DateTimeText()));
  for (auto& line : BannerLines()) run.Append(std::move(line));
}

// Echoes the control line and the three header lines, reading K, the ID
// length and the criterion flag on the way.
void EchoControlLine(RunContext& run) {
  const std::string& control = HeaderLine(run, 0);
  const std::string_view items = Columns(control, 1, 3);
  run.Append(Big5("總題數:") + std::string(items));
  run.ItemCount = ReadIntegerField(items);
  run.Append(Big5("空白題代碼:") + std::string(Columns(control, 5, 5)));
  run.Append(Big5("未答題代碼:") + std::string(Columns(control, 7, 7)));
  const std::string_view id_length = Columns(control, 9, 10);
  run.Append(Big5("身分代碼長度:") + std::string(id_length));
  run.IdLength = ReadIntegerField(id_length);
  run.CriterionFlag = std::string(Columns(control, 12, 12));
  run.Append(Big5(run.HasCriterion() ? "是否有效標:Y" : "是否有效標:N"));
  std::string key_echo = Big5("答  案:");
  key_echo += HeaderLine(run, 1);
  run.Append(std::move(key_echo));
  run.Append(Big5("選項數:") + HeaderLine(run, 2));
  run.Append(Big5("測驗別:") + HeaderLine(run, 3));
}

void Limit(RunHost& host, const char* what, int limit) {
  host.ShowMessage(std::string(what) + std::to_string(limit) + "請聯絡系統設計者");
  throw LimitReached{};
}

// Every step of the analysis, in the report's order.
void Analyse(RunContext& run, RunHost& host, RunResult& result) {
  auto progress = [&](int position) {
    result.Progress = position;
    host.SetProgress(position);
    host.Observe(position, run);
  };
  EchoControlLine(run);
  run.ExamineeCount = static_cast<int32_t>(run.DataLines.size()) - kHeaderLines;
  if (run.N() > kMaxExaminees) Limit(host, "受試人數超過", kMaxExaminees);
  WriteSpTitle(run);
  if (run.K() > kMaxItems) Limit(host, "題數超過", kMaxItems);

  // clang-format off
  LoadExaminees(run);                                         progress(10);
  FinishTotals(run);
  ComputeItemDifficulties(run);
  ComputeItemDeletionInputs(run);                             progress(20);
  CountScoreFrequencies(run);                                 progress(25);
  AccumulateScoreCounts(run);
  if (run.HasCriterion()) ComputeItemCriterion(run);
                                                              progress(30);
  SortStudentsByScore(run);                                   progress(35);
  MarkMiddleGroup(run);                                       progress(40);
  MarkHighGroup(run);                                         progress(45);
  MarkLowGroup(run);                                          progress(50);
  SortItemsSp(run);                                           progress(60);
  AssignSpRanks(run);                                         progress(65);
  // The cumulative counts live apart from the items: nothing to repair.
                                                              progress(70);
  ComputeSpArea(run);                                         progress(75);
  ComputeDisparityCoefficient(run);
  ReorderScored(run);                                         progress(80);
  ComputeStudentCaution(run);                                 progress(85);
  SortStudentsBySeqNo(run);
  WriteStudentCautionTable(run);
  WriteTwoWayTable(run);                                      progress(90);
  SortStudentsByScore(run);
  ComputeProblemCaution(run);
  SortItemsByItemNo(run);
  WriteProblemCautionTable(run);                              progress(95);
  WriteSummaryBlock(run);                                     progress(97);
  WriteItemAnalysis(run);                                     progress(100);
  // clang-format on

  // Completion: small tests are offered the graph data file. Between 51 and
  // 80 items there are no graph data lines, so there is nothing to offer.
  if (run.K() > kMaxTwoWaySaveItems || run.N() > kMaxTwoWaySaveExaminees) {
    host.ShowMessage("計算完畢，請按鍵後離開");
    return;
  }
  if (!host.AskYesNo("Dialog", "是否要儲存學生與試題雙向表")) return;
  if (const auto path = host.ChooseGraphDataFile()) {
    try {
      WriteOutputFile(*path, JoinCrLf(*run.GraphData));
    } catch (const std::system_error& e) {
      throw RunError(e.what());
    }
    result.GraphDataFile = *path;
  }
  host.Repaint();
}

}  // namespace

std::string RunHost::ReadDataFile(const std::filesystem::path& path) { return ReadFileBytes(path); }

std::string RunHost::DateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

std::string FormatDateTime(int year, int month, int day, int hour, int minute, int second) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d/%d/%d", year, month, day);
  std::string text = buffer;
  if (hour != 0 || minute != 0 || second != 0) {
    std::snprintf(buffer, sizeof buffer, " %d:%02d:%02d", hour, minute, second);
    text += buffer;
  }
  return text;
}

Lines BannerLines() {
  constexpr size_t kWidth = 56;
  const std::string stars(kWidth, '*');
  const std::string empty = "*" + std::string(kWidth - 2, ' ') + "*";
  auto framed = [&](std::string_view notice) {
    std::string text = Big5(notice);
    if (text.size() > kWidth - 2) text.resize(kWidth - 2);
    return "*" + text + std::string(kWidth - 2 - text.size(), ' ') + "*";
  };
  Lines lines(25);
  lines[0] = stars;
  lines[1] = Big5("*           VODEZA For Windows 程式  2.0 版            *");
  size_t notice = 0;
  for (size_t i = 2; i < 24; ++i) {
    const int number = static_cast<int>(i) + 1;
    const bool blank =
        number == 3 || number == 6 || number == 11 || number == 13 || number == 22 || number == 24;
    lines[i] = blank ? empty : framed(settings::kBannerNotices[notice++]);
  }
  lines[24] = stars;
  return lines;
}

std::string RunErrorMessage() {
  return std::string("程式執行有錯，請檢查分析資料檔\n若無法解決，請將分析資料檔\nEmail至") +
         std::string(settings::kSupportEmail) + "\n將會有專人為您解決，祝使用愉快";
}

RunResult RunAnalysis(RunHost& host, Lines& report, Lines& graph_data) {
  RunResult result;
  report.clear();
  graph_data.clear();
  const auto path = host.ChooseDataFile();
  if (!path) return result;

  host.BeginRun();
  host.SetProgress(1);
  RunContext run;
  run.Report = &report;
  run.GraphData = &graph_data;
  run.DataFileName = FileNameForReport(*path);
  WriteHeader(run, host);

  // Reading the file lies outside the error trap: its failure shows the
  // system's reason and leaves the run as a limit would, and so does a file
  // too large for memory. One line past the examinee limit already stops the
  // run after the header echo, so the lines beyond it are never kept: a huge
  // file of short lines costs no more than its bytes. A UTF-8 file with a
  // character that has no code page 950 form counts as unreadable too.
  EncodingChoice encoding;
  try {
    run.DataLines =
        SplitLines(ToCodePage950(host.ReadDataFile(*path), host.DataFileEncoding(), &encoding),
                   kHeaderLines + kMaxExaminees + 1);
  } catch (const std::system_error& e) {
    result.Outcome = RunOutcome::kUnreadable;
    result.Detail = e.what();
  } catch (const InputEncodingError& e) {
    result.Outcome = RunOutcome::kUnreadable;
    result.Detail = e.what();
  } catch (const std::bad_alloc&) {
    result.Outcome = RunOutcome::kUnreadable;
    result.Detail = std::generic_category().message(ENOMEM);
  }
  if (result.Outcome == RunOutcome::kUnreadable) {
    host.ShowSystemError(result.Detail);
    return result;
  }
  if (const std::string notice = EncodingNotice(encoding); !notice.empty()) {
    host.ShowEncodingNotice(notice);
  }

  try {
    Analyse(run, host, result);
    result.Outcome = RunOutcome::kCompleted;
  } catch (const LimitReached&) {
    result.Outcome = RunOutcome::kStoppedAtLimit;
  } catch (const std::bad_alloc&) {
    result.Outcome = RunOutcome::kFailed;
    result.Detail = "out of memory";
  } catch (const std::exception& e) {
    result.Outcome = RunOutcome::kFailed;
    result.Detail = IsValidUtf8(e.what()) ? e.what() : ToUtf8(e.what());
  }
  if (result.Outcome == RunOutcome::kFailed) host.ShowError(RunErrorMessage());
  run.Report = nullptr;
  run.GraphData = nullptr;
  result.Context = std::make_shared<const RunContext>(std::move(run));
  return result;
}

}  // namespace vodeza
