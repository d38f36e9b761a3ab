// The figures behind the HTML report's plots against the run's results, and
// the page of every way a run can end.
#include "html/html_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "base/text.h"
#include "ctt/item_analysis.h"
#include "ctt/plot_figures.h"
#include "engine/engine.h"
#include "html/plots.h"
#include "input/blueprint.h"
#include "sp/caution.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::ExampleBytes;

std::string DataFile(const std::vector<std::string>& utf8_lines) {
  std::string bytes;
  for (const auto& line : utf8_lines) bytes += Big5(line) + "\r\n";
  return bytes;
}

// A class of `n` examinees on `k` items after a simple ability model, the
// same for every call.
std::string GeneratedClass(int n, int k) {
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::string key;
  for (int j = 0; j < k; ++j) key += static_cast<char>('1' + next() % 4);
  char control[16];
  std::snprintf(control, sizeof control, "%03d 0 9 05 N", k);
  std::vector<std::string> lines = {control, key, std::string(static_cast<size_t>(k), '4'),
                                    "generated"};
  for (int i = 0; i < n; ++i) {
    const uint32_t ability = next() % 100;
    std::string line = std::to_string(10000 + i);
    for (int j = 0; j < k; ++j) {
      line += next() % 100 < ability ? key[j] : static_cast<char>('0' + next() % 6);
    }
    lines.push_back(line);
  }
  return DataFile(lines);
}

RunOutput Analyse(const std::string& bytes) {
  RunRequest request;
  request.DataBytes = bytes;
  request.FileName = "data.txt";
  request.DateTimeText = "2026/1/2 3:04:05";
  return AnalyseData(std::move(request));
}

struct NamedRun {
  std::string name;
  std::string bytes;
};

std::vector<NamedRun> CompletedRuns() {
  return {{"class40", ExampleBytes("class40.txt")},
          {"sp4", ExampleBytes("sp4.txt")},
          {"unit5", ExampleBytes("unit5.txt")},
          {"50 x 50", GeneratedClass(50, 50)},
          {"300 x 120", GeneratedClass(300, 120)}};
}

TEST(PlotFigures, HistogramBarsCoverEveryScoreAndSumToN) {
  for (const auto& [name, bytes] : CompletedRuns()) {
    const RunOutput out = Analyse(bytes);
    ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted) << name;
    const RunContext& run = *out.Result.Context;
    const std::vector<ScoreBin> bins = ScoreHistogram(run);
    ASSERT_FALSE(bins.empty()) << name;
    EXPECT_LE(bins.size(), static_cast<size_t>(kMaxHistogramBins)) << name;
    EXPECT_EQ(bins.front().Low, 0) << name;
    EXPECT_EQ(bins.back().High, run.K()) << name;
    for (size_t b = 1; b < bins.size(); ++b) EXPECT_EQ(bins[b].Low, bins[b - 1].High + 1) << name;
    const int total = std::accumulate(bins.begin(), bins.end(), 0,
                                      [](int sum, const ScoreBin& bin) { return sum + bin.Count; });
    EXPECT_EQ(total, run.N()) << name;
    // Each bar holds exactly the students whose score lies in it.
    for (const ScoreBin& bin : bins) {
      int count = 0;
      for (const Student& s : run.Students) count += s.Score >= bin.Low && s.Score <= bin.High;
      EXPECT_EQ(bin.Count, count) << name << " bin " << bin.Low;
    }
  }
}

TEST(PlotFigures, HistogramBinWidths) {
  RunContext run;
  run.ItemCount = 250;
  run.ScoreFreq.assign(251, 1);
  const std::vector<ScoreBin> bins = ScoreHistogram(run);
  ASSERT_EQ(bins.size(), 42u);  // 251 scores in bins of 6
  EXPECT_EQ(bins[0].High, 5);
  EXPECT_EQ(bins[0].Count, 6);
  EXPECT_EQ(bins.back().Low, 246);
  EXPECT_EQ(bins.back().Count, 5);
}

