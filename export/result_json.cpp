#include "export/result_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numeric>
#include <optional>

#include "base/files.h"
#include "base/text.h"
#include "report/caution_tables.h"
#include "sp/modified_caution.h"

namespace vodeza {
namespace {

// The progress points after which the records hold each figure.
constexpr int kLoaded = 10;          // IDs, responses, scores, totals
constexpr int kItemStatistics = 20;  // NumRight, ItemNo, Pq, the item-deleted inputs
constexpr int kCriterion = 30;       // CriterionR
constexpr int kStudentOrder = 35;    // S-P student order, moments, KR-20
constexpr int kGroups = 50;          // high, middle and low groups
constexpr int kItemOrder = 65;       // SpRank
constexpr int kDisparity = 80;       // MeanP, ChartSize, DbValue, DisparityCoefficient
constexpr int kStudentCaution = 85;  // student cautions; the whole S-P chart
constexpr int kItemCaution = 95;     // item cautions

ResultJson Number(Extended value) {
  if (!std::isfinite(value)) return nullptr;
  return static_cast<double>(value);
}

// A single value as the shortest decimal that reads back as it.
ResultJson Number(float value) {
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double shortest = 0;
  std::from_chars(text, end, shortest);
  return shortest;
}

ResultJson Number(double value) { return Number(static_cast<Extended>(value)); }

// An object built field by field in the order given; the fields are known
// to be distinct, so none is looked up (a document has ten thousand rows).
class Row {
 public:
  explicit Row(size_t fields) : object_(ResultJson::object()) { Fields().reserve(fields); }
  Row& Add(const char* name, ResultJson value) {
    Fields().emplace_back(name, std::move(value));
    return *this;
  }
  ResultJson Done() { return std::move(object_); }

