#include "export/result_json.h"

#include <fmt/format.h>
#include <utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "report/caution_tables.h"

namespace vodeza {

const std::vector<std::string_view> kInputFields = {
    "item_count", "id_length", "criterion", "key", "options", "label", "examinee_count",
};
const std::vector<std::string_view> kSummaryFields = {
    "sum",
    "mean",
    "minimum",
    "maximum",
    "range",
    "variance_sample",
    "variance_population",
    "sd_sample",
    "sd_population",
    "skewness",
    "kurtosis",
    "mean_number_right",
    "examinees",
    "mean_p",
    "items",
    "criterion_validity",
    "kr20",
};
const std::vector<std::string_view> kDisparityFields = {"coefficient", "chart_size", "db"};
const std::vector<std::string_view> kStudentFields = {
    "seq_no",  "id",           "score",         "percent",
    "caution", "caution_mark", "caution_class", "modified_caution",
    "group",   "sp_position",
};
const std::vector<std::string_view> kItemFields = {
    "item_no",
    "key",
    "options",
    "num_right",
    "p",
    "pq",
    "reliability_if_deleted",
    "criterion_r",
    "caution",
    "caution_mark",
    "caution_class",
    "modified_caution",
    "sp_position",
    "option_counts",
    "high_p",
    "low_p",
    "difficulty",
    "discrimination",
};

namespace {

// The progress points after which the records hold each figure.
constexpr int kLoaded = 10;          // IDs, responses, scores, totals
constexpr int kItemStatistics = 20;  // NumRight, ItemNo, Pq, the item-deleted inputs
constexpr int kCriterion = 30;       // CriterionR
constexpr int kStudentOrder = 35;    // S-P student order, moments, KR-20
constexpr int kGroups = 50;          // high, middle and low groups
constexpr int kItemOrder = 65;       // SpRank
constexpr int kDisparity = 80;       // MeanP, ChartSize, DbValue, DisparityCoefficient
constexpr int kStudentCaution = 85;  // student cautions; every modified caution index
constexpr int kItemCaution = 95;     // item cautions

// The options an item's counts cover, and the groups they are counted in.
constexpr size_t kCountedOptions = 5;
constexpr std::array<const char*, 3> kCountGroups = {"whole", "high", "low"};

const ResultValue kNull;

// The values of an object in order, each moved in (a braced list would copy
// every text, and a document has ten thousand rows).
template <typename... Values>
ResultFields Fields(Values&&... values) {
  ResultFields fields;
  fields.reserve(sizeof...(values));
  (fields.push_back(std::forward<Values>(values)), ...);
  return fields;
}

ResultValue Literal(std::string text) { return {ResultValue::Kind::kLiteral, std::move(text)}; }

ResultValue Text(std::string text) { return {ResultValue::Kind::kText, std::move(text)}; }

ResultValue Integer(long long value) { return Literal(fmt::format_int(value).str()); }

ResultValue Truth(bool value) { return Literal(value ? "true" : "false"); }

// A single value as the shortest decimal that reads back as it.
ResultValue Number(float value) {
  return std::isfinite(value) ? Literal(ShortestText(value)) : kNull;
}

// An extended or double value as the shortest decimal that reads back as the
// same double.
ResultValue Number(double value) {
  return std::isfinite(value) ? Literal(ShortestText(value)) : kNull;
}

ResultValue Number(Extended value) { return Number(static_cast<double>(value)); }

// A checked figure; null when its computation raised the run's error.
ResultValue Number(const Checked<Extended>& figure) {
  return figure.Ok() ? Number(figure.Get()) : kNull;
}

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

ResultValue HeaderText(const RunContext& run, size_t line) {
  if (line >= run.DataLines.size()) return kNull;
  return Text(ToUtf8(run.DataLines[line]));
}

ResultFields Inputs(const RunContext& run) {
  return {
      Integer(run.ItemCount), Integer(run.IdLength), Truth(run.HasCriterion()),  HeaderText(run, 1),
      HeaderText(run, 2),     HeaderText(run, 3),    Integer(run.ExamineeLines),
  };
}

ResultFields Summary(const RunContext& run, int progress) {
  const RunTotals& totals = run.Totals;
  const SummaryFigures& summary = run.Summary;
  const bool shape = progress >= kStudentOrder;
  ResultValue skewness, kurtosis;
  if (const Moments* moments = summary.ScoreMoments.Value(); shape && moments) {
    skewness = Number(moments->Skewness);
    kurtosis = Number(moments->Kurtosis);
  }
  return {
      Number(totals.SumScore),
      Number(totals.MeanScore),
      Integer(totals.MinScore),
      Integer(totals.MaxScore),
      Integer(totals.MaxScore - totals.MinScore),
      Number(totals.VarianceSample),
      Number(totals.VariancePopulation),
      Number(Sqrt(totals.VarianceSample)),
      Number(Sqrt(totals.VariancePopulation)),
      std::move(skewness),
      std::move(kurtosis),
      Number(summary.MeanNumberRight),
      Integer(run.N()),
      Number(summary.MeanProportion),
      Integer(run.K()),
      run.HasCriterion() ? Number(summary.CriterionValidity) : kNull,
      shape ? Number(summary.InternalConsistency) : kNull,
  };
}

ResultFields Disparity(const RunContext& run) {
  return {
      Number(run.DisparityCoefficient),
      Integer(run.ChartSize),
      Number(run.DbValue),
  };
}

std::vector<ResultFields> Students(const RunContext& run, int progress) {
  std::vector<int> sp_position(run.Students.size());
  for (size_t p = 0; p < run.SpStudents.size(); ++p) {
    sp_position[run.SpStudents[p]] = static_cast<int>(p + 1);
  }

  const bool caution = progress >= kStudentCaution;
  std::vector<ResultFields> students;
  students.reserve(run.Students.size());
  for (size_t r = 0; r < run.Students.size(); ++r) {
    const TStudent& student = run.Students[r];
    students.push_back(Fields(Integer(student.SeqNo), Text(Utf8(student.Id)),
                              Integer(student.Score), Number(student.Percent),
                              caution ? Number(student.Caution) : kNull,
                              caution ? Text(Trimmed(CautionMarkText(student.Mark))) : kNull,
                              caution ? Text(Trimmed(CautionClassText(student.Class))) : kNull,
                              caution ? Number(student.ModifiedCaution) : kNull,
                              progress >= kGroups ? Text(GroupName(student.ScoreGroup)) : kNull,
                              progress >= kStudentOrder ? Integer(sp_position[r]) : kNull));
  }
  return students;
}

ResultValue Counts(const ItemOptionCounts& counts) {
  std::string text;
  const char* separator = "";
  for (const auto* group : {&counts.Whole, &counts.High, &counts.Low}) {
    for (const int count : *group) {
      text += separator;
      text += fmt::format_int(count).c_str();
      separator = ",";
    }
  }
  return {ResultValue::Kind::kCounts, std::move(text)};
}

std::vector<ResultFields> Items(const RunContext& run, int progress) {
  const bool statistics = progress >= kItemStatistics;
  // Before the statistics the items stand in key order without their numbers.
  auto number = [&](size_t j) {
    return statistics ? run.Items[j].ItemNo : static_cast<int32_t>(j + 1);
  };
  const bool caution = progress >= kItemCaution;
  const bool modified = progress >= kStudentCaution;
  std::vector<ResultFields> items;
  items.reserve(run.Items.size());
  for (size_t j = 0; j < run.Items.size(); ++j) {
    const TItem& item = run.Items[j];
    const ItemOptionCounts* counts = progress >= kGroups ? item.OptionCounts.Value() : nullptr;
    items.push_back(
        Fields(Integer(number(j)), Text(ToUtf8(item.Key)), Integer(item.Options),
               statistics ? Integer(item.NumRight) : kNull, statistics ? Number(item.P) : kNull,
               statistics ? Number(item.Pq) : kNull,
               statistics ? Number(item.ReliabilityIfDeleted) : kNull,
               progress >= kCriterion && run.HasCriterion() ? Number(item.CriterionR) : kNull,
               caution ? Number(item.Caution) : kNull,
               caution ? Text(Trimmed(CautionMarkText(item.Mark))) : kNull,
               caution ? Text(Trimmed(CautionClassText(item.Class))) : kNull,
               modified ? Number(item.ModifiedCaution) : kNull,
               progress >= kItemOrder ? Integer(item.SpRank) : kNull,
               counts ? Counts(*counts) : kNull, counts ? Number(counts->HighP) : kNull,
               counts ? Number(counts->LowP) : kNull, counts ? Number(counts->Difficulty()) : kNull,
               counts ? Number(counts->Discrimination()) : kNull));
  }
  return items;
}

// `text` as a JSON string: quotes, backslashes and control characters
// escaped, and the rest UTF-8 as it stands. A system's reason may carry a file
// name that is no UTF-8: each broken sequence becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
  std::string repaired;
  if (!IsValidUtf8(text)) {
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(repaired));
    text = repaired;
  }
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendJsonValue(std::string& out, const ResultValue& value) {
  switch (value.kind) {
    case ResultValue::Kind::kNull:
      out += "null";
      return;
    case ResultValue::Kind::kLiteral:
      out += value.text;
      return;
    case ResultValue::Kind::kText:
      AppendJsonString(out, value.text);
      return;
    case ResultValue::Kind::kCounts: {
      // {"whole":[a,b,c,d,e],"high":[...],"low":[...]}
      size_t start = 0;
      out += '{';
      for (size_t g = 0; g < kCountGroups.size(); ++g) {
        if (g > 0) out += ',';
        out += '"';
        out += kCountGroups[g];
        out += "\":[";
        for (size_t c = 0; c < kCountedOptions; ++c) {
          const size_t end = std::min(value.text.find(',', start), value.text.size());
          if (c > 0) out += ',';
          out.append(value.text, start, end - start);
          start = end + 1;
        }
        out += ']';
      }
      out += '}';
      return;
    }
  }
}

void AppendJsonObject(std::string& out, const std::vector<std::string_view>& names,
                      const ResultFields& values) {
  out += '{';
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += names[i];
    out += "\":";
    AppendJsonValue(out, values[i]);
  }
  out += '}';
}

