#include "export/result_json.h"

#include <fmt/format.h>
#include <utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <span>

#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "report/caution_tables.h"

namespace vodeza {
namespace {

// The options an item's counts cover, and the groups they are counted in.
constexpr size_t kCountedOptions = 5;
constexpr std::array<std::string_view, 3> kCountGroups = {"whole", "high", "low"};
constexpr size_t kCountColumns = kCountGroups.size() * kCountedOptions;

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

// Whether a text goes into a JSON string as it stands: ASCII without quotes,
// backslashes or control characters, as IDs and marks are.
bool PlainJson(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
  });
}

bool Ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

enum class Format : uint8_t { kJson, kCsv, kCells };

// How a field's value takes its place: one value, an item's fifteen option
// counts (in CSV one column each), or a list of item numbers, which only the
// document holds: a table has no column for it.
enum class Shape : uint8_t { kValue, kOptionCounts, kItemList };

// Whether a field has columns in the CSV tables and the workbooks.
constexpr bool InTables(Shape shape) { return shape != Shape::kItemList; }

// Appends values to a file's text as that file writes them. In JSON a null is
// `null` and a text a JSON string; in CSV a null is an empty field and a text
// is quoted when it must be. Numbers and truths read the same in both. As
// cells, each value is one cell: a number is the double its CSV text reads
// back as.
class ValueWriter {
 public:
  ValueWriter(std::string& out, Format format) : out_(out), format_(format) {}
  explicit ValueWriter(std::vector<TableCell>& cells)
      : out_(number_text_), format_(Format::kCells), cells_(&cells) {}

  void Null(Shape shape = Shape::kValue) {
    if (format_ == Format::kCells) {
      cells_->insert(cells_->end(), shape == Shape::kOptionCounts ? kCountColumns : 1, TableCell{});
    } else if (format_ == Format::kJson) {
      out_ += "null";
    } else if (shape == Shape::kOptionCounts) {
      out_.append(kCountColumns - 1, ',');
    }
  }

  void Integer(long long value) {
    if (format_ == Format::kCells) {
      cells_->push_back(TableCell::Of(static_cast<double>(value)));
      return;
    }
    const fmt::format_int text(value);
    out_.append(text.data(), text.size());
  }

  void Truth(bool value) {
    if (format_ == Format::kCells) {
      cells_->push_back(TableCell::OfTruth(value));
      return;
    }
    out_ += value ? "true" : "false";
  }

  // A single value as the shortest decimal that reads back as it.
  void Number(float value) {
    if (!std::isfinite(value)) {
      Null();
    } else if (format_ == Format::kCells) {
      number_text_.clear();
      AppendShortestText(number_text_, value);
      cells_->push_back(TableCell::Of(std::strtod(number_text_.c_str(), nullptr)));
    } else {
      AppendShortestText(out_, value);
    }
  }

  // An extended or double value as the shortest decimal that reads back as
  // the same double.
  void Number(double value) {
    if (!std::isfinite(value)) {
      Null();
    } else if (format_ == Format::kCells) {
      cells_->push_back(TableCell::Of(value));  // the shortest text reads back as it
    } else {
      AppendShortestText(out_, value);
    }
  }

  void Number(Extended value) { Number(static_cast<double>(value)); }

  // The numbers of items given by their record indices, as a JSON array;
  // only the document has this shape. Written in place: the document holds
  // ten thousand students' lists.
  void ItemNumbers(const RunContext& run, std::span<const int32_t> items) {
    constexpr size_t kNumberRoom = 12;  // a comma and any int32_t
    const size_t start = out_.size();
    out_.resize(start + 2 + items.size() * kNumberRoom);
    char* p = out_.data() + start;
    char* const end = out_.data() + out_.size();
    *p++ = '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) *p++ = ',';
      p = std::to_chars(p, end, run.Items[static_cast<size_t>(items[i])].ItemNo).ptr;
    }
    *p++ = ']';
    out_.resize(static_cast<size_t>(p - out_.data()));
  }

  // A checked figure; null when its computation raised the run's error.
  void Number(const Checked<Extended>& figure) {
    if (figure.Ok()) {
      Number(figure.Get());
    } else {
      Null();
    }
  }

  // UTF-8 text.
  void Text(std::string_view text) {
    if (format_ == Format::kCells) {
      cells_->push_back(TableCell::OfText(std::string(text)));
      return;
    }
    if (format_ == Format::kJson) {
      if (PlainJson(text)) {
        out_ += '"';
        out_ += text;
        out_ += '"';
      } else {
        AppendJsonString(out_, text);
      }
      return;
    }
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
      out_ += text;
      return;
    }
    out_ += '"';
    for (const char c : text) {
      if (c == '"') out_ += '"';
      out_ += c;
    }
    out_ += '"';
  }

  // Code page 950 text as UTF-8; ASCII, as most IDs are, needs no conversion.
  void Cp950Text(std::string_view cp950) {
    if (Ascii(cp950)) {
      Text(cp950);
    } else {
      Text(ToUtf8(cp950));
    }
  }

  // Item numbers: [1,2,3] in JSON, "1 2 3" in CSV and as a cell.
  void ItemList(const std::vector<int32_t>& items) {
    std::string text;
    for (const int32_t item : items) {
      if (!text.empty()) text += format_ == Format::kJson ? "," : " ";
      text += fmt::format_int(item).c_str();
    }
    if (format_ == Format::kJson) {
      out_ += '[';
      out_ += text;
      out_ += ']';
    } else {
      Text(text);
    }
  }

  // {"whole":[a,b,c,d,e],"high":[...],"low":[...]} in JSON, fifteen columns
  // in CSV; null before the groups or when the item's counts failed.
  void Counts(const ItemOptionCounts* counts) {
    if (!counts) {
      Null(Shape::kOptionCounts);
      return;
    }
    const std::array<const std::array<int, kCountedOptions>*, kCountGroups.size()> groups = {
        &counts->Whole, &counts->High, &counts->Low};
    if (format_ == Format::kCells) {
      for (const auto* group : groups) {
        for (const int count : *group) Integer(count);
      }
      return;
    }
    const bool json = format_ == Format::kJson;
    if (json) out_ += '{';
    for (size_t g = 0; g < groups.size(); ++g) {
      if (g > 0) out_ += ',';
      if (json) {
        out_ += '"';
        out_ += kCountGroups[g];
        out_ += "\":[";
      }
      for (size_t c = 0; c < kCountedOptions; ++c) {
        if (c > 0) out_ += ',';
        Integer((*groups[g])[c]);
      }
      if (json) out_ += ']';
    }
    if (json) out_ += '}';
  }

 private:
  std::string number_text_;  // a number's text on its way into a cell
  std::string& out_;
  Format format_;
  std::vector<TableCell>* cells_ = nullptr;
};