 private:
  ResultJson::object_t& Fields() { return object_.get_ref<ResultJson::object_t&>(); }
  ResultJson object_;
};

// Code page 950 text as UTF-8; ASCII, as most IDs are, needs no conversion.
std::string Utf8(const std::string& cp950) {
  const bool ascii = std::all_of(cp950.begin(), cp950.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? cp950 : ToUtf8(cp950);
}

std::string Trimmed(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

const char* OutcomeName(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::kCancelled:
      return "cancelled";
    case RunOutcome::kUnreadable:
      return "unreadable";
    case RunOutcome::kStoppedAtLimit:
      return "stopped_at_limit";
    case RunOutcome::kFailed:
      return "failed";
    case RunOutcome::kCompleted:
      return "completed";
  }
  return "failed";
}

const char* GroupName(Group group) {
  switch (group) {
    case Group::kHigh:
      return "high";
    case Group::kLow:
      return "low";
    case Group::kMiddle:
      break;
  }
  return "middle";
}

// A checked figure; null when its computation raised the run's error.
ResultJson Number(const Checked<Extended>& figure) {
  return figure.Ok() ? Number(figure.Get()) : ResultJson(nullptr);
}

ResultJson HeaderText(const RunContext& run, size_t line) {
  if (line >= run.DataLines.size()) return nullptr;
  return ToUtf8(run.DataLines[line]);
}

ResultJson Inputs(const RunContext& run) {
  return {
      {"item_count", run.ItemCount},         {"id_length", run.IdLength},
      {"criterion", run.HasCriterion()},     {"key", HeaderText(run, 1)},
      {"options", HeaderText(run, 2)},       {"label", HeaderText(run, 3)},
      {"examinee_count", run.ExamineeLines},
  };
}

ResultJson Summary(const RunContext& run, int progress) {
  const RunTotals& t = run.Totals;
  const SummaryFigures& s = run.Summary;
  const bool shape = progress >= kStudentOrder;
  ResultJson skewness = nullptr, kurtosis = nullptr;
  if (const Moments* moments = s.ScoreMoments.Value(); shape && moments) {
    skewness = Number(moments->Skewness);
    kurtosis = Number(moments->Kurtosis);
  }
  return {
      {"sum", Number(t.SumScore)},
      {"mean", Number(t.MeanScore)},
      {"minimum", t.MinScore},
      {"maximum", t.MaxScore},
      {"range", t.MaxScore - t.MinScore},
      {"variance_sample", Number(t.VarianceSample)},
      {"variance_population", Number(t.VariancePopulation)},
      {"sd_sample", Number(Sqrt(t.VarianceSample))},
      {"sd_population", Number(Sqrt(t.VariancePopulation))},
      {"skewness", skewness},
      {"kurtosis", kurtosis},
      {"mean_number_right", Number(s.MeanNumberRight)},
      {"examinees", run.N()},
      {"mean_p", Number(s.MeanProportion)},
      {"items", run.K()},
      {"criterion_validity", run.HasCriterion() ? Number(s.CriterionValidity) : nullptr},
      {"kr20", shape ? Number(s.InternalConsistency) : nullptr},
  };
}

ResultJson Disparity(const RunContext& run) {
  return {
      {"coefficient", Number(run.DisparityCoefficient)},
      {"chart_size", run.ChartSize},
      {"db", Number(run.DbValue)},
  };
}

ResultJson Students(const RunContext& run, int progress,
                    const std::vector<double>& modified_by_record) {
  std::vector<int> sp_position(run.Students.size());
  for (size_t p = 0; p < run.SpStudents.size(); ++p) {
    sp_position[run.SpStudents[p]] = static_cast<int>(p + 1);
  }

  const bool caution = progress >= kStudentCaution;
  ResultJson students = ResultJson::array();
  students.get_ref<ResultJson::array_t&>().reserve(run.Students.size());
  for (size_t r = 0; r < run.Students.size(); ++r) {
    const TStudent& s = run.Students[r];
    students.push_back(
        Row(10)
            .Add("seq_no", s.SeqNo)
            .Add("id", Utf8(s.Id))
            .Add("score", s.Score)
            .Add("percent", Number(s.Percent))
            .Add("caution", caution ? Number(s.Caution) : nullptr)
            .Add("caution_mark", caution ? ResultJson(Trimmed(CautionMarkText(s.Mark))) : nullptr)
            .Add("caution_class",
                 caution ? ResultJson(Trimmed(CautionClassText(s.Class))) : nullptr)
            .Add("modified_caution", caution ? Number(modified_by_record[r]) : nullptr)
            .Add("group", progress >= kGroups ? ResultJson(GroupName(s.ScoreGroup)) : nullptr)
            .Add("sp_position", progress >= kStudentOrder ? ResultJson(sp_position[r]) : nullptr)
            .Done());
  }
  return students;
}

ResultJson Counts(const std::array<int, 5>& counts) {
  return ResultJson(std::vector<int>(counts.begin(), counts.end()));
}

ResultJson Items(const RunContext& run, int progress, const std::vector<double>& modified_by_rank) {
  const bool statistics = progress >= kItemStatistics;
  // Before the statistics the items stand in key order without their numbers.
  auto number = [&](size_t j) {
    return statistics ? run.Items[j].ItemNo : static_cast<int32_t>(j + 1);
  };
  const bool caution = progress >= kItemCaution;
  const bool chart = progress >= kStudentCaution;
  ResultJson items = ResultJson::array();
  for (size_t j = 0; j < run.Items.size(); ++j) {
    const TItem& item = run.Items[j];
    const ItemOptionCounts* counts = progress >= kGroups ? item.OptionCounts.Value() : nullptr;
    items.push_back({
        {"item_no", number(j)},
        {"key", ToUtf8(item.Key)},
        {"options", item.Options},
        {"num_right", statistics ? ResultJson(item.NumRight) : nullptr},
        {"p", statistics ? Number(item.P) : nullptr},
        {"pq", statistics ? Number(item.Pq) : nullptr},
        {"reliability_if_deleted", statistics ? Number(item.ReliabilityIfDeleted) : nullptr},
        {"criterion_r",
         progress >= kCriterion && run.HasCriterion() ? Number(item.CriterionR) : nullptr},
        {"caution", caution ? Number(item.Caution) : nullptr},
        {"caution_mark", caution ? ResultJson(Trimmed(CautionMarkText(item.Mark))) : nullptr},
        {"caution_class", caution ? ResultJson(Trimmed(CautionClassText(item.Class))) : nullptr},
        {"modified_caution", chart ? Number(modified_by_rank[item.SpRank - 1]) : nullptr},
        {"sp_position", progress >= kItemOrder ? ResultJson(item.SpRank) : nullptr},
        {"option_counts", counts ? ResultJson{{"whole", Counts(counts->Whole)},
                                              {"high", Counts(counts->High)},
                                              {"low", Counts(counts->Low)}}
                                 : nullptr},
        {"high_p", counts ? Number(counts->HighP) : nullptr},
        {"low_p", counts ? Number(counts->LowP) : nullptr},
        {"difficulty", counts ? Number(counts->Difficulty()) : nullptr},
        {"discrimination", counts ? Number(counts->Discrimination()) : nullptr},
    });
  }
  return items;
}

// The modified caution indices of the complete S-P chart: students by record
// index, items by S-P position.
ModifiedCautionIndices ModifiedCaution(const RunContext& run) {
  // From progress 80 on the S-P chart stands.
  std::vector<std::string_view> rows;
  const std::vector<int32_t>& order = run.SpStudents;
  rows.reserve(order.size());
  for (size_t p = 0; p < order.size(); ++p) rows.push_back(run.SpRow(p));
  ModifiedCautionIndices by_sp = ComputeModifiedCaution(rows);
  std::vector<double> by_record(order.size());
  for (size_t p = 0; p < order.size(); ++p) by_record[order[p]] = by_sp.Students[p];
  by_sp.Students = std::move(by_record);
  return by_sp;
}

}  // namespace

ResultJson ResultDocument(const RunResult& result) {
  ResultJson document = {
      {"format", "vodeza-result"},
      {"version", 1},
      {"outcome", OutcomeName(result.Outcome)},
      {"detail", result.Detail.empty() ? ResultJson(nullptr) : ResultJson(result.Detail)},
      {"progress", result.Progress},
      {"inputs", nullptr},
      {"summary", nullptr},
      {"disparity", nullptr},
      {"students", ResultJson::array()},
      {"items", ResultJson::array()},
  };
  if (!result.Context) return document;
  const RunContext& run = *result.Context;
  const int progress = result.Progress;
  document["inputs"] = Inputs(run);
  if (progress < kLoaded) return document;
  if (progress >= kItemStatistics) document["summary"] = Summary(run, progress);
  if (progress >= kDisparity) document["disparity"] = Disparity(run);
  ModifiedCautionIndices modified;
  if (progress >= kStudentCaution) modified = ModifiedCaution(run);
  document["students"] = Students(run, progress, modified.Students);
  document["items"] = Items(run, progress, modified.Items);
  return document;
}

std::string ResultJsonText(const ResultJson& document) {
  // One field of the document per line, and one student or item per line:
  // readable, searchable by line, and a third the size of full indentation.
  // A system's reason may carry a file name that is no UTF-8.
  auto dump = [](const ResultJson& value) {
    return value.dump(-1, ' ', false, ResultJson::error_handler_t::replace);
  };
  std::string text = "{";
  const char* separator = "\n";
  for (const auto& [name, value] : document.items()) {
    text += separator;
    separator = ",\n";
    text += "  " + dump(name) + ": ";
    if (!value.is_array() || value.empty()) {
      text += dump(value);
      continue;
    }
    text += "[";
    const char* row_separator = "\n";
    for (const auto& row : value) {
      text += row_separator;
      row_separator = ",\n";
      text += "    " + dump(row);
    }
    text += "\n  ]";
  }
  return text + "\n}\n";
}

namespace {

std::string CsvField(const ResultJson& value) {
  if (value.is_null()) return {};
  if (!value.is_string()) return value.dump();
  const std::string& text = value.get_ref<const std::string&>();
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// One row per element of `rows`, its fields in order; the option counts take
// one column per count, whole_1 to whole_5, high_1 to high_5, low_1 to low_5.
std::string Table(const ResultJson& rows, const ResultJson& header_row) {
  auto each_column = [](const ResultJson& row, auto on_column) {
    for (const auto& [name, value] : row.items()) {
      if (name != "option_counts") {
        on_column(name, value);
        continue;
      }
      for (const char* group : {"whole", "high", "low"}) {
        for (size_t c = 0; c < 5; ++c) {
          on_column(std::string(group) + "_" + std::to_string(c + 1),
                    value.is_null() ? ResultJson(nullptr) : value[group][c]);
        }
      }
    }
  };
  std::string csv = "\xEF\xBB\xBF";
  const char* separator = "";
  each_column(header_row, [&](const std::string& name, const ResultJson&) {
    csv += separator + name;
    separator = ",";
  });
  csv += "\r\n";
  for (const auto& row : rows) {
    separator = "";
    each_column(row, [&](const std::string&, const ResultJson& value) {
      csv += separator + CsvField(value);
      separator = ",";
    });
    csv += "\r\n";
  }
  return csv;
}

// A row of `table` with every field, for the header: the document of a run
// that loaded one student and one item.
ResultJson HeaderRow(const char* table) {
  RunResult loaded;
  auto run = std::make_shared<RunContext>();
  run->Students.resize(1);
  run->Items.resize(1);
  loaded.Context = std::move(run);
  loaded.Progress = kLoaded;
  return ResultDocument(loaded)[table][0];
}

}  // namespace

std::string StudentsCsv(const ResultJson& document) {
  static const ResultJson header = HeaderRow("students");
  return Table(document["students"], header);
}

std::string ItemsCsv(const ResultJson& document) {
  static const ResultJson header = HeaderRow("items");
  return Table(document["items"], header);
}

void WriteResultCsv(const ResultJson& document, const std::filesystem::path& folder) {
  WriteOutputFile(folder / "students.csv", StudentsCsv(document));
  WriteOutputFile(folder / "items.csv", ItemsCsv(document));
}

}  // namespace vodeza
