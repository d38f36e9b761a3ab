// The result document: its shape against the schema for every outcome, its
// figures on a hand-computed class, and the CSV tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "export/result_json.h"
#include "input/blueprint.h"
#include "tests/support/run_fixture.h"
#include "tests/support/test_files.h"

namespace vodeza {
namespace {

using testing::ExampleBytes;

using nlohmann::json;
using testing::DataFile;
using testing::RunOn;

json DocumentOf(std::string_view bytes) {
  // Through the text, as a file holds it.
  return json::parse(ResultJsonText(RunOn(bytes).Result));
}

// Every outcome gives a document; export.json_schema validates these and many
// more against the schema.
TEST(ResultDocument, EveryOutcomeGivesADocument) {
  const struct {
    std::string name;
    std::string bytes;
    const char* outcome;
    long long examinee_count;
  } cases[] = {
      {"class40", ExampleBytes("class40.txt"), "completed", 40},
      {"unit5, a criterion", ExampleBytes("unit5.txt"), "completed", 2},
      {"two examinees: NaN", DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b321"}),
       "completed", 2},
      {"a letter answer",
       DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1A3", "c321", "d111"}), "failed", 4},
      {"251 items", DataFile({"251 0 9 01 N", "1", "4", "x", "a1"}), "stopped_at_limit", 1},
      {"no Big5 form", "003 0 9 01 N\r\n😀", "unreadable", -1},
  };
  for (const auto& c : cases) {
    const json document = DocumentOf(c.bytes);
    EXPECT_EQ(document["outcome"], c.outcome) << c.name;
    if (c.examinee_count >= 0) {
      EXPECT_EQ(document["inputs"]["examinee_count"], c.examinee_count) << c.name;
    }
  }
}

// The examinee count is every examinee line of the file, also those past the
// limit that stops the run, whatever ends the lines.
TEST(ResultDocument, TheExamineeCountGoesPastTheLimit) {
  const struct {
    const char* line_end;
    bool last_line_ended;
  } cases[] = {{"\r\n", true}, {"\n", true}, {"\r", true}, {"\r\n", false}};
  for (const auto& c : cases) {
    std::string bytes = std::string("001 0 9 01 N") + c.line_end + "1" + c.line_end + "4" +
                        c.line_end + "x" + c.line_end;
    constexpr int kLines = kMaxExaminees + 57;
    for (int i = 0; i < kLines; ++i) {
      bytes += "a1";
      if (i + 1 < kLines || c.last_line_ended) bytes += c.line_end;
    }
    const json document = DocumentOf(bytes);
    EXPECT_EQ(document["outcome"], "stopped_at_limit");
    EXPECT_EQ(document["inputs"]["examinee_count"], kLines)
        << static_cast<int>(c.line_end[0]) << " " << c.last_line_ended;
  }
}

// Four students whose S-P chart, both orders as the lines stand, is
//   S1 1110, S2 1101, S3 1010, S4 0100 (scores 3, 3, 2, 1; totals 3, 3, 2, 1),
// the worked example of the modified caution index in docs/reference.md
// (whose test block shows the same figures from vodeza-cli).
const std::string kWorkedExample =
    DataFile({"004 0 9 02 N", "1111", "4444", "README", "S11112", "S21121", "S31212", "S42122"});

TEST(ResultDocument, TheWorkedExampleByHand) {
  const json document = DocumentOf(kWorkedExample);
  ASSERT_EQ(document["outcome"], "completed");
  EXPECT_EQ(document["inputs"],
            json::parse(R"({"item_count": 4, "id_length": 2, "criterion": false, "key": "1111",
                            "options": "4444", "label": "README", "examinee_count": 4})"));
  const json& s = document["students"];
  ASSERT_EQ(s.size(), 4u);
  // hand-computed: mean number right 9 / 4; S2: W - R = 2 - 1 over T - 3 x 2.25 = 8 - 6.75
  const std::vector<double> caution = {0, 0.8, 1 / 1.5, 0};
  const std::vector<double> modified = {0, 0.5, 1.0 / 3, 0};
  const char* groups[] = {"high", "middle", "middle", "low"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i]["seq_no"], i + 1);
    EXPECT_EQ(s[i]["sp_position"], i + 1);
    EXPECT_NEAR(s[i]["caution"].get<double>(), caution[i], 1e-7) << i;
    EXPECT_DOUBLE_EQ(s[i]["modified_caution"].get<double>(), modified[i]) << i;
    EXPECT_EQ(s[i]["group"], groups[i]);
  }
  EXPECT_EQ(s[1]["caution"], 0.8);  // the single 0.8, written as it reads
  EXPECT_EQ(s[1]["caution_mark"], "**");
  EXPECT_EQ(s[1]["caution_class"], "A'");
  EXPECT_EQ(s[2]["percent"], 50.0);
  // Scored 1110, 1101, 1010, 0100; S-P item order 1 2 3 4 (right 3 3 2 1).
  const json unexpected[][2] = {{json::array(), json::array()}, {{3}, {4}}, {{2}, {3}}, {{1}, {2}}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s[i]["unexpected_wrong"], unexpected[i][0]) << i;
    EXPECT_EQ(s[i]["unexpected_right"], unexpected[i][1]) << i;
  }