// A field of an object: its name, the stage from which the records hold it
// (before that it is null), and how its value is read from a row.
template <typename Row>
struct Field {
  std::string_view name;
  Stage from;
  void (*write)(ValueWriter& value, const Row& row);
  Shape shape = Shape::kValue;
};

// What the fields of the run's own objects read.
struct RunRow {
  const RunContext& run;
  Stage stage;
};

struct StudentRow {
  const RunContext& run;
  Stage stage;
  const Student& student;
};

struct ItemRow {
  const RunContext& run;
  Stage stage;
  const Item& item;
  size_t index;  // in key order
};

// A header line of the data file; null when the file has none.
void HeaderText(ValueWriter& value, const RunContext& run, size_t line) {
  if (line >= run.DataLines.size()) {
    value.Null();
  } else {
    value.Text(ToUtf8(run.DataLines[line]));
  }
}

// A caution mark or class as the report's tables print it, without its
// padding.
std::string_view Trimmed(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string_view GroupName(Group group) {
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

using V = ValueWriter;
// The stages the fields are read from.
constexpr Stage kAlways = Stage::kNone;
constexpr Stage kItemStatistics = Stage::kItemStatistics;
constexpr Stage kCriterion = Stage::kCriterion;
constexpr Stage kStudentOrder = Stage::kStudentOrder;
constexpr Stage kGroups = Stage::kGroups;
constexpr Stage kItemRanks = Stage::kItemRanks;
constexpr Stage kDisparity = Stage::kDisparity;
constexpr Stage kStudentCaution = Stage::kStudentCaution;
constexpr Stage kItemCaution = Stage::kItemCaution;

constexpr std::array<Field<RunRow>, 7> kInputFields = {{
    {"item_count", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.ItemCount); }},
    {"id_length", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.IdLength); }},
    {"criterion", kAlways, [](V& v, const RunRow& r) { v.Truth(r.run.HasCriterion()); }},
    {"key", kAlways, [](V& v, const RunRow& r) { HeaderText(v, r.run, 1); }},
    {"options", kAlways, [](V& v, const RunRow& r) { HeaderText(v, r.run, 2); }},
    {"label", kAlways, [](V& v, const RunRow& r) { HeaderText(v, r.run, 3); }},
    {"examinee_count", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.ExamineeLines); }},
}};

// Written from kItemStatistics on; skewness, kurtosis and KR-20 come with the
// student order.
constexpr std::array<Field<RunRow>, 17> kSummaryFields = {{
    {"sum", kAlways, [](V& v, const RunRow& r) { v.Number(r.run.Totals.SumScore); }},
    {"mean", kAlways, [](V& v, const RunRow& r) { v.Number(r.run.Totals.MeanScore); }},
    {"minimum", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.Totals.MinScore); }},
    {"maximum", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.Totals.MaxScore); }},
    {"range", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.Totals.Range); }},
    {"variance_sample", kAlways,
     [](V& v, const RunRow& r) { v.Number(r.run.Totals.VarianceSample); }},
    {"variance_population", kAlways,
     [](V& v, const RunRow& r) { v.Number(r.run.Totals.VariancePopulation); }},
    {"sd_sample", kAlways, [](V& v, const RunRow& r) { v.Number(r.run.Totals.SdSample); }},
    {"sd_population", kAlways, [](V& v, const RunRow& r) { v.Number(r.run.Totals.SdPopulation); }},
    {"skewness", kStudentOrder,
     [](V& v, const RunRow& r) {
       const Moments* moments = r.run.Summary.ScoreMoments.Value();
       moments ? v.Number(moments->Skewness) : v.Null();
     }},
    {"kurtosis", kStudentOrder,
     [](V& v, const RunRow& r) {
       const Moments* moments = r.run.Summary.ScoreMoments.Value();
       moments ? v.Number(moments->Kurtosis) : v.Null();
     }},
    {"mean_number_right", kAlways,
     [](V& v, const RunRow& r) { v.Number(r.run.Summary.MeanNumberRight); }},
    {"examinees", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.N()); }},
    {"mean_p", kAlways, [](V& v, const RunRow& r) { v.Number(r.run.Summary.MeanProportion); }},
    {"items", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.K()); }},
    {"criterion_validity", kAlways,
     [](V& v, const RunRow& r) {
       r.run.HasCriterion() ? v.Number(r.run.Summary.CriterionValidity) : v.Null();
     }},
    {"kr20", kStudentOrder,
     [](V& v, const RunRow& r) { v.Number(r.run.Summary.InternalConsistency); }},
}};

// Written from kDisparity on.
constexpr std::array<Field<RunRow>, 3> kDisparityFields = {{
    {"coefficient", kAlways, [](V& v, const RunRow& r) { v.Number(r.run.DisparityCoefficient); }},
    {"chart_size", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.ChartSize); }},
    {"db", kAlways, [](V& v, const RunRow& r) { v.Number(r.run.DbValue); }},
}};