void AppendJsonObject(std::string& out, const std::vector<std::string_view>& names,
                      const std::optional<ResultFields>& values) {
  if (values) {
    AppendJsonObject(out, names, *values);
  } else {
    out += "null";
  }
}

// A table: "[]" when empty, else one row per line.
void AppendJsonTable(std::string& out, const std::vector<std::string_view>& names,
                     const std::vector<ResultFields>& rows) {
  if (rows.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  const char* separator = "\n    ";
  for (const ResultFields& row : rows) {
    out += separator;
    separator = ",\n    ";
    AppendJsonObject(out, names, row);
  }
  out += "\n  ]";
}

void AppendCsvField(std::string& out, const ResultValue& value) {
  if (value.kind != ResultValue::Kind::kText ||
      value.text.find_first_of(",\"\r\n") == std::string::npos) {
    out += value.text;  // null is empty; counts are already their columns
    return;
  }
  out += '"';
  for (const char c : value.text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Room for the document's text, so that ten thousand rows are appended
// without moving the text: every value at its length, an escaped text at most
// six times it, and the names, quotes and separators.
size_t JsonSizeBound(const ResultData& document) {
  constexpr size_t kEscapedBytes = 6;  // \u00XX for one byte
  constexpr size_t kHead = 512;        // the top-level names, outcome, progress
  constexpr size_t kCountsBytes = 40;  // the names and brackets of the option counts
  auto object = [&](const std::vector<std::string_view>& names, const ResultFields& values) {
    size_t bytes = 8;
    for (size_t i = 0; i < names.size(); ++i) {
      bytes += names[i].size() + 4 + kCountsBytes * (values[i].kind == ResultValue::Kind::kCounts);
      bytes +=
          values[i].text.size() * (values[i].kind == ResultValue::Kind::kText ? kEscapedBytes : 1) +
          4;
    }
    return bytes;
  };
  size_t bytes = kHead + (document.detail ? document.detail->size() * kEscapedBytes : 0);
  if (document.inputs) bytes += object(kInputFields, *document.inputs);
  if (document.summary) bytes += object(kSummaryFields, *document.summary);
  if (document.disparity) bytes += object(kDisparityFields, *document.disparity);
  for (const ResultFields& row : document.students) bytes += object(kStudentFields, row);
  for (const ResultFields& row : document.items) bytes += object(kItemFields, row);
  return bytes;
}

std::string CsvTable(const std::vector<std::string_view>& names,
                     const std::vector<ResultFields>& rows) {
  std::string csv = "\xEF\xBB\xBF";
  const char* separator = "";
  for (const std::string_view name : names) {
    if (name != "option_counts") {
      csv += separator;
      csv += name;
      separator = ",";
      continue;
    }
    for (const char* group : kCountGroups) {
      for (size_t c = 0; c < kCountedOptions; ++c) {
        fmt::format_to(std::back_inserter(csv), "{}{}_{}", separator, group, c + 1);
        separator = ",";
      }
    }
  }
  csv += "\r\n";
  for (const ResultFields& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) csv += ',';
      if (row[i].kind == ResultValue::Kind::kNull && names[i] == "option_counts") {
        csv.append(kCountGroups.size() * kCountedOptions - 1, ',');
        continue;
      }
      AppendCsvField(csv, row[i]);
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

ResultData ResultDocument(const RunResult& result) {
  ResultData document;
  document.outcome = OutcomeName(result.Outcome);
  if (!result.Detail.empty()) document.detail = result.Detail;
  document.progress = result.Progress;
  if (!result.Context) return document;
  const RunContext& run = *result.Context;
  const int progress = result.Progress;
  document.inputs = Inputs(run);
  if (progress < kLoaded) return document;
  if (progress >= kItemStatistics) document.summary = Summary(run, progress);
  if (progress >= kDisparity) document.disparity = Disparity(run);
  document.students = Students(run, progress);
  document.items = Items(run, progress);
  return document;
}

std::string ResultJsonText(const ResultData& document) {
  // One field of the document per line, and one student or item per line:
  // readable, searchable by line, and a third the size of full indentation.
  std::string text;
  text.reserve(JsonSizeBound(document));
  text += "{\n  \"format\": \"vodeza-result\",\n  \"version\": 1,\n  \"outcome\": ";
  AppendJsonString(text, document.outcome);
  text += ",\n  \"detail\": ";
  if (document.detail) {
    AppendJsonString(text, *document.detail);
  } else {
    text += "null";
  }
  text += ",\n  \"progress\": ";
  text += fmt::format_int(document.progress).c_str();
  text += ",\n  \"inputs\": ";
  AppendJsonObject(text, kInputFields, document.inputs);
  text += ",\n  \"summary\": ";
  AppendJsonObject(text, kSummaryFields, document.summary);
  text += ",\n  \"disparity\": ";
  AppendJsonObject(text, kDisparityFields, document.disparity);
  text += ",\n  \"students\": ";
  AppendJsonTable(text, kStudentFields, document.students);
  text += ",\n  \"items\": ";
  AppendJsonTable(text, kItemFields, document.items);
  text += "\n}\n";
  return text;
}

std::string StudentsCsv(const ResultData& document) {
  return CsvTable(kStudentFields, document.students);
}

std::string ItemsCsv(const ResultData& document) { return CsvTable(kItemFields, document.items); }

void WriteResultCsv(const ResultData& document, const std::filesystem::path& folder) {
  WriteOutputFile(folder / "students.csv", StudentsCsv(document));
  WriteOutputFile(folder / "items.csv", ItemsCsv(document));
}

}  // namespace vodeza