  const json& items = document["items"];
  ASSERT_EQ(items.size(), 4u);
  for (size_t j = 0; j < 4; ++j) {
    EXPECT_EQ(items[j]["item_no"], j + 1);
    EXPECT_EQ(items[j]["sp_position"], j + 1);
    EXPECT_DOUBLE_EQ(items[j]["modified_caution"].get<double>(), modified[j]) << j;
  }
  // Item 1: answers 1, 1, 1, 2; S1 alone is the high group, S4 the low.
  EXPECT_EQ(items[0]["num_right"], 3);
  EXPECT_EQ(items[0]["p"], 0.75);
  EXPECT_EQ(items[0]["pq"], 0.1875);
  EXPECT_EQ(items[0]["option_counts"], json::parse(R"({"whole": [3, 1, 0, 0, 0],
      "high": [1, 0, 0, 0, 0], "low": [0, 1, 0, 0, 0]})"));
  EXPECT_EQ(items[0]["difficulty"], 0.5);
  EXPECT_EQ(items[0]["discrimination"], 1.0);
  EXPECT_EQ(items[0]["criterion_r"], nullptr);
  EXPECT_EQ(document["summary"]["sum"], 9.0);
  EXPECT_EQ(document["summary"]["criterion_validity"], nullptr);
  EXPECT_EQ(document["disparity"]["chart_size"], 4);
}

TEST(ResultDocument, ModifiedCautionFollowsTheCautionIndexOnAClass) {
  // Both indices have W - R above their line: one is positive where the
  // other is, and the modified one never leaves 0 to 1.
  const json document = DocumentOf(ExampleBytes("class40.txt"));
  for (const char* table : {"students", "items"}) {
    for (const json& row : document[table]) {
      const double c = row["caution"], m = row["modified_caution"];
      EXPECT_EQ(c > 0, m > 0) << table << " " << row.dump();
      EXPECT_TRUE(m >= 0 && m <= 1) << row.dump();
    }
  }
}