constexpr std::array<Field<StudentRow>, 12> kStudentFields = {{
    {"seq_no", kAlways, [](V& v, const StudentRow& s) { v.Integer(s.student.SeqNo); }},
    {"id", kAlways, [](V& v, const StudentRow& s) { v.Cp950Text(s.student.Id); }},
    {"score", kAlways, [](V& v, const StudentRow& s) { v.Integer(s.student.Score); }},
    {"percent", kAlways, [](V& v, const StudentRow& s) { v.Number(s.student.Percent); }},
    {"caution", kStudentCaution, [](V& v, const StudentRow& s) { v.Number(s.student.Caution); }},
    {"caution_mark", kStudentCaution,
     [](V& v, const StudentRow& s) { v.Text(Trimmed(CautionMarkText(s.student.Mark))); }},
    {"caution_class", kStudentCaution,
     [](V& v, const StudentRow& s) { v.Text(Trimmed(CautionClassText(s.student.Class))); }},
    {"modified_caution", kStudentCaution,
     [](V& v, const StudentRow& s) { v.Number(s.student.ModifiedCaution); }},
    {"group", kGroups, [](V& v, const StudentRow& s) { v.Text(GroupName(s.student.ScoreGroup)); }},
    {"sp_position", kStudentOrder,
     [](V& v, const StudentRow& s) { v.Integer(s.student.SpPosition); }},
    {"unexpected_wrong", kStudentCaution,
     [](V& v, const StudentRow& s) { v.ItemNumbers(s.run, s.run.UnexpectedWrong(s.student)); },
     Shape::kItemList},
    {"unexpected_right", kStudentCaution,
     [](V& v, const StudentRow& s) { v.ItemNumbers(s.run, s.run.UnexpectedRight(s.student)); },
     Shape::kItemList},
}};

// An item's option counts from the groups on; none when their computation
// failed.
const ItemOptionCounts* CountsOf(const ItemRow& i) { return i.item.OptionCounts.Value(); }

constexpr std::array<Field<ItemRow>, 18> kItemFields = {{
    // Before the statistics the items stand in key order without their numbers.
    {"item_no", kAlways,
     [](V& v, const ItemRow& i) {
       v.Integer(i.stage >= kItemStatistics ? i.item.ItemNo : static_cast<int32_t>(i.index + 1));
     }},
    {"key", kAlways, [](V& v, const ItemRow& i) { v.Text(ToUtf8(i.item.Key)); }},
    {"options", kAlways, [](V& v, const ItemRow& i) { v.Integer(i.item.Options); }},
    {"num_right", kItemStatistics, [](V& v, const ItemRow& i) { v.Integer(i.item.NumRight); }},
    {"p", kItemStatistics, [](V& v, const ItemRow& i) { v.Number(i.item.P); }},
    {"pq", kItemStatistics, [](V& v, const ItemRow& i) { v.Number(i.item.Pq); }},
    {"reliability_if_deleted", kItemStatistics,
     [](V& v, const ItemRow& i) { v.Number(i.item.ReliabilityIfDeleted); }},
    {"criterion_r", kCriterion,
     [](V& v, const ItemRow& i) { i.run.HasCriterion() ? v.Number(i.item.CriterionR) : v.Null(); }},
    {"caution", kItemCaution, [](V& v, const ItemRow& i) { v.Number(i.item.Caution); }},
    {"caution_mark", kItemCaution,
     [](V& v, const ItemRow& i) { v.Text(Trimmed(CautionMarkText(i.item.Mark))); }},
    {"caution_class", kItemCaution,
     [](V& v, const ItemRow& i) { v.Text(Trimmed(CautionClassText(i.item.Class))); }},
    {"modified_caution", kStudentCaution,
     [](V& v, const ItemRow& i) { v.Number(i.item.ModifiedCaution); }},
    {"sp_position", kItemRanks, [](V& v, const ItemRow& i) { v.Integer(i.item.SpRank); }},
    {"option_counts", kGroups, [](V& v, const ItemRow& i) { v.Counts(CountsOf(i)); },
     Shape::kOptionCounts},
    {"high_p", kGroups,
     [](V& v, const ItemRow& i) {
       const ItemOptionCounts* counts = CountsOf(i);
       counts ? v.Number(counts->HighP) : v.Null();
     }},
    {"low_p", kGroups,
     [](V& v, const ItemRow& i) {
       const ItemOptionCounts* counts = CountsOf(i);
       counts ? v.Number(counts->LowP) : v.Null();
     }},
    {"difficulty", kGroups,
     [](V& v, const ItemRow& i) {
       const ItemOptionCounts* counts = CountsOf(i);
       counts ? v.Number(counts->Difficulty) : v.Null();
     }},
    {"discrimination", kGroups,
     [](V& v, const ItemRow& i) {
       const ItemOptionCounts* counts = CountsOf(i);
       counts ? v.Number(counts->Discrimination) : v.Null();
     }},
}};

// A row of the students' feedback: one item of one student's unexpected
// answers.
struct FeedbackRow {
  const RunContext& run;
  Stage stage;
  const Student& student;
  bool wrong;    // of the student's UnexpectedWrong, else of UnexpectedRight
  int32_t item;  // the item's record index
  const Item& Of() const { return run.Items[static_cast<size_t>(item)]; }
};

constexpr std::array<Field<FeedbackRow>, 7> kFeedbackFields = {{
    {"seq_no", kAlways, [](V& v, const FeedbackRow& r) { v.Integer(r.student.SeqNo); }},
    {"id", kAlways, [](V& v, const FeedbackRow& r) { v.Cp950Text(r.student.Id); }},
    {"list", kAlways,
     [](V& v, const FeedbackRow& r) { v.Text(r.wrong ? "unexpected_wrong" : "unexpected_right"); }},
    {"item_no", kAlways, [](V& v, const FeedbackRow& r) { v.Integer(r.Of().ItemNo); }},
    // The answer as it stands in the line; null past the end of a short line.
    {"answer", kAlways,
     [](V& v, const FeedbackRow& r) {
       const std::string_view responses = r.run.Responses(r.student);
       const auto at = static_cast<size_t>(r.item);
       at < responses.size() ? v.Cp950Text(responses.substr(at, 1)) : v.Null();
     }},
    {"key", kAlways, [](V& v, const FeedbackRow& r) { v.Text(ToUtf8(r.Of().Key)); }},
    {"item_percent", kAlways, [](V& v, const FeedbackRow& r) { v.Number(r.Of().Percent); }},
}};