TEST(PlotFigures, TraceGroupsCutTheOrderIntoFifths) {
  const struct {
    int examinees;
    std::vector<int> groups;  // by S-P position, highest score first
  } cases[] = {
      {5, {4, 3, 2, 1, 0}},
      {7, {4, 4, 3, 2, 2, 1, 0}},
      {10, {4, 4, 3, 3, 2, 2, 1, 1, 0, 0}},
      {2, {4, 2}},
  };
  for (const auto& c : cases) {
    for (int p = 0; p < c.examinees; ++p) {
      EXPECT_EQ(TraceGroupOf(p, c.examinees), c.groups[p]) << c.examinees << " at " << p;
    }
  }
}

// Ten examinees on two items keyed 1 and 2; their S-P order is their input
// order (scores 2, 2, 2, 1, 1, then 0).
TEST(PlotFigures, OptionTracesCountEachGroupsAnswers) {
  const RunOutput out = Analyse(DataFile({
      "002 0 9 01 N",
      "12",
      "44",
      "trace",
      "a12",
      "b12",
      "c12",
      "d13",
      "e13",
      "f33",
      "g24",
      "h5x",
      "i4 ",
      "j9",
  }));
  const RunContext& run = *out.Result.Context;
  ASSERT_TRUE(out.Result.HasReached(Stage::kGroups));
  std::string order;
  for (const int r : run.SpStudents) order += run.Students[r].Id;
  ASSERT_EQ(order, "abcdefghij");
  const std::vector<OptionTrace> traces = ComputeOptionTraces(run);
  ASSERT_EQ(traces.size(), 2u);
  // Fifths of the order, two examinees each, the lowest scores first.
  EXPECT_EQ(traces[0].GroupSize, (std::array<int32_t, 5>{2, 2, 2, 2, 2}));
  const std::array<std::array<int32_t, 5>, 5> item1 = {{
      {0, 0, 0, 1, 1},  // i 4, j 9
      {0, 1, 0, 0, 1},  // g 2, h 5
      {1, 0, 1, 0, 0},  // e 1, f 3
      {2, 0, 0, 0, 0},  // c 1, d 1
      {2, 0, 0, 0, 0},  // a 1, b 1
  }};
  EXPECT_EQ(traces[0].Counts, item1);
  // A letter, a space and a missing answer are all "other".
  const std::array<std::array<int32_t, 5>, 5> item2 = {{
      {0, 0, 0, 0, 2},  // i space, j none
      {0, 0, 0, 1, 1},  // g 4, h x
      {0, 0, 2, 0, 0},  // e 3, f 3
      {0, 1, 1, 0, 0},  // c 2, d 3
      {0, 2, 0, 0, 0},  // a 2, b 2
  }};
  EXPECT_EQ(traces[1].Counts, item2);
  EXPECT_DOUBLE_EQ(traces[1].Share(3, 1), 0.5);
}

TEST(PlotFigures, GroupRangesHoldTheMarkedGroups) {
  const RunOutput out = Analyse(ExampleBytes("class40.txt"));
  const RunContext& run = *out.Result.Context;
  for (const Group group : {Group::kHigh, Group::kLow}) {
    const GroupScoreRange range = ScoreRangeOf(run, group);
    EXPECT_EQ(range.Size, 10);  // 40 examinees: quarters
    for (const Student& s : run.Students) {
      if (s.ScoreGroup != group) continue;
      EXPECT_GE(s.Score, range.Lowest);
      EXPECT_LE(s.Score, range.Highest);
    }
  }
}