TEST(ResultDocument, AFailedRunCarriesWhatWasComputed) {
  const json document =
      DocumentOf(DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1A3", "c321", "d111"}));
  EXPECT_EQ(document["outcome"], "failed");
  EXPECT_EQ(document["progress"], 97);  // the item analysis failed
  EXPECT_NE(document["detail"].get<std::string>().find("item 2"), std::string::npos);
  EXPECT_NE(document["summary"]["kr20"], nullptr);
  EXPECT_NE(document["items"][0]["option_counts"], nullptr);
  EXPECT_EQ(document["items"][1]["option_counts"], nullptr);
  EXPECT_EQ(document["items"][1]["difficulty"], nullptr);
  EXPECT_NE(document["items"][1]["caution"], nullptr);

  const json stopped = DocumentOf(DataFile({"251 0 9 01 N", "1", "4", "x", "a1"}));
  EXPECT_EQ(stopped["inputs"]["item_count"], 251);
  EXPECT_EQ(stopped["summary"], nullptr);
  EXPECT_EQ(stopped["students"], json::array());
}

// A figure is written as the shortest decimal that reads back as the value it
// is held in: a single figure as the same float (107.06006, not
// 107.06005999999999), an extended one as the same double.
TEST(ResultDocument, NumbersAreTheShortestTextThatReadsBack) {
  auto run = std::make_shared<RunContext>();
  run->Totals.MeanScore = 107.06006f;
  run->Totals.VarianceSample = 0.44208422f;
  run->Summary.MeanNumberRight = static_cast<Extended>(0.266134496603706);
  run->DbValue = 0.40445855f;
  run->Students.resize(1);
  run->Students[0].SeqNo = 1;
  run->Students[0].Percent = static_cast<Extended>(0.2240990675664324);
  run->Items.resize(1);
  run->Items[0].ItemNo = 1;
  run->Items[0].SpRank = 1;
  run->Items[0].Pq = 0.19675927f;
  RunResult result;
  result.Context = std::move(run);
  result.LastStage = Stage::kDisparity;  // not yet the cautions
  const ResultExports exports(result);
  const std::string text = exports.JsonText();
  for (const char* written : {"\"mean\":107.06006,", "\"variance_sample\":0.44208422,",
                              "\"mean_number_right\":0.266134496603706,", "\"db\":0.40445855}",
                              "\"percent\":0.2240990675664324,", "\"pq\":0.19675927,"}) {
    EXPECT_NE(text.find(written), std::string::npos) << written << " in\n" << text;
  }
  EXPECT_NE(exports.StudentsCsv().find("\r\n1,,0,0.2240990675664324,"), std::string::npos);
  EXPECT_NE(exports.ItemsCsv().find(",0.19675927,"), std::string::npos) << exports.ItemsCsv();
}

// Texts are JSON strings: quotes, backslashes and control characters escaped,
// and text that is no UTF-8 (a file name in a system's reason) repaired.
TEST(ResultDocument, TextsAreEscapedAsJsonRequires) {
  const struct {
    std::string detail;
    std::string written;
  } cases[] = {
      {"a \"b\" c\\d", R"("a \"b\" c\\d")"},
      {"tab\tline\nreturn\r", R"("tab\tline\nreturn\r")"},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {"甲班", "\"甲班\""},
      {"bad \xff end", "\"bad \xEF\xBF\xBD end\""},
  };
  for (const auto& c : cases) {
    RunResult result;
    result.Outcome = RunOutcome::kFailed;
    result.Detail = c.detail;
    const std::string text = ResultJsonText(result);
    EXPECT_NE(text.find("\"detail\": " + c.written + ",\n"), std::string::npos) << text;
    EXPECT_NO_THROW(json::parse(text)) << text;
  }
}

// The fields of a CSV record (RFC 4180: quoted fields, doubled quotes).
std::vector<std::string> CsvFields(std::string_view record) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < record.size(); ++i) {
    const char c = record[i];
    if (quoted && c == '"' && i + 1 < record.size() && record[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// Whether a CSV field holds the JSON value: null as an empty field, a number
// as a decimal that reads back as it.
bool SameValue(const std::string& field, const json& value) {
  if (value.is_null()) return field.empty();
  if (value.is_string()) return field == value.get<std::string>();
  if (value.is_boolean()) return field == (value.get<bool>() ? "true" : "false");
  return !field.empty() && std::strtod(field.c_str(), nullptr) == value.get<double>();
}

// The CSV tables hold the document's rows value for value, the option counts
// one column each, on runs that end at different points; so do the Rasch
// tables, empty where the model could not be estimated.
TEST(ResultCsv, TablesReadTheDocumentsRows) {
  const std::string files[] = {
      kWorkedExample,
      ExampleBytes("unit5.txt"),
      DataFile({"003 0 9 04 N", "123", "444", "x", "甲班123", "a,\"b321", "c,d 213"}),
      DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b1A3", "c321", "d111"}),  // failed
      DataFile({"003 0 9 01 N", "123", "444", "x", "a123", "b321"}),                  // NaN
  };
  for (const std::string& bytes : files) {
    const RunResult result = RunOn(bytes).Result;
    const ResultExports exports(result);
    const json document = json::parse(exports.JsonText());
    const std::string bom = "\xEF\xBB\xBF";
    ASSERT_TRUE(document["rasch"].is_object());
    const struct {
      std::string csv;
      const char* table;
      const json& rows;
    } tables[] = {
        {exports.StudentsCsv(), "students", document["students"]},
        {exports.ItemsCsv(), "items", document["items"]},
        {exports.RaschItemsCsv(), "rasch items", document["rasch"]["items"]},
        {exports.RaschStudentsCsv(), "rasch students", document["rasch"]["students"]},
    };
    for (const auto& [csv, table, rows] : tables) {
      ASSERT_TRUE(csv.starts_with(bom));
      const Lines records = SplitLines(csv.substr(bom.size()));
      ASSERT_EQ(records.size(), rows.size() + 1) << table;
      const std::vector<std::string> header = CsvFields(records[0]);
      for (size_t r = 1; r < records.size(); ++r) {
        const json& row = rows[r - 1];
        const std::vector<std::string> fields = CsvFields(records[r]);
        ASSERT_EQ(fields.size(), header.size()) << records[r];
        for (size_t f = 0; f < header.size(); ++f) {
          const std::string& name = header[f];
          const size_t cut = name.find('_');
          json value;
          if (row.contains(name)) {
            value = row[name];
          } else if (const std::string group = name.substr(0, cut);
                     row["option_counts"].is_null()) {
            value = nullptr;
          } else {
            value = row["option_counts"][group][std::stoi(name.substr(cut + 1)) - 1];
          }
          EXPECT_TRUE(SameValue(fields[f], value))
              << table << " row " << r << " " << name << ": " << fields[f] << " vs " << value;
        }
      }
    }
  }
}

// One row per item of each student's lists, in the document's order, with
// the answer as the line holds it; only the header before the caution indices.
TEST(ResultCsv, StudentFeedbackOfTheWorkedExample) {
  const std::string header = "\xEF\xBB\xBFseq_no,id,list,item_no,answer,key,item_percent\r\n";
  EXPECT_EQ(ResultExports(RunOn(kWorkedExample).Result).StudentFeedbackCsv(),
            header +
                "2,S2,unexpected_wrong,3,2,1,50.0\r\n"
                "2,S2,unexpected_right,4,1,1,25.0\r\n"
                "3,S3,unexpected_wrong,2,2,1,75.0\r\n"
                "3,S3,unexpected_right,3,1,1,50.0\r\n"
                "4,S4,unexpected_wrong,1,2,1,75.0\r\n"
                "4,S4,unexpected_right,2,1,1,75.0\r\n");
  // A short line: the answer it lacks is empty; a comma in an ID is quoted.
  // Item 2 is right 3 times of 4, item 1 twice; b's line ends before item 2.
  EXPECT_EQ(
      ResultExports(
          RunOn(DataFile({"002 0 9 02 N", "21", "44", "x", "a,21", "b,2", "c,31", "d,31"})).Result)
          .StudentFeedbackCsv(),
      header +
          "2,\"b,\",unexpected_wrong,2,,1,75.0\r\n"
          "2,\"b,\",unexpected_right,1,2,2,50.0\r\n");
  EXPECT_EQ(ResultExports(RunOn(DataFile({"251 0 9 01 N", "1", "4", "x", "a1"})).Result)
                .StudentFeedbackCsv(),
            header);
}

TEST(ResultCsv, TablesInUtf8WithQuotedFields) {
  const auto run =
      RunOn(DataFile({"003 0 9 04 N", "123", "444", "x", "甲班123", "a,\"b321", "c,d 213"}));
  const ResultExports exports(run.Result);
  const std::string students = exports.StudentsCsv();
  const std::string bom = "\xEF\xBB\xBF";
  const std::string header =
      "seq_no,id,score,percent,caution,caution_mark,caution_class,modified_caution,group,"
      "sp_position\r\n";
  ASSERT_EQ(students.substr(0, bom.size() + header.size()), bom + header);
  const Lines rows = SplitLines(students.substr(bom.size() + header.size()));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].starts_with("1,甲班,3,")) << rows[0];
  EXPECT_TRUE(rows[1].starts_with("2,\"a,\"\"b\",1,")) << rows[1];
  EXPECT_TRUE(rows[2].starts_with("3,\"c,d \",1,")) << rows[2];

  const std::string items = exports.ItemsCsv();
  const std::string items_header = SplitLines(items.substr(bom.size()))[0];
  EXPECT_NE(items_header.find(",whole_1,"), std::string::npos);
  EXPECT_NE(items_header.find(",low_5,high_p,"), std::string::npos);
  // g = 1 of three: every item has counts; a comma per field, one row per item.
  const Lines item_rows = SplitLines(items.substr(bom.size()));
  ASSERT_EQ(item_rows.size(), 4u);
  for (const auto& row : item_rows) {
    EXPECT_EQ(std::count(row.begin(), row.end(), ','),
              std::count(items_header.begin(), items_header.end(), ','));
  }
}

// A run given a blueprint: the document's blueprint holds the records'
// objectives, and objectives.csv and student_objectives.csv hold the
// document's, value for value. A run given none has no blueprint at all; one
// that fails before the objectives has it null.
TEST(ResultCsv, ObjectiveTablesReadTheDocumentsBlueprint) {
  const auto run = RunOn(ExampleBytes("class40.txt"), [](testing::RunSettings& settings) {
    settings.TestBlueprint = std::make_shared<const Blueprint>(
        ReadBlueprint(ExampleBytes("class40-blueprint.csv"), InputEncoding::kAuto));
    settings.Mastery = 55;
  });
  const ResultExports exports(run.Result);
  const json document = json::parse(exports.JsonText());
  const json& blueprint = document["blueprint"];
  const ObjectiveFigures& figures = run.Result.Context->Objectives;
  EXPECT_EQ(blueprint["mastery"], 55);
  EXPECT_EQ(blueprint["dimensions"], json({"單元", "認知層次"}));
  ASSERT_EQ(blueprint["objectives"].size(), figures.Objectives.size());
  for (size_t o = 0; o < figures.Objectives.size(); ++o) {
    const json& objective = blueprint["objectives"][o];
    EXPECT_EQ(objective["name"], figures.Objectives[o].Name);
    EXPECT_EQ(objective["items"], json(figures.Objectives[o].Items));
    EXPECT_EQ(objective["percent_right"], static_cast<double>(figures.Objectives[o].PercentRight));
    EXPECT_EQ(objective["reached_count"], figures.Objectives[o].ReachedCount);
    EXPECT_EQ(objective["kr20"], static_cast<double>(figures.Objectives[o].Kr20));
  }
  ASSERT_EQ(blueprint["grid"].size(), 15u);
  EXPECT_EQ(blueprint["grid"][0]["content"], "負數與數線");
  EXPECT_EQ(blueprint["grid"][0]["level"], "記憶");
  EXPECT_EQ(blueprint["grid"][0]["items"], json({1, 2, 3}));
  ASSERT_EQ(blueprint["students"].size(), 40u);
  EXPECT_EQ(blueprint["students"][0]["id"], "甲班01");

  // The CSV rows against the document's: the items as "1 2 3", the students'
  // rows student by student with the student's number and ID.
  json student_rows = json::array();
  for (const json& student : blueprint["students"]) {
    for (json standing : student["objectives"]) {
      standing["seq_no"] = student["seq_no"];
      standing["id"] = student["id"];
      student_rows.push_back(std::move(standing));
    }
  }
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    std::string csv;
    const char* table;
    const json& rows;
  } tables[] = {
      {exports.ObjectivesCsv(), "objectives", blueprint["objectives"]},
      {exports.StudentObjectivesCsv(), "student objectives", student_rows},
  };
  for (const auto& [csv, table, rows] : tables) {
    ASSERT_TRUE(csv.starts_with(bom));
    const Lines records = SplitLines(csv.substr(bom.size()));
    ASSERT_EQ(records.size(), rows.size() + 1) << table;
    const std::vector<std::string> header = CsvFields(records[0]);
    for (size_t r = 1; r < records.size(); ++r) {
      const std::vector<std::string> fields = CsvFields(records[r]);
      ASSERT_EQ(fields.size(), header.size()) << records[r];
      for (size_t f = 0; f < header.size(); ++f) {
        json value = rows[r - 1].at(header[f]);
        if (value.is_array()) {
          std::string items;
          for (const json& item : value) items += (items.empty() ? "" : " ") + item.dump();
          value = items;
        }
        EXPECT_TRUE(SameValue(fields[f], value))
            << table << " row " << r << " " << header[f] << ": " << fields[f] << " vs " << value;
      }
    }
  }

  EXPECT_FALSE(DocumentOf(ExampleBytes("class40.txt")).contains("blueprint"));
  // No examinee lines: the loading, the first step, fails.
  const auto failed =
      RunOn(DataFile({"001 0 9 04 N", "1", "4", "x"}), [](testing::RunSettings& settings) {
        settings.TestBlueprint = std::make_shared<const Blueprint>(
            ReadBlueprint("item,unit\n1,A\n", InputEncoding::kAuto));
      });
  const ResultExports failed_exports(failed.Result);
  EXPECT_TRUE(json::parse(failed_exports.JsonText())["blueprint"].is_null());
  EXPECT_EQ(SplitLines(failed_exports.ObjectivesCsv()).size(), 1u);  // the header alone
}

}  // namespace
}  // namespace vodeza