// The numbers of the items at the record indices `items`, in their order.
std::vector<int32_t> ItemNumbersAt(const RunContext& run, std::span<const int32_t> items) {
  std::vector<int32_t> numbers;
  numbers.reserve(items.size());
  for (const int32_t j : items) numbers.push_back(run.Items[static_cast<size_t>(j)].ItemNo);
  return numbers;
}

// A student's unexpected answers in one row, for a workbook: the two lists
// as the students' sheets give them, each item number by number ("3 7 12",
// in S-P item order). One row per student keeps the sheet as long as the
// students' own; the CSV's row per item (kFeedbackFields) adds the answer
// and the key.
constexpr std::array<Field<StudentRow>, 5> kUnexpectedFields = {{
    {"seq_no", kAlways, [](V& v, const StudentRow& s) { v.Integer(s.student.SeqNo); }},
    {"id", kAlways, [](V& v, const StudentRow& s) { v.Cp950Text(s.student.Id); }},
    {"score", kAlways, [](V& v, const StudentRow& s) { v.Integer(s.student.Score); }},
    {"unexpected_wrong", kAlways,
     [](V& v, const StudentRow& s) {
       v.ItemList(ItemNumbersAt(s.run, s.run.UnexpectedWrong(s.student)));
     }},
    {"unexpected_right", kAlways,
     [](V& v, const StudentRow& s) {
       v.ItemList(ItemNumbersAt(s.run, s.run.UnexpectedRight(s.student)));
     }},
}};

// A row of the Rasch tables: an item or a student by its index.
struct RaschRow {
  const RunContext& run;
  Stage stage;
  size_t index;
  const RaschItemFigures& item() const { return run.Rasch.Items[index]; }
  const RaschStudentFigures& student() const { return run.Rasch.Students[index]; }
};

std::string_view RaschProblemName(RaschProblem problem) {
  switch (problem) {
    case RaschProblem::kNone:
      break;
    case RaschProblem::kNotComputed:
      return "not_reached";
    case RaschProblem::kTooFewItems:
      return "too_few_items";
    case RaschProblem::kEveryItemExtreme:
      return "every_item_extreme";
    case RaschProblem::kNoExamineeBetween:
      return "no_examinee_between";
    case RaschProblem::kNoConvergence:
      return "no_convergence";
    case RaschProblem::kOneExamineeBetween:
      return "one_examinee_between";
  }
  return {};
}

std::string_view ReliabilityNoteName(ReliabilityNote note) {
  switch (note) {
    case ReliabilityNote::kNone:
      break;
    case ReliabilityNote::kNoSpread:
      return "no_spread";
    case ReliabilityNote::kErrorAboveSpread:
      return "error_above_spread";
  }
  return {};
}

constexpr std::array<Field<RunRow>, 8> kRaschFields = {{
    {"problem", kAlways,
     [](V& v, const RunRow& r) {
       r.run.Rasch.Estimated() ? v.Null() : v.Text(RaschProblemName(r.run.Rasch.Problem));
     }},
    {"iterations", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.Rasch.Iterations); }},
    {"person_reliability", kAlways,
     [](V& v, const RunRow& r) { v.Number(r.run.Rasch.PersonReliability); }},
    {"person_reliability_note", kAlways,
     [](V& v, const RunRow& r) {
       const ReliabilityNote note = r.run.Rasch.PersonReliabilityNote;
       note == ReliabilityNote::kNone ? v.Null() : v.Text(ReliabilityNoteName(note));
     }},
    {"examinees", kAlways, [](V& v, const RunRow& r) { v.Integer(r.run.Rasch.Examinees); }},
    {"estimated_items", kAlways,
     [](V& v, const RunRow& r) { v.Integer(r.run.Rasch.EstimatedItems); }},
    {"few_examinees", kAlways, [](V& v, const RunRow& r) { v.Truth(r.run.Rasch.FewExaminees); }},
    {"few_items", kAlways, [](V& v, const RunRow& r) { v.Truth(r.run.Rasch.FewItems); }},
}};

constexpr std::array<Field<RaschRow>, 10> kRaschItemFields = {{
    {"item", kAlways, [](V& v, const RaschRow& r) { v.Integer(r.run.Items[r.index].ItemNo); }},
    {"difficulty", kAlways, [](V& v, const RaschRow& r) { v.Number(r.item().Difficulty); }},
    {"se", kAlways, [](V& v, const RaschRow& r) { v.Number(r.item().Se); }},
    {"infit", kAlways, [](V& v, const RaschRow& r) { v.Number(r.item().Infit); }},
    {"outfit", kAlways, [](V& v, const RaschRow& r) { v.Number(r.item().Outfit); }},
    {"extreme", kAlways, [](V& v, const RaschRow& r) { v.Truth(r.item().Extreme); }},
    {"infit_zstd", kAlways, [](V& v, const RaschRow& r) { v.Number(r.item().InfitZstd); }},
    {"outfit_zstd", kAlways, [](V& v, const RaschRow& r) { v.Number(r.item().OutfitZstd); }},
    {"underfit", kAlways, [](V& v, const RaschRow& r) { v.Truth(r.item().Underfit); }},
    {"overfit", kAlways, [](V& v, const RaschRow& r) { v.Truth(r.item().Overfit); }},
}};

constexpr std::array<Field<RaschRow>, 10> kRaschStudentFields = {{
    {"seq_no", kAlways, [](V& v, const RaschRow& r) { v.Integer(r.run.Students[r.index].SeqNo); }},
    {"id", kAlways, [](V& v, const RaschRow& r) { v.Cp950Text(r.run.Students[r.index].Id); }},
    {"measure", kAlways, [](V& v, const RaschRow& r) { v.Number(r.student().Measure); }},
    {"se", kAlways, [](V& v, const RaschRow& r) { v.Number(r.student().Se); }},
    {"infit", kAlways, [](V& v, const RaschRow& r) { v.Number(r.student().Infit); }},
    {"outfit", kAlways, [](V& v, const RaschRow& r) { v.Number(r.student().Outfit); }},
    {"infit_zstd", kAlways, [](V& v, const RaschRow& r) { v.Number(r.student().InfitZstd); }},
    {"outfit_zstd", kAlways, [](V& v, const RaschRow& r) { v.Number(r.student().OutfitZstd); }},
    {"underfit", kAlways, [](V& v, const RaschRow& r) { v.Truth(r.student().Underfit); }},
    {"overfit", kAlways, [](V& v, const RaschRow& r) { v.Truth(r.student().Overfit); }},
}};