// The plots place one point per student and per item, each in the region of
// the class the report gives it: the class rule read at the point's place.
TEST(PlotPoints, OnePointPerStudentAndItemInItsClassRegion) {
  for (const auto& [name, bytes] : CompletedRuns()) {
    const RunOutput out = Analyse(bytes);
    const RunContext& run = *out.Result.Context;
    const auto students = html::StudentPoints(run);
    ASSERT_EQ(students.size(), run.Students.size()) << name;
    for (size_t i = 0; i < students.size(); ++i) {
      const Student& s = run.Students[i];
      EXPECT_EQ(StudentCautionClass(static_cast<float>(students[i].X),
                                    static_cast<float>(students[i].Y / 100)),
                s.Class)
          << name << " " << s.Id;
      EXPECT_EQ(students[i].Flagged, s.Mark != CautionMark::kNone) << name << " " << s.Id;
    }
    const auto items = html::ItemCautionPoints(run);
    ASSERT_EQ(items.size(), run.Items.size()) << name;
    for (size_t j = 0; j < items.size(); ++j) {
      EXPECT_EQ(
          ItemCautionClass(static_cast<float>(items[j].X), static_cast<float>(items[j].Y / 100)),
          run.Items[j].Class)
          << name << " item " << j + 1;
    }
    const auto map = html::ItemMapPoints(run);
    ASSERT_EQ(map.size(), run.Items.size()) << name;
    for (size_t j = 0; j < map.size(); ++j) {
      const ItemOptionCounts& counts = run.Items[j].OptionCounts.Get();
      // Two examinees make empty groups: NaN on both sides.
      const auto same = [](double a, Extended b) {
        return (std::isnan(a) && std::isnan(b)) || a == static_cast<double>(b);
      };
      EXPECT_TRUE(same(map[j].X, counts.Difficulty)) << name << " item " << j + 1;
      EXPECT_TRUE(same(map[j].Y, counts.Discrimination)) << name << " item " << j + 1;
    }
  }
}

// The Rasch section of a run.
std::string RaschSection(const RunResult& result) {
  const std::string page = HtmlReport(result, "2026/1/2 3:04:05");
  const size_t section = page.find("<section id=\"rasch\">");
  if (section == std::string::npos) return {};
  return page.substr(section, page.find("</section>", section) - section);
}

// The Rasch section lists every item and student that underfits beside its
// caution index, names those that overfit in one sentence, and neither
// anyone else.
TEST(HtmlReport, TheRaschSectionListsTheUnderfits) {
  const RunOutput out = Analyse(ExampleBytes("class40.txt"));
  const RunContext& run = *out.Result.Context;
  ASSERT_TRUE(run.Rasch.Estimated());
  const std::string rasch = RaschSection(out.Result);
  EXPECT_NE(rasch.find("<title>Wright 圖</title>"), std::string::npos);
  EXPECT_EQ(rasch.find("僅供參考"), std::string::npos);
  for (size_t j = 0; j < run.Items.size(); ++j) {
    const std::string entry = "第 " + std::to_string(run.Items[j].ItemNo) + " 題</a>：內適配均方";
    EXPECT_EQ(rasch.find(entry) != std::string::npos, run.Rasch.Items[j].Underfit) << entry;
  }
  for (size_t i = 0; i < run.Students.size(); ++i) {
    const std::string entry =
        "學生 <span class=\"id\">" + ToUtf8(run.Students[i].Id) + "</span>：內適配均方";
    EXPECT_EQ(rasch.find(entry) != std::string::npos, run.Rasch.Students[i].Underfit) << entry;
  }
  EXPECT_NE(rasch.find("<li><a href=\"#item-30\">第 30 題</a>：內適配均方 1.70 (標準化值 2.49)、"
                       "外適配均方 4.33 (標準化值 2.48)"),
            std::string::npos);
  EXPECT_NE(rasch.find("(過度適配) 的試題：第 2、3、24 題；這不是問題"), std::string::npos);
  EXPECT_NE(rasch.find("(過度適配) 的學生：<span class=\"id\">甲班04</span>；這不是問題"),
            std::string::npos);
  EXPECT_NE(rasch.find("學生量尺的信度 (分離信度) 0.92；"), std::string::npos);
}

