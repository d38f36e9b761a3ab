#include "engine/engine.h"

#include <cerrno>
#include <new>
#include <system_error>

#include "base/files.h"
#include "base/settings.h"
#include "base/text.h"
#include "ctt/item_analysis.h"
#include "ctt/objectives.h"
#include "ctt/reliability.h"
#include "ctt/score_stats.h"
#include "ctt/summary.h"
#include "input/loading.h"
#include "rasch/rasch.h"
#include "report/caution_tables.h"
#include "report/item_analysis_section.h"
#include "report/summary_block.h"
#include "report/two_way_table.h"
#include "sp/caution.h"
#include "sp/disparity.h"
#include "sp/sp_order.h"
#include "sp/unexpected_answers.h"

namespace vodeza {
namespace {

constexpr int kHeaderLines = 4;  // control, key, options, label

// A header line of the data file; a file that lacks it is an input error.
std::string_view HeaderLine(const RunContext& run, size_t index) {
  if (index >= run.DataLines.size()) {
    const auto lines = std::to_string(run.DataLines.size());
    throw RunError::Input(
        "the data file has only " + lines + " lines", {.Line = static_cast<int>(index) + 1},
        "分析資料檔只有 " + lines + " 行，缺少第 " + std::to_string(index + 1) + " 行");
  }
  return run.DataLines[index];
}

// An integer field of the control line; a malformed one is an input error at
// its columns.
int32_t ControlField(std::string_view field, int first, int last, const char* name) {
  int32_t value = 0;
  try {
    value = ReadIntegerField(field);
  } catch (const RunError& e) {
    e.RaiseAt({.Line = 1, .Column = first}, "第 1 行第 " + std::to_string(first) + " 至 " +
                                                std::to_string(last) + " 欄的" + name + "不是整數");
  }
  return value;
}

// Echoes the control line and the three header lines, reading K, the ID
// length and the criterion flag on the way.
void EchoControlLine(RunContext& run) {
  const std::string_view control = HeaderLine(run, 0);
  const std::string_view items = Columns(control, 1, 3);
  run.Append(Big5("總題數:") + std::string(items));
  run.ItemCount = ControlField(items, 1, 3, "總題數");
  run.Append(Big5("空白題代碼:") + std::string(Columns(control, 5, 5)));
  run.Append(Big5("未答題代碼:") + std::string(Columns(control, 7, 7)));
  const std::string_view id_length = Columns(control, 9, 10);
  run.Append(Big5("身分代碼長度:") + std::string(id_length));
  run.IdLength = ControlField(id_length, 9, 10, "身分代碼長度");
  run.CriterionFlag = std::string(Columns(control, 12, 12));
  run.Append(Big5(run.HasCriterion() ? "是否有效標:Y" : "是否有效標:N"));
  std::string key_echo = Big5("答  案:");
  key_echo += HeaderLine(run, 1);
  run.Append(std::move(key_echo));
  run.Append(Big5("選項數:").append(HeaderLine(run, 2)));
  run.Append(Big5("測驗別:").append(HeaderLine(run, 3)));
}

// A limit; its Chinese text is the message the run shows.
RunError Limit(const char* english, const char* what, int limit) {
  return RunError(english + std::to_string(limit), ErrorKind::kLimit, {},
                  std::string(what) + std::to_string(limit) + "請聯絡系統設計者");
}

// Every step of the analysis, in the report's order. Returns the limit when
// the run stops at one.
std::optional<RunError> Analyse(RunContext& run, const RunRequest& request, RunObserver* observer,
                                RunResult& result) {
  auto reached = [&](Stage stage) {
    result.LastStage = stage;
    if (observer) observer->OnStage(stage, run, *run.Report);
  };
  // The run was given a blueprint: its exports say so even when it stops
  // before the objectives.
  const Blueprint* blueprint = request.TestBlueprint.get();
  if (blueprint) {
    run.Objectives.Mastery = request.Mastery;
    run.Objectives.Dimensions = blueprint->Dimensions;
  }
  EchoControlLine(run);
  run.ExamineeCount = static_cast<int32_t>(run.DataLines.size()) - kHeaderLines;
  run.ExamineeLines = run.DataLines.FileLines() - kHeaderLines;
  if (run.N() > kMaxExaminees) {
    return Limit("more examinees than ", "受試人數超過", kMaxExaminees);
  }
  WriteSpTitle(run);
  if (run.K() > kMaxItems) return Limit("more items than ", "題數超過", kMaxItems);
  if (blueprint) CheckBlueprintItems(*blueprint, run.K());

  // clang-format off
  LoadExaminees(run);                                   reached(Stage::kLoaded);
  FinishTotals(run);
  ComputeItemDifficulties(run);
  ComputeReliabilityIfDeleted(run);
  ComputeTestFigures(run);                              reached(Stage::kItemStatistics);
  CountScoreFrequencies(run);                           reached(Stage::kScoreFrequencies);
  AccumulateScoreCounts(run);
  if (run.HasCriterion()) ComputeItemCriterion(run);
                                                        reached(Stage::kCriterion);
  OrderStudentsSp(run);
  ComputeMomentsAndReliability(run);                    reached(Stage::kStudentOrder);
  MarkMiddleGroup(run);                                 reached(Stage::kMiddleGroup);
  MarkHighGroup(run);                                   reached(Stage::kHighGroup);
  MarkLowGroup(run);
  ComputeOptionCounts(run);                             reached(Stage::kGroups);
  OrderItemsSp(run);                                    reached(Stage::kItemOrder);
  AssignSpRanks(run);                                   reached(Stage::kItemRanks);
  // The cumulative counts live apart from the items: nothing to repair.
                                                        reached(Stage::kCumulativeCounts);
  ComputeSpArea(run);                                   reached(Stage::kSpArea);
  ComputeDisparityCoefficient(run);                     reached(Stage::kDisparity);
  ComputeStudentCaution(run);
  if (request.UnexpectedAnswers) ListUnexpectedAnswers(run);
  LayOutSpChart(run);
  if (request.RaschModel) ComputeRaschMeasures(run);
                                                        reached(Stage::kStudentCaution);
  WriteStudentCautionTable(run);
  WriteTwoWayTable(run);
  if (HasTwoWayTable(run)) *run.GraphData = GraphDataLines(run);
                                                        reached(Stage::kTwoWayTable);
  ComputeItemCaution(run);
  if (blueprint) ComputeObjectives(run, *blueprint, request.Mastery);
  WriteItemCautionTable(run);                           reached(Stage::kItemCaution);
  WriteSummaryBlock(run);                               reached(Stage::kSummary);
  WriteItemAnalysis(run);                               reached(Stage::kComplete);
  // clang-format on
  return std::nullopt;
}

void Fail(RunResult& result, RunError error) {
  result.Outcome = RunOutcome::kFailed;
  result.Detail = IsValidUtf8(error.what()) ? error.what() : ToUtf8(error.what());
  result.Error = std::move(error);
}

}  // namespace

void CompleteFigures(RunResult& result) {
  if (!result.HasReached(Stage::kStudentCaution)) return;
  const bool rasch = result.Context->Rasch.Problem == RaschProblem::kNotComputed;
  // Listing again a run whose answers all follow the pattern changes nothing.
  const bool unexpected = result.Context->UnexpectedItems.empty();
  if (!rasch && !unexpected) return;
  auto run = std::make_shared<RunContext>(*result.Context);
  if (unexpected) ListUnexpectedAnswers(*run);
  if (rasch) ComputeRaschMeasures(*run);
  result.Context = std::move(run);
}

Lines ReportHeader(const std::string& file_name, const std::string& date_time_text) {
  Lines lines;
  lines.reserve(27);
  lines.push_back(Big5("檔名:") + file_name);
  lines.push_back(Big5("日期:") + Big5(date_time_text));
  for (auto& line : BannerLines()) lines.push_back(std::move(line));
  return lines;
}

std::string ReportFileName(const std::filesystem::path& path) {
  // Standard input has no name of its own: the report names it as it was given.
  if (path == std::filesystem::path(kStandardInputName)) return std::string(kStandardInputName);
  const std::string name = AbsolutePath(path).string();
  return IsValidUtf8(name) ? Big5(name) : name;
}

std::string LocalDateTimeText() {
  const LocalTime now = LocalTimeNow();
  return FormatDateTime(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second);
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

std::string RunFailureText(const RunError& error) {
  return RunErrorMessage() + "\n\n原因:" + error.ChineseMessage();
}

std::string UnreadableFileText(const RunError& error) {
  // The system's reason is what the user can act on; only text that has no
  // code page 950 form says where it lies.
  if (error.Kind() == ErrorKind::kEncoding) return error.ChineseMessage();
  return error.what();
}

RunOutput AnalyseData(RunRequest request, RunObserver* observer) {
  RunOutput output;
  RunResult& result = output.Result;
  output.Report = ReportHeader(request.FileName, request.DateTimeText);
  RunContext run;
  run.Report = &output.Report;
  run.GraphData = &output.GraphData;
  run.DataFileName = std::move(request.FileName);

  // One line past the examinee limit already stops the run after the header
  // echo, so the lines beyond it are never kept: a huge file of short lines
  // costs no more than its bytes. A UTF-8 file with a character that has no
  // code page 950 form is unreadable, and so is a file too large for memory.
  try {
    constexpr size_t kKeptLines = kHeaderLines + kMaxExaminees + 1;
    run.DataLines =
        DataText(ToCodePage950(std::move(request.DataBytes), request.Encoding, &result.Encoding),
                 kKeptLines);
  } catch (const RunError& e) {  // a text with no code page 950 form
    result.Outcome = RunOutcome::kUnreadable;
    result.Detail = e.what();
    result.Error = e;
  } catch (const std::bad_alloc&) {
    result.Outcome = RunOutcome::kUnreadable;
    result.Detail = std::generic_category().message(ENOMEM);
    result.Error = RunError(result.Detail, ErrorKind::kFile);
  }
  if (result.Outcome == RunOutcome::kUnreadable) return output;

  try {
    if (auto limit = Analyse(run, request, observer, result)) {
      result.Outcome = RunOutcome::kStoppedAtLimit;
      result.Error = std::move(*limit);
    } else {
      result.Outcome = RunOutcome::kCompleted;
    }
  } catch (const std::bad_alloc&) {
    Fail(result, RunError("out of memory", ErrorKind::kLimit, {}, "記憶體不足"));
  } catch (const RunError& e) {
    Fail(result, e);
  } catch (const std::exception& e) {
    Fail(result, RunError(e.what()));
  }
  run.Report = nullptr;
  run.GraphData = nullptr;
  result.Context = std::make_shared<const RunContext>(std::move(run));
  return output;
}

}  // namespace vodeza