// The rows of the objectives: an objective, a cell of the grid, a student's
// standing on an objective.
struct ObjectiveRow {
  const RunContext& run;
  Stage stage;
  const Objective& objective;
  std::string_view dimension() const {
    return run.Objectives.Dimensions[static_cast<size_t>(objective.Dimension)];
  }
};

struct CellRow {
  const RunContext& run;
  Stage stage;
  const BlueprintCell& cell;
  const Objective& objective(int32_t index) const {
    return run.Objectives.Objectives[static_cast<size_t>(index)];
  }
};

struct StudentObjectiveRow {
  const RunContext& run;
  Stage stage;
  const Student& student;
  const StudentObjective& standing;
  const Objective& objective() const {
    return run.Objectives.Objectives[static_cast<size_t>(standing.Objective)];
  }
};

constexpr std::array<Field<ObjectiveRow>, 7> kObjectiveFields = {{
    {"dimension", kAlways, [](V& v, const ObjectiveRow& o) { v.Text(o.dimension()); }},
    {"name", kAlways, [](V& v, const ObjectiveRow& o) { v.Text(o.objective.Name); }},
    {"items", kAlways, [](V& v, const ObjectiveRow& o) { v.ItemList(o.objective.Items); }},
    {"percent_right", kAlways,
     [](V& v, const ObjectiveRow& o) { v.Number(o.objective.PercentRight); }},
    {"reached_count", kAlways,
     [](V& v, const ObjectiveRow& o) { v.Integer(o.objective.ReachedCount); }},
    {"kr20", kAlways, [](V& v, const ObjectiveRow& o) { v.Number(o.objective.Kr20); }},
    {"mean_caution", kAlways,
     [](V& v, const ObjectiveRow& o) { v.Number(o.objective.MeanCaution); }},
}};

constexpr std::array<Field<CellRow>, 4> kCellFields = {{
    {"content", kAlways, [](V& v, const CellRow& c) { v.Text(c.objective(c.cell.Content).Name); }},
    {"level", kAlways, [](V& v, const CellRow& c) { v.Text(c.objective(c.cell.Level).Name); }},
    {"items", kAlways, [](V& v, const CellRow& c) { v.ItemList(c.cell.Items); }},
    {"percent_right", kAlways, [](V& v, const CellRow& c) { v.Number(c.cell.PercentRight); }},
}};

// The student's own fields lead the CSV rows; the document gives them once
// per student, with the other fields in the student's list of objectives.
constexpr size_t kStudentKeyFields = 2;
constexpr std::array<Field<StudentObjectiveRow>, 8> kStudentObjectiveFields = {{
    {"seq_no", kAlways, [](V& v, const StudentObjectiveRow& s) { v.Integer(s.student.SeqNo); }},
    {"id", kAlways, [](V& v, const StudentObjectiveRow& s) { v.Cp950Text(s.student.Id); }},
    {"dimension", kAlways,
     [](V& v, const StudentObjectiveRow& s) {
       v.Text(s.run.Objectives.Dimensions[static_cast<size_t>(s.objective().Dimension)]);
     }},
    {"name", kAlways, [](V& v, const StudentObjectiveRow& s) { v.Text(s.objective().Name); }},
    {"right", kAlways, [](V& v, const StudentObjectiveRow& s) { v.Integer(s.standing.Right); }},
    {"items", kAlways, [](V& v, const StudentObjectiveRow& s) { v.Integer(s.standing.Items); }},
    {"percent", kAlways, [](V& v, const StudentObjectiveRow& s) { v.Number(s.standing.Percent); }},
    {"reached", kAlways, [](V& v, const StudentObjectiveRow& s) { v.Truth(s.standing.Reached); }},
}};

// Whether the run was given a blueprint, and whether the records hold its
// objectives: from the items' caution indices on.
bool HasBlueprint(const RunResult& result) {
  return result.Context && result.Context->Objectives.Given();
}
bool HasObjectives(const RunResult& result) {
  return HasBlueprint(result) && result.HasReached(Stage::kItemCaution);
}

template <typename Visit>
void ObjectiveRows(const RunResult& result, Visit&& visit) {
  if (!HasObjectives(result)) return;
  const RunContext& run = *result.Context;
  for (const Objective& objective : run.Objectives.Objectives) {
    visit(ObjectiveRow{run, result.LastStage, objective});
  }
}

template <typename Visit>
void CellRows(const RunResult& result, Visit&& visit) {
  if (!HasObjectives(result)) return;
  const RunContext& run = *result.Context;
  for (const BlueprintCell& cell : run.Objectives.Grid) visit(CellRow{run, result.LastStage, cell});
}

// Each student's standing on each objective, student by student in input
// order.
template <typename Visit>
void StudentObjectiveRows(const RunResult& result, Visit&& visit) {
  if (!HasObjectives(result)) return;
  const RunContext& run = *result.Context;
  for (size_t s = 0; s < run.Students.size(); ++s) {
    for (const StudentObjective& standing : run.Objectives.Students[s].Objectives) {
      visit(StudentObjectiveRow{run, result.LastStage, run.Students[s], standing});
    }
  }
}

// Whether the records hold the Rasch figures: from the student cautions on,
// when the model could be estimated.
bool HasRasch(const RunResult& result) {
  return result.HasReached(Stage::kStudentCaution) && result.Context->Rasch.Estimated();
}