// Small and degenerate runs: what the section says, and that it lists no
// misfits where the figures are rough.
TEST(HtmlReport, TheRaschSectionOnSmallRuns) {
  const struct {
    const char* why;
    std::string data;
    std::vector<std::string> says;
  } cases[] = {
      {"a class of 12",
       GeneratedClass(12, 20),
       {"全班只有 12 人，人數太少，以下數字僅供參考", "因此不列出適配度不佳的試題與學生"}},
      {"3 x 4, one score",
       DataFile({"004 0 9 01 N", "1111", "4444", "x", "a2221", "b2212", "c2122"}),
       {"全班只有 3 人、能估計難度的試題只有 3 題，人數與題數都太少",
        "信度 (分離信度) 無法計算 (不是全部答對或全部答錯的學生分數都相同"}},
      {"3 x 4, error above spread",
       DataFile({"004 0 9 01 N", "1111", "4444", "x", "a2222", "b2221", "c2112"}),
       {"信度 (分離信度) 0.00 (測量誤差比學生能力的差異還大，公式算出負數，以 0 計)"}},
      {"one mid score among full marks",
       DataFile({"004 0 9 01 N", "1111", "4444", "x", "a1111", "b1111", "c1122", "d1111"}),
       {"無法估計 Rasch 模型：只有 1 位學生不是全部答對或全部答錯"}},
      {"two who answer alike",
       DataFile({"004 0 9 01 N", "1111", "4444", "x", "a2222", "b2221", "c2221"}),
       {"無法估計 Rasch 模型：不是全部答對或全部答錯的 2 位學生，每一題都是一起答對或一起答錯"}},
      {"all alike",
       DataFile({"002 0 9 01 N", "12", "44", "x", "a12", "b34"}),
       {"無法估計 Rasch 模型：每位學生都是全部答對或全部答錯。"}},
  };
  for (const auto& c : cases) {
    const RunOutput out = Analyse(c.data);
    const std::string rasch = RaschSection(out.Result);
    for (const std::string& text : c.says) {
      EXPECT_NE(rasch.find(text), std::string::npos) << c.why << ": " << text << "\n" << rasch;
    }
    EXPECT_EQ(rasch.find("每一題都是全部答對或全部答錯"), std::string::npos) << c.why;
    EXPECT_EQ(rasch.find("值得檢查的試題"), std::string::npos) << c.why;
    EXPECT_EQ(rasch.find("值得檢查的學生"), std::string::npos) << c.why;
    EXPECT_EQ(rasch.find("信度 (分離信度) -"), std::string::npos) << c.why;
  }
}

