#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "cli/commands.h"
#include "engine/engine.h"
#include "export/result_json.h"

namespace vodeza::cli {
namespace {

// Two outputs naming one file would overwrite each other: refused before
// anything is read or written.
bool OutputsAreDistinct(const AnalyzeOptions& options) {
  std::vector<std::pair<std::string, std::filesystem::path>> outputs;
  if (options.ReportFile) outputs.emplace_back("--report", *options.ReportFile);
  if (options.GraphDataFile) outputs.emplace_back("--gds", *options.GraphDataFile);
  if (options.JsonFile) outputs.emplace_back("--json", *options.JsonFile);
  if (options.HtmlFile) outputs.emplace_back("--html", *options.HtmlFile);
  if (options.XlsxFile) outputs.emplace_back("--xlsx", *options.XlsxFile);
  if (options.StudentsFile) outputs.emplace_back("--students", *options.StudentsFile);
  if (options.CsvFolder) {
    for (const char* name : kCsvTables) {
      outputs.emplace_back("--csv", *options.CsvFolder / name);
    }
    if (options.TestBlueprint) {
      for (const char* name : kObjectiveCsvTables) {
        outputs.emplace_back("--csv", *options.CsvFolder / name);
      }
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (SameOutputFile(outputs[i].second, outputs[j].second)) {
        std::cerr << "vodeza-cli: " << outputs[i].first << " and " << outputs[j].first
                  << " name the same file: " << outputs[j].second.string() << '\n';
        return false;
      }
    }
  }
  return true;
}

// The number `text` holds: digits with a sign, a point and an exponent as
// C writes them, nothing else (no blanks, no hexadecimal, no infinity or NaN).
std::optional<double> NumberIn(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

CLI::Validator MasteryCheck() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<double> value = NumberIn(text);
        if (!value) return QuotedText(text) + " is not a number";
        if (*value < 0 || *value > 100) return QuotedText(text) + " is not from 0 to 100";
        return {};
      },
      "FLOAT in [0 - 100]");
}

CLI::Validator JobsCheck() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::optional<double> value = NumberIn(text);
        if (!value) return QuotedText(text) + " is not a number";
        if (*value < 1 || *value != std::floor(*value) ||
            *value > std::numeric_limits<unsigned>::max()) {
          return QuotedText(text) + " is not a whole number from 1 up";
        }
        return {};
      },
      "POSITIVE");
}

int Analyze(const AnalyzeOptions& options) {
  if (!OutputsAreDistinct(options)) return kExitUsage;
  return AnalyzeFile(options, LocalDateTimeText(), std::cerr).Status;
}

std::shared_ptr<const Blueprint> ReadBlueprintOption(const std::filesystem::path& file) {
  try {
    return ReadBlueprintFile(file);
  } catch (const RunError& e) {
    // The system's reason names the file already.
    std::cerr << "vodeza-cli: cannot read the blueprint"
              << (e.Kind() == ErrorKind::kFile ? "" : " " + file.string()) << ": "
              << e.EnglishMessage() << '\n';
    return nullptr;
  }
}