// Calls `visit` with each item's Rasch row, then (`students`) each student's.
template <typename Visit>
void RaschRows(const RunResult& result, bool students, Visit&& visit) {
  if (!HasRasch(result)) return;
  const RunContext& run = *result.Context;
  const size_t count = students ? run.Rasch.Students.size() : run.Rasch.Items.size();
  for (size_t i = 0; i < count; ++i) visit(RaschRow{run, result.LastStage, i});
}

// Whether the records hold the students and items: none are written before.
bool Loaded(const RunResult& result) { return result.HasReached(Stage::kLoaded); }

// Calls `visit` with each student's row, in input order.
template <typename Visit>
void StudentRows(const RunResult& result, Visit&& visit) {
  if (!Loaded(result)) return;
  const RunContext& run = *result.Context;
  for (const Student& student : run.Students) visit(StudentRow{run, result.LastStage, student});
}

// Calls `visit` with each item of each student's unexpected answers:
// students in input order, the wrong answers before the right ones, each list
// in S-P item order. None before the students' caution indices.
template <typename Visit>
void FeedbackRows(const RunResult& result, Visit&& visit) {
  if (!result.HasReached(Stage::kStudentCaution)) return;
  const RunContext& run = *result.Context;
  for (const Student& student : run.Students) {
    for (const int32_t j : run.UnexpectedWrong(student)) {
      visit(FeedbackRow{run, result.LastStage, student, true, j});
    }
    for (const int32_t j : run.UnexpectedRight(student)) {
      visit(FeedbackRow{run, result.LastStage, student, false, j});
    }
  }
}

// Calls `visit` with each item's row, in item-number order.
template <typename Visit>
void ItemRows(const RunResult& result, Visit&& visit) {
  if (!Loaded(result)) return;
  const RunContext& run = *result.Context;
  for (size_t j = 0; j < run.Items.size(); ++j) {
    visit(ItemRow{run, result.LastStage, run.Items[j], j});
  }
}

// A row as a JSON object on one line.
// `first` leaves out the fields before it.
template <typename Row, size_t Count>
void AppendJsonObject(std::string& out, const std::array<Field<Row>, Count>& fields, const Row& row,
                      size_t first = 0) {
  ValueWriter value(out, Format::kJson);
  out += '{';
  for (size_t f = first; f < Count; ++f) {
    if (f > first) out += ',';
    out += '"';
    out += fields[f].name;
    out += "\":";
    if (row.stage >= fields[f].from) {
      fields[f].write(value, row);
    } else {
      value.Null();
    }
  }
  out += '}';
}

// A row as a CSV record, its line end included.
template <typename Row, size_t Count>
void AppendCsvRecord(std::string& out, const std::array<Field<Row>, Count>& fields,
                     const Row& row) {
  ValueWriter value(out, Format::kCsv);
  bool first = true;
  for (size_t f = 0; f < Count; ++f) {
    if (!InTables(fields[f].shape)) continue;
    if (!first) out += ',';
    first = false;
    if (row.stage >= fields[f].from) {
      fields[f].write(value, row);
    } else {
      value.Null(fields[f].shape);
    }
  }
  out += "\r\n";
}

// A row as cells, one a value (fifteen for the option counts).
template <typename Row, size_t Count>
std::vector<TableCell> CellsOf(const std::array<Field<Row>, Count>& fields, const Row& row) {
  std::vector<TableCell> cells;
  ValueWriter value(cells);
  for (const Field<Row>& field : fields) {
    if (!InTables(field.shape)) continue;
    if (row.stage >= field.from) {
      field.write(value, row);
    } else {
      value.Null(field.shape);
    }
  }
  return cells;
}

// The names of a table's columns, as the CSV header row gives them.
template <typename Row, size_t Count>
std::vector<std::string> ColumnNames(const std::array<Field<Row>, Count>& fields) {
  std::vector<std::string> names;
  for (const Field<Row>& field : fields) {
    if (!InTables(field.shape)) continue;
    if (field.shape != Shape::kOptionCounts) {
      names.emplace_back(field.name);
      continue;
    }
    for (const std::string_view group : kCountGroups) {
      for (size_t c = 0; c < kCountedOptions; ++c) {
        names.push_back(fmt::format("{}_{}", group, c + 1));
      }
    }
  }
  return names;
}

// A table of the JSON text: "[]" when it has no rows, else one row per line.
// `rows` calls its argument with each row.
template <typename Row, size_t Count, typename Rows>
void AppendJsonTable(std::string& out, const std::array<Field<Row>, Count>& fields, Rows&& rows) {
  size_t count = 0;
  rows([&](const Row& row) {
    out += count++ == 0 ? "[\n    " : ",\n    ";
    AppendJsonObject(out, fields, row);
  });
  out += count == 0 ? "[]" : "\n  ]";
}

// The byte-order mark and the header row of a CSV table.
template <typename Row, size_t Count>
void AppendCsvHeader(std::string& out, const std::array<Field<Row>, Count>& fields) {
  out += "\xEF\xBB\xBF";
  const char* separator = "";
  for (const std::string& name : ColumnNames(fields)) {
    out += separator;
    out += name;
    separator = ",";
  }
  out += "\r\n";
}

// Room for the texts, so that ten thousand rows are appended without moving
// them: per row each name with its quotes and separators, and each value at
// its longest; a text that varies (an ID, a key, a header line) at most
// kEscapedBytes per byte of code page 950 (three of UTF-8 for a byte, six for
// an escaped control character).
constexpr size_t kEscapedBytes = 6;
// The longest number ("-2.2250738585072014e-308"), whole number or fixed text
// (a caution mark or class, a group).
constexpr size_t kValueBytes = 32;
// An item number of a list with its comma.
constexpr size_t kItemNumberBytes = 4;
// Fifteen counts of at most eleven characters, with the groups' names.
constexpr size_t kCountsBytes = kCountColumns * 12 + 40;

template <typename Row, size_t Count>
size_t RowBound(const std::array<Field<Row>, Count>& fields) {
  size_t bytes = 8;  // braces, separators, indentation, line end
  for (const Field<Row>& field : fields) {
    bytes +=
        field.name.size() + 4 + (field.shape == Shape::kOptionCounts ? kCountsBytes : kValueBytes);
  }
  return bytes;
}