// The plots and the page draw only what was asked: one trace per item, the
// key's line bold, the chart window's picture up to 50 x 50 and the compact
// chart beyond.
TEST(HtmlReport, HoldsEverySectionOfACompletedRun) {
  const RunOutput small = Analyse(ExampleBytes("class40.txt"));
  const std::string page = HtmlReport(small.Result, "2026/1/2 3:04:05");
  for (const char* part :
       {"<meta charset=\"utf-8\">", "國中數學第一次段考", "2026/1/2 3:04:05", "id=\"histogram\"",
        "id=\"sp-chart\"", "id=\"students\"", "id=\"item-map\"", "id=\"attention\"",
        "class=\"spchart\"", "乙班11", "0.93"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  size_t traces = 0;
  for (size_t at = page.find("class=\"plot trace\""); at != std::string::npos;
       at = page.find("class=\"plot trace\"", at + 1)) {
    ++traces;
  }
  EXPECT_EQ(traces, 30u);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // The chart window's drawing carries its item numbers as texts; the compact
  // chart has none.
  const RunOutput large = Analyse(GeneratedClass(300, 120));
  const std::string large_page = HtmlReport(large.Result, "");
  EXPECT_NE(large_page.find("<svg class=\"spchart\" viewBox"), std::string::npos);
  EXPECT_EQ(large_page.find("<svg class=\"spchart\" xmlns"), std::string::npos);
}

TEST(HtmlReport, AStoppedOrFailedRunShowsItsMessageAndWhatItReached) {
  const struct {
    std::string name;
    std::string bytes;
    std::string message;
    bool has_histogram;
    bool has_items;
  } cases[] = {
      {"251 items", DataFile({"251 0 9 01 N", "1", "4", "x", "a1"}), "題數超過250", false, false},
      {"a letter answer",
       DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1A3", "c321", "d111"}), "分析未完成",
       true, true},
      {"no Big5 form", "003 0 9 01 N\r\n\xF0\x9F\x98\x80\r\n", "無法讀取分析資料檔", false, false},
  };
  for (const auto& c : cases) {
    const RunOutput out = Analyse(c.bytes);
    ASSERT_NE(out.Result.Outcome, RunOutcome::kCompleted) << c.name;
    const std::string page = HtmlReport(out.Result, "");
    EXPECT_NE(page.find("class=\"message\""), std::string::npos) << c.name;
    EXPECT_NE(page.find(c.message), std::string::npos) << c.name;
    EXPECT_EQ(page.find("id=\"histogram\"") != std::string::npos, c.has_histogram) << c.name;
    EXPECT_EQ(page.find("id=\"items\"") != std::string::npos, c.has_items) << c.name;
    EXPECT_NE(page.find("</html>"), std::string::npos) << c.name;
  }
}

// A run given a blueprint adds its learning objectives: the grid, a bar per
// objective with the mastery line, and for each objective the students who
// have not reached it. Four students, four items:
//   S1 1111, S2 1101, S3 1011, S4 0101 (scored); item 4 left out.
TEST(HtmlReport, TheObjectivesSectionListsTheReteachingGroups) {
  RunRequest request;
  request.DataBytes =
      DataFile({"004 0 9 02 N", "1234", "4444", "small", "S11234", "S21244", "S31334", "S42214"});
  request.TestBlueprint = std::make_shared<const Blueprint>(
      ReadBlueprint("題號,單元,層次\n1,A,記憶\n2,A,應用\n3,B,記憶\n", InputEncoding::kAuto));
  request.Mastery = 62.5;
  const RunOutput run = AnalyseData(std::move(request));
  const std::string page = HtmlReport(run.Result, "");
  const size_t section = page.find("<section id=\"objectives\"><h2>9. 學習目標</h2>");
  ASSERT_NE(section, std::string::npos);
  const std::string objectives = page.substr(section);
  for (const char* part :
       {"<table class=\"blueprint\">",  // the grid: A, B, 未分類 by 記憶, 應用, 未分類
        "<th>單元 ＼ 層次</th><th>記憶</th><th>應用</th><th>未分類</th><th>合計</th>",
        "精熟標準 62.5%", "class=\"plot objectives\"",
        // At 62.5%: A (1, 2) is missed by S3 and S4, with one of two; B (3) by
        // S2 and S4; 記憶 (1, 3) by S2 (one of two) and S4; 應用 (2) by S3.
        // Half the class is not more than half: its students are listed.
        "<strong>單元 A</strong> (第 1、2 題；達標：2 題中至少答對 2 題)：2 人未達："
        "<span class=\"id\">S3</span>、<span class=\"id\">S4</span></li>",
        "<strong>單元 B</strong> (第 3 題；達標：1 題中至少答對 1 題)：2 人未達："
        "<span class=\"id\">S2</span>、<span class=\"id\">S4</span></li>",
        "<strong>單元 未分類</strong> (第 4 題；達標：1 題中至少答對 1 題)：全班都已達到。</li>",
        "<strong>層次 記憶</strong> (第 1、3 題；達標：2 題中至少答對 2 題)：2 人未達："
        "<span class=\"id\">S2</span>、<span class=\"id\">S4</span></li>",
        "<strong>層次 應用</strong> (第 2 題；達標：1 題中至少答對 1 題)：1 人未達："
        "<span class=\"id\">S3</span></li>"}) {
    EXPECT_NE(objectives.find(part), std::string::npos) << part;
  }
  // The SVG of the bars is well-formed enough to close; without a blueprint
  // there is no section.
  EXPECT_NE(objectives.find("</svg>"), std::string::npos);
  EXPECT_EQ(
      HtmlReport(
          Analyse(DataFile({"004 0 9 02 N", "1234", "4444", "small", "S11234", "S21244"})).Result,
          "")
          .find("id=\"objectives\""),
      std::string::npos);
}

// More than half the class short of an objective: the class is taught it
// again and the page names those who reached it. Five students, items keyed
// 1111, one objective per item:
//   S1 1121, S2 1221, S3 2221, S4 2222, S5 2122
// A: S1 and S2 right; B: S1 and S5; C: nobody; D: S1, S2 and S3.
TEST(HtmlReport, AnObjectiveMostOfTheClassMissedIsTaughtAgain) {
  RunRequest request;
  request.DataBytes = DataFile(
      {"004 0 9 02 N", "1111", "4444", "again", "S11121", "S21221", "S32221", "S42222", "S52122"});
  request.TestBlueprint = std::make_shared<const Blueprint>(
      ReadBlueprint("題號,單元\n1,A\n2,B\n3,C\n4,D\n", InputEncoding::kAuto));
  const RunOutput run = AnalyseData(std::move(request));
  const std::string page = HtmlReport(run.Result, "");
  const auto id = [](const char* id) {
    return std::string("<span class=\"id\">") + id + "</span>";
  };
  for (const std::string& part :
       {"(第 1 題；達標：1 題中至少答對 1 題)：全班重教：5 人中 3 人未達；已達到的 2 人：" +
            id("S1") + "、" + id("S2") + "</li>",
        "(第 2 題；達標：1 題中至少答對 1 題)：全班重教：5 人中 3 人未達；已達到的 2 人：" +
            id("S1") + "、" + id("S5") + "</li>",
        std::string("(第 3 題；達標：1 題中至少答對 1 題)：全班重教：5 人都未達。</li>"),
        "(第 4 題；達標：1 題中至少答對 1 題)：2 人未達：" + id("S4") + "、" + id("S5") +
            "</li>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
}

// A class with every score full, one of two students and one of one: no figure reads
// NAN. The overview shows 無法計算 and says why once; the tables show a dash
// where a class of fewer than three has no high and low groups.
TEST(HtmlReport, AFigureThatCannotBeComputedIsSaidSo) {
  const auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  const RunOutput full =
      Analyse(DataFile({"003 0 9 01 N", "123", "444", "full", "a123", "b123", "c123"}));
  ASSERT_EQ(full.Result.Outcome, RunOutcome::kCompleted);
  const std::string page = HtmlReport(full.Result, "");
  EXPECT_EQ(count(page, "NAN"), 0u);
  EXPECT_EQ(count(page, "nan"), 0u);
  EXPECT_NE(page.find("<tr><th>內部一致性係數 (KR-20)</th><td>無法計算</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><th>差異係數</th><td>無法計算</td></tr>"), std::string::npos);
  EXPECT_EQ(count(page, "每位學生都答對全部題目，分數沒有差異"), 1u);
  EXPECT_NE(page.find("KR-20 與差異係數無法計算：每位學生都答對全部題目，分數沒有差異。"),
            std::string::npos);

  const RunOutput two = Analyse(DataFile({"003 0 9 01 N", "123", "444", "two", "a123", "b321"}));
  ASSERT_EQ(two.Result.Outcome, RunOutcome::kCompleted);
  const std::string small = HtmlReport(two.Result, "");
  EXPECT_EQ(count(small, "NAN"), 0u);
  EXPECT_EQ(count(small, "nan"), 0u);
  EXPECT_EQ(count(small, "人數不到 3 人，分不出高分組與低分組"), 1u);
  EXPECT_NE(small.find("<tr><th>高分組</th><td>—</td><td>—</td><td>—</td><td>—</td><td>—</td>"
                       "<th>難度</th><td>—</td></tr>"),
            std::string::npos);

  // One student: the SD over N - 1 too.
  const RunOutput one = Analyse(DataFile({"003 0 9 01 N", "123", "444", "one", "a121"}));
  ASSERT_EQ(one.Result.Outcome, RunOutcome::kCompleted);
  const std::string alone = HtmlReport(one.Result, "");
  EXPECT_EQ(count(alone, "NAN"), 0u);
  EXPECT_EQ(count(alone, "nan"), 0u);
  EXPECT_NE(alone.find("<tr><th>標準差 (分母 N−1)</th><td>無法計算</td></tr>"), std::string::npos);
  EXPECT_NE(alone.find("標準差與 KR-20 無法計算：只有一位學生，分數沒有差異。"), std::string::npos);
}

// An item whose key is likely wrong gets one note that asks for the key to be
// checked, in place of the signs its wrong key makes (the high group's choice
// over the key, a negative discrimination, its caution index). Twelve
// students; item 1 keyed 2, which nobody chose, while the high group (the
// first three) all chose 1.
TEST(HtmlReport, ALikelyWrongKeyGetsOneNote) {
  const RunOutput out = Analyse(
      DataFile({"004 0 9 02 N", "2123", "4444", "miskey", "s11123", "s21123", "s31123", "s41124",
                "s51114", "s61144", "s73144", "s83444", "s93444", "t14444", "t24444", "t34444"}));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  const std::string page = HtmlReport(out.Result, "");
  const size_t section = page.find("<section id=\"attention\">");
  ASSERT_NE(section, std::string::npos);
  const std::string attention = page.substr(section, page.find("</section>", section) - section);
  std::vector<std::string> notes;
  for (size_t at = attention.find("#item-1\""); at != std::string::npos;
       at = attention.find("#item-1\"", at + 1)) {
    notes.push_back(attention.substr(at, attention.find("</li>", at) - at));
  }
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(
      notes[0].find("沒有人答對 (答對率 0.00%)，高分組卻多半選「1」(1.00，選正確選項 2 的只有 "
                    ".00)：請檢查正確答案是否有誤。"),
      std::string::npos)
      << notes[0];
}

// The distractors the high group chose over the key are named in one
// sentence: item 1 keyed 2, which nobody chose, while the high group (the
// first four) chose 1, 3, 4 and 0 (其他), none by half of them, so the key is
// not likely wrong.
TEST(HtmlReport, TheDistractorsOverTheKeyAreOneSentence) {
  const RunOutput out = Analyse(
      DataFile({"004 0 9 02 N", "2123", "4444", "split", "s11123", "s23123", "s34123", "s40124",
                "s51114", "s61144", "s73144", "s83444", "s93444", "t14444", "t24444", "t34444"}));
  ASSERT_EQ(out.Result.Outcome, RunOutcome::kCompleted);
  ASSERT_FALSE(LikelyMiskeyedChoice(out.Result.Context->Items[0]));
  const std::string page = HtmlReport(out.Result, "");
  const size_t section = page.find("<section id=\"attention\">");
  ASSERT_NE(section, std::string::npos);
  const std::string attention = page.substr(section, page.find("</section>", section) - section);
  size_t above = 0;
  for (size_t at = attention.find("高分組選"); at != std::string::npos;
       at = attention.find("高分組選", at + 1)) {
    ++above;
  }
  EXPECT_EQ(above, 1u) << attention;
  EXPECT_NE(attention.find("高分組選「1」(.25)、「3」(.25)、「4」(.25) 與「其他」(.25) 的比例都比"
                           "選正確選項 2 (.00) 還高。"),
            std::string::npos)
      << attention;
}

}  // namespace
}  // namespace vodeza
