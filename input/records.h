// The records of an analysis run and the run context that holds them.
//
// `TStudent` is one examinee line, `TItem` one item of the key. Both are plain
// values: the sorts move whole records. Score-indexed counts live in arrays of
// their own (`ScoreFreq`, `ScoreCum`), so reordering the items never moves them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/data_file.h"

namespace vodeza {

inline constexpr int kMaxExaminees = 10000;
inline constexpr int kMaxItems = 250;

struct TStudent {
  int32_t SeqNo = 0;         // 1-based position among the examinee lines
  std::string Id;            // columns 1 to IdLength
  std::string Responses;     // the K response characters (fewer on a short line)
  std::string Scored;        // "1"/"0" per item: item-number order, then S-P item order
  int32_t Score = 0;         // number right
  float Caution = 0;         // student caution index
  std::string CautionMark;   // "**", "* " or "  "
  std::string CautionClass;  // "A ", "A'", "B ", "B'", "C " or "C'"
  std::string Group;         // "2" high, "1" middle, "0" low
  int32_t RestScore = 0;     // working value: Score less this student's 0/1 on one item
  float Criterion = 0;       // criterion value, when the file has one
};

struct TItem {
  int32_t ItemNo = 0;        // 1-based position in the key line
  std::string Key;           // the keyed answer, one character
  int32_t Options = 0;       // number of options
  int32_t NumRight = 0;      // examinees who answered it right
  int32_t SpRank = 0;        // position in S-P item order
  float Caution = 0;         // problem caution index
  std::string CautionMark;   // "**", "* " or "  "
  std::string CautionClass;  // "A ", "A'", "B " or "B'"
  float Pq = 0;              // p(1 - p), p = NumRight / N
  float OtherPq = 0;         // sum of Pq over the other items
  float RestVar = 0;         // population variance of Score less this item's 0/1
  float CriterionR = 0;      // correlation of the item's 0/1 with the criterion
};

// Running sums of the loading and the score statistics derived from them.
struct RunTotals {
  float SumScore = 0;
  float SumScoreSq = 0;
  float SumCriterion = 0;
  float SumCriterionSq = 0;
  float SumScoreCriterion = 0;
  int32_t MinScore = 99999;
  int32_t MaxScore = -99999;
  float MeanScore = 0;
  float VarianceSample = 0;      // denominator N - 1
  float VariancePopulation = 0;  // denominator N
  float SumPq = 0;
};

// Everything one run knows; discarded when the run ends, but for the report
// and the graph data lines, which belong to the caller.
struct RunContext {
  std::string DataFileName;  // as the report shows it (code page 950)
  Lines DataLines;
  int32_t ItemCount = 0;  // K
  int32_t IdLength = 0;
  std::string CriterionFlag;  // column 12 of the control line
  int32_t ExamineeCount = 0;  // N
  std::vector<TStudent> Students;
  std::vector<TItem> Items;
  RunTotals Totals;
  std::vector<int32_t> ScoreFreq;  // indexed by score 0..K
  std::vector<int32_t> ScoreCum;   // indexed by score 1..K (slot 0 unused)

  // Run values of the S-P analysis.
  float SpArea = 0;
  float MeanP = 0;
  int32_t ChartSize = 0;  // M, the rounded square root of N x K
  float DbValue = 0;      // D_B(M)
  float DisparityCoefficient = 0;

  Lines* Report = nullptr;     // where every step appends its lines
  Lines* GraphData = nullptr;  // the graph data lines

  // The key line: line 2 as it stands in the data lines, however long. A
  // view, not a copy, and kept out of the members so that copying a context
  // never leaves it pointing into another context's lines.
  std::string_view KeyLine() const {
    return DataLines.size() > 1 ? std::string_view(DataLines[1]) : std::string_view();
  }

  bool HasCriterion() const { return CriterionFlag == "Y" || CriterionFlag == "y"; }
  int N() const { return ExamineeCount; }
  int K() const { return ItemCount; }
  void Append(std::string line) const { Report->push_back(std::move(line)); }
};

}  // namespace vodeza