size_t StudentsBound(const RunContext& run) {
  size_t bytes = (run.Students.size() + 1) * RowBound(kStudentFields);
  for (const Student& student : run.Students) {
    bytes += student.Id.size() * kEscapedBytes +
             2 * static_cast<size_t>(student.UnexpectedCount) * kItemNumberBytes;
  }
  return bytes;
}

size_t ItemsBound(const RunContext& run) {
  size_t bytes = (run.Items.size() + 1) * RowBound(kItemFields);
  for (const Item& item : run.Items) bytes += item.Key.size() * kEscapedBytes;
  return bytes;
}

size_t JsonBound(const RunResult& result) {
  constexpr size_t kHead = 512;  // the top-level names, outcome, progress
  size_t bytes = kHead + result.Detail.size() * kEscapedBytes;
  if (const RunContext* run = result.Context.get()) {
    bytes += RowBound(kInputFields) + RowBound(kSummaryFields) + RowBound(kDisparityFields);
    for (size_t line = 1; line <= 3 && line < run->DataLines.size(); ++line) {
      bytes += run->DataLines[line].size() * kEscapedBytes;
    }
    bytes += StudentsBound(*run) + ItemsBound(*run);
  }
  return bytes;
}

// A run's object, or null when the run did not reach it.
template <size_t Count>
void AppendRunObject(std::string& out, const std::array<Field<RunRow>, Count>& fields,
                     const RunResult& result, Stage from) {
  if (!result.HasReached(from)) {
    out += "null";
    return;
  }
  AppendJsonObject(out, fields, RunRow{*result.Context, result.LastStage});
}

// The blueprint's object: the mastery, the dimensions, the objectives, the
// grid, and each student (one a line) with the student's objectives.
void AppendBlueprint(std::string& out, const RunResult& result) {
  if (!HasObjectives(result)) {
    out += "null";
    return;
  }
  const RunContext& run = *result.Context;
  ValueWriter value(out, Format::kJson);
  out += "{\"mastery\":";
  value.Number(run.Objectives.Mastery);
  out += ",\"dimensions\":[";
  for (size_t d = 0; d < run.Objectives.Dimensions.size(); ++d) {
    if (d > 0) out += ',';
    value.Text(run.Objectives.Dimensions[d]);
  }
  out += "],\"objectives\":";
  AppendJsonTable(out, kObjectiveFields, [&](auto&& visit) { ObjectiveRows(result, visit); });
  out += ",\"grid\":";
  AppendJsonTable(out, kCellFields, [&](auto&& visit) { CellRows(result, visit); });
  out += ",\"students\":";
  size_t count = 0;
  for (size_t s = 0; s < run.Students.size(); ++s) {
    const Student& student = run.Students[s];
    out += count++ == 0 ? "[\n    {\"seq_no\":" : ",\n    {\"seq_no\":";
    value.Integer(student.SeqNo);
    out += ",\"id\":";
    value.Cp950Text(student.Id);
    out += ",\"objectives\":[";
    const std::vector<StudentObjective>& standings = run.Objectives.Students[s].Objectives;
    for (size_t o = 0; o < standings.size(); ++o) {
      if (o > 0) out += ',';
      AppendJsonObject(out, kStudentObjectiveFields,
                       StudentObjectiveRow{run, result.LastStage, student, standings[o]},
                       kStudentKeyFields);
    }
    out += "]}";
  }
  out += count == 0 ? "[]" : "\n  ]";
  out += '}';
}

}  // namespace

ResultExports::ResultExports(const RunResult& result) : result_(result) {}

std::string ResultExports::JsonText() const {
  // One field of the document per line, and one student or item per line:
  // readable, searchable by line, and a third the size of full indentation.
  std::string text;
  text.reserve(JsonBound(result_));
  text += "{\n  \"format\": \"vodeza-result\",\n  \"version\": 1,\n  \"outcome\": ";
  AppendJsonString(text, OutcomeName(result_.Outcome));
  text += ",\n  \"detail\": ";
  if (result_.Detail.empty()) {
    text += "null";
  } else {
    AppendJsonString(text, result_.Detail);
  }
  text += ",\n  \"progress\": ";
  text += fmt::format_int(ProgressOf(result_.LastStage)).c_str();
  text += ",\n  \"inputs\": ";
  AppendRunObject(text, kInputFields, result_, kAlways);
  text += ",\n  \"summary\": ";
  AppendRunObject(text, kSummaryFields, result_, kItemStatistics);
  text += ",\n  \"disparity\": ";
  AppendRunObject(text, kDisparityFields, result_, kDisparity);

  text += ",\n  \"students\": ";
  AppendJsonTable(text, kStudentFields, [&](auto&& visit) { StudentRows(result_, visit); });
  text += ",\n  \"items\": ";
  AppendJsonTable(text, kItemFields, [&](auto&& visit) { ItemRows(result_, visit); });
  // The Rasch model: null before the step that estimates it; its problem
  // and empty tables when it could not be estimated.
  text += ",\n  \"rasch\": ";
  if (!result_.HasReached(Stage::kStudentCaution)) {
    text += "null";
  } else {
    AppendJsonObject(text, kRaschFields, RunRow{*result_.Context, result_.LastStage});
    text.pop_back();  // the object continues with its two tables
    text += ",\"items\":";
    AppendJsonTable(text, kRaschItemFields,
                    [&](auto&& visit) { RaschRows(result_, false, visit); });
    text += ",\"students\":";
    AppendJsonTable(text, kRaschStudentFields,
                    [&](auto&& visit) { RaschRows(result_, true, visit); });
    text += '}';
  }
  // The objectives, only for a run given a blueprint: null before the step
  // that computes them.
  if (HasBlueprint(result_)) {
    text += ",\n  \"blueprint\": ";
    AppendBlueprint(text, result_);
  }
  text += "\n}\n";
  return text;
}