Subcommand AddAnalyzeCommand(CLI::App& app) {
  struct Choices {
    AnalyzeOptions Analyze;
    std::string ReportFile, GraphDataFile, JsonFile, CsvFolder, HtmlFile, XlsxFile, BlueprintFile,
        StudentsFile;
    std::string InputEncoding = "auto";
  };
  auto choices = std::make_shared<Choices>();
  AnalyzeOptions& analyze = choices->Analyze;
  std::string& report_file = choices->ReportFile;
  std::string& gds_file = choices->GraphDataFile;
  std::string& json_file = choices->JsonFile;
  std::string& csv_folder = choices->CsvFolder;
  std::string& html_file = choices->HtmlFile;
  std::string& xlsx_file = choices->XlsxFile;
  std::string& students_file = choices->StudentsFile;
  std::string& input_encoding = choices->InputEncoding;
  CLI::App* analyze_command = app.add_subcommand(
      "analyze",
      "Analyse a data file and write the report (to standard output in UTF-8 unless --report).\n"
      "The error and limit messages the window shows in message boxes go to standard error.");
  analyze_command->footer(
      "Exit status: 0 complete, 1 the run ended in its error message (the partial report is\n"
      "still written), 2 bad usage or a file that cannot be read or written, 3 a limit was\n"
      "reached (the report up to the limit is still written).");
  analyze_command
      ->add_option("DATA", analyze.DataFile,
                   "the analysis data file (code page 950 or UTF-8); - for standard input")
      ->required();
  CLI::Option* report_option = analyze_command->add_option(
      "--report", report_file, "write the report to FILE as Save result does (CR LF)");
  analyze_command->add_option("--gds", gds_file,
                              "answer Yes to the offer to save the two-way table and save the "
                              "graph data file to FILE");
  // Standard output is always UTF-8: an encoding given without a file is a mistake.
  analyze_command->add_option("--encoding", analyze.Encoding, "encoding of the --report file")
      ->needs(report_option)
      ->check(CLI::IsMember({"big5", "utf-8"}))
      ->default_str("big5");
  analyze_command
      ->add_option("--input-encoding", input_encoding,
                   "encoding of the data file; auto reads UTF-8 when the file starts with a "
                   "byte-order mark or is UTF-8 holding Chinese characters (three-byte "
                   "sequences), else code page 950, and says so on standard error when it "
                   "converted or either reading was possible")
      ->check(CLI::IsMember({"auto", "big5", "utf-8"}))
      ->default_str("auto");
  analyze_command->add_option("--json", json_file,
                              "write every figure of the run to FILE as one JSON document "
                              "(schema: export/vodeza-result.schema.json)");
  analyze_command->add_option(
      "--csv", csv_folder,
      "write students.csv, items.csv, rasch_items.csv, rasch_students.csv and "
      "student_feedback.csv (each student's unexpected answers, one item a row) "
      "(UTF-8) into the folder DIR");
  analyze_command->add_option("--html", html_file,
                              "write the HTML report with plots (UTF-8, one file, no scripts) to "
                              "FILE; a run that stops or fails gives the page of what it reached");
  analyze_command->add_option("--xlsx", xlsx_file,
                              "write every figure of the run to FILE as an Excel workbook: the "
                              "summary, the students' and the items' tables, the option counts, "
                              "the Rasch model and, where the run offers it, the S-P chart");
  CLI::Option* blueprint_option = analyze_command->add_option(
      "--blueprint", choices->BlueprintFile,
      "the test's blueprint (a CSV, TSV or .xlsx table: 題號 or item, one or two dimension "
      "columns such as 單元 and 認知層次, and an optional 說明): mastery by learning "
      "objective in --json, --csv (objectives.csv, student_objectives.csv) and --html; a "
      "blueprint that does not fit the data file writes nothing");
  analyze_command
      ->add_option("--mastery", analyze.Mastery,
                   "the percent of an objective's items a student must answer right to reach it")
      ->needs(blueprint_option)
      ->check(MasteryCheck())
      ->default_str("60");
  CLI::Option* students_option = analyze_command->add_option(
      "--students", students_file,
      "write the students' sheets to FILE: one page (UTF-8, no scripts) of one printed A4 sheet "
      "per student with the score, the caution index and its class, and the items the student's "
      "score says they should know but missed and those it says are hard but answered right");
  analyze_command->add_flag("--rank", analyze.Rank, "show each student's rank on the sheets")
      ->needs(students_option);
  return {analyze_command, [choices] {
            AnalyzeOptions options = choices->Analyze;
            if (!choices->ReportFile.empty()) options.ReportFile = choices->ReportFile;
            if (!choices->GraphDataFile.empty()) options.GraphDataFile = choices->GraphDataFile;
            if (!choices->JsonFile.empty()) options.JsonFile = choices->JsonFile;
            if (!choices->CsvFolder.empty()) options.CsvFolder = choices->CsvFolder;
            if (!choices->HtmlFile.empty()) options.HtmlFile = choices->HtmlFile;
            if (!choices->XlsxFile.empty()) options.XlsxFile = choices->XlsxFile;
            if (!choices->StudentsFile.empty()) options.StudentsFile = choices->StudentsFile;
            options.DataEncoding = *ParseInputEncoding(choices->InputEncoding);
            if (!choices->BlueprintFile.empty()) {
              options.TestBlueprint = ReadBlueprintOption(choices->BlueprintFile);
              if (!options.TestBlueprint) return kExitUsage;
            }
            return Analyze(options);
          }};
}

}  // namespace vodeza::cli