std::string ResultExports::StudentsCsv() const {
  std::string csv;
  if (Loaded(result_)) csv.reserve(StudentsBound(*result_.Context));
  AppendCsvHeader(csv, kStudentFields);
  StudentRows(result_, [&](const StudentRow& row) { AppendCsvRecord(csv, kStudentFields, row); });
  return csv;
}

std::string ResultExports::ItemsCsv() const {
  std::string csv;
  if (Loaded(result_)) csv.reserve(ItemsBound(*result_.Context));
  AppendCsvHeader(csv, kItemFields);
  ItemRows(result_, [&](const ItemRow& row) { AppendCsvRecord(csv, kItemFields, row); });
  return csv;
}

std::string ResultExports::RaschItemsCsv() const {
  std::string csv;
  AppendCsvHeader(csv, kRaschItemFields);
  RaschRows(result_, false,
            [&](const RaschRow& row) { AppendCsvRecord(csv, kRaschItemFields, row); });
  return csv;
}

std::string ResultExports::RaschStudentsCsv() const {
  std::string csv;
  if (HasRasch(result_)) csv.reserve(StudentsBound(*result_.Context));
  AppendCsvHeader(csv, kRaschStudentFields);
  RaschRows(result_, true,
            [&](const RaschRow& row) { AppendCsvRecord(csv, kRaschStudentFields, row); });
  return csv;
}

std::string ResultExports::ObjectivesCsv() const {
  std::string csv;
  AppendCsvHeader(csv, kObjectiveFields);
  ObjectiveRows(result_,
                [&](const ObjectiveRow& row) { AppendCsvRecord(csv, kObjectiveFields, row); });
  return csv;
}

std::string ResultExports::StudentObjectivesCsv() const {
  std::string csv;
  AppendCsvHeader(csv, kStudentObjectiveFields);
  StudentObjectiveRows(result_, [&](const StudentObjectiveRow& row) {
    AppendCsvRecord(csv, kStudentObjectiveFields, row);
  });
  return csv;
}

std::string ResultExports::StudentFeedbackCsv() const {
  std::string csv;
  AppendCsvHeader(csv, kFeedbackFields);
  FeedbackRows(result_,
               [&](const FeedbackRow& row) { AppendCsvRecord(csv, kFeedbackFields, row); });
  return csv;
}

void ResultExports::WriteCsv(OutputFiles& files, const std::filesystem::path& folder) const {
  files.Add(folder / kCsvTables[0], StudentsCsv());
  files.Add(folder / kCsvTables[1], ItemsCsv());
  files.Add(folder / kCsvTables[2], RaschItemsCsv());
  files.Add(folder / kCsvTables[3], RaschStudentsCsv());
  if (HasBlueprint(result_)) {
    files.Add(folder / kObjectiveCsvTables[0], ObjectivesCsv());
    files.Add(folder / kObjectiveCsvTables[1], StudentObjectivesCsv());
  }
  files.Add(folder / kCsvTables[4], StudentFeedbackCsv());
}

CellTable ResultExports::SummaryTable() const {
  CellTable table{ColumnNames(kSummaryFields), {}};
  for (const std::string& name : ColumnNames(kDisparityFields))
    table.Columns.push_back("disparity_" + name);
  std::vector<TableCell> row;
  if (result_.HasReached(Stage::kItemStatistics)) {
    row = CellsOf(kSummaryFields, RunRow{*result_.Context, result_.LastStage});
  } else {
    row.resize(kSummaryFields.size());
  }
  if (result_.HasReached(Stage::kDisparity)) {
    const std::vector<TableCell> disparity =
        CellsOf(kDisparityFields, RunRow{*result_.Context, result_.LastStage});
    row.insert(row.end(), disparity.begin(), disparity.end());
  } else {
    row.resize(row.size() + kDisparityFields.size());
  }
  table.Rows.push_back(std::move(row));
  return table;
}

CellTable ResultExports::StudentsTable() const {
  CellTable table{ColumnNames(kStudentFields), {}};
  StudentRows(result_,
              [&](const StudentRow& row) { table.Rows.push_back(CellsOf(kStudentFields, row)); });
  return table;
}

CellTable ResultExports::ItemsTable() const {
  CellTable table{ColumnNames(kItemFields), {}};
  ItemRows(result_, [&](const ItemRow& row) { table.Rows.push_back(CellsOf(kItemFields, row)); });
  return table;
}

CellTable ResultExports::UnexpectedAnswersTable() const {
  CellTable table{ColumnNames(kUnexpectedFields), {}};
  if (!result_.HasReached(Stage::kStudentCaution)) return table;
  StudentRows(result_, [&](const StudentRow& row) {
    table.Rows.push_back(CellsOf(kUnexpectedFields, row));
  });
  return table;
}

CellTable ResultExports::RaschItemsTable() const {
  CellTable table{ColumnNames(kRaschItemFields), {}};
  RaschRows(result_, false,
            [&](const RaschRow& row) { table.Rows.push_back(CellsOf(kRaschItemFields, row)); });
  return table;
}

CellTable ResultExports::RaschStudentsTable() const {
  CellTable table{ColumnNames(kRaschStudentFields), {}};
  RaschRows(result_, true,
            [&](const RaschRow& row) { table.Rows.push_back(CellsOf(kRaschStudentFields, row)); });
  return table;
}

CellTable ResultExports::ObjectivesTable() const {
  CellTable table{ColumnNames(kObjectiveFields), {}};
  ObjectiveRows(result_, [&](const ObjectiveRow& row) {
    table.Rows.push_back(CellsOf(kObjectiveFields, row));
  });
  return table;
}

CellTable ResultExports::StudentObjectivesTable() const {
  CellTable table{ColumnNames(kStudentObjectiveFields), {}};
  StudentObjectiveRows(result_, [&](const StudentObjectiveRow& row) {
    table.Rows.push_back(CellsOf(kStudentObjectiveFields, row));
  });
  return table;
}

std::string ResultJsonText(const RunResult& result) { return ResultExports(result).JsonText(); }

std::string JsonString(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

}  // namespace vodeza
