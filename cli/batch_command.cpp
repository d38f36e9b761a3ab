#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "base/files.h"
#include "cli/commands.h"

namespace vodeza::cli {
namespace {

// A class as standard error names it: "701 (data/701.txt)".
std::string Shown(const ClassRun& c) { return c.Name + " (" + c.DataFile.string() + ")"; }

// The batch with standard error: on a terminal a line counting the classes
// done; then, in the order given, what each class's run said and why a class
// is left out of the school; then why the batch failed.
int RunBatch(BatchOptions options) {
  bool counted = false;
  if (StandardErrorIsTerminal()) {
    options.OnClassDone = [&counted](size_t done, size_t total) {
      counted = true;
      std::cerr << "\rvodeza-cli: class " << done << " of " << total << std::flush;
    };
  }
  const BatchResult result = Batch(options);
  if (counted) std::cerr << '\n';
  for (const ClassRun& c : result.Classes) {
    if (!c.Messages.empty())
      std::cerr << "vodeza-cli: the class " << Shown(c) << ":\n" << c.Messages;
    if (c.InSchool) continue;
    std::cerr << "vodeza-cli: the class " << Shown(c) << " is left out of the school: "
              << (c.Completed() ? c.Error->EnglishMessage() : "its run did not complete") << '\n';
  }
  if (result.Failure) std::cerr << "vodeza-cli: " << result.Failure->EnglishMessage() << '\n';
  return result.ExitStatus;
}

}  // namespace

// batch: many classes' data files, each analysed as analyze does, and the
// school's tables and page over them.
Subcommand AddBatchCommand(CLI::App& app) {
  struct Choices {
    BatchOptions Batch;
    std::string InputEncoding = "auto";
    std::string BlueprintFile;
  };
  auto choices = std::make_shared<Choices>();
  BatchOptions& batch = choices->Batch;
  CLI::App* batch_command = app.add_subcommand(
      "batch",
      "Analyse the data files of many classes that took one test (a class is named by its\n"
      "file's name without the extension) into the folder DIR: for each class NAME.out (the\n"
      "report, as analyze --report writes it), NAME.gds when the run offers the two-way table,\n"
      "with --json NAME.json, with --html NAME.html, with --csv the folder NAME-tables of\n"
      "its CSV tables, with --xlsx NAME.xlsx and with --students NAME-students.html (the\n"
      "students' sheets); for the school classes.csv, items.csv,\n"
      "school.html and with --xlsx school.xlsx over the classes that completed with the item\n"
      "count and key of most classes, none of them when no class is left for the school;\n"
      "with --blueprint also objectives.csv, and the objectives of each class in its JSON,\n"
      "CSV and HTML files.\n"
      "Exit status: 0 every class is in the school, 1 a class was left out (its run ended in\n"
      "its error message or a limit, or it has another item count or key; standard error\n"
      "names it), 2 bad usage (two classes of one name included, a blueprint that does not\n"
      "fit the test: nothing is written) or a file that cannot be read or written.");
  batch_command->add_option("FILE", batch.DataFiles, "the classes' data files")->required();
  batch_command->add_option("--out", batch.OutputFolder, "the folder to write into")->required();
  batch_command->add_flag("--html", batch.Html, "write each class's HTML report, NAME.html");
  batch_command->add_flag("--json", batch.Json, "write each class's JSON document, NAME.json");
  batch_command->add_flag("--csv", batch.Csv,
                          "write each class's CSV tables into the folder NAME-tables");
  batch_command->add_flag("--xlsx", batch.Xlsx,
                          "write each class's workbook, NAME.xlsx, and the school's, school.xlsx");
  CLI::Option* students_option = batch_command->add_flag(
      "--students", batch.Students,
      "write each class's students' sheets, NAME-students.html: one printed A4 sheet per "
      "student, as analyze --students writes them");
  batch_command->add_flag("--rank", batch.Rank, "show each student's rank on the sheets")
      ->needs(students_option);
  batch_command->add_option("--encoding", batch.Encoding, "encoding of the reports")
      ->check(CLI::IsMember({"big5", "utf-8"}))
      ->default_str("big5");
  batch_command
      ->add_option("--input-encoding", choices->InputEncoding,
                   "encoding of the data files, as analyze reads them")
      ->check(CLI::IsMember({"auto", "big5", "utf-8"}))
      ->default_str("auto");
  batch_command
      ->add_option("--jobs", batch.Jobs, "classes analysed at once (default: one per core)")
      ->check(JobsCheck());
  CLI::Option* blueprint_option = batch_command->add_option(
      "--blueprint", choices->BlueprintFile,
      "the test's blueprint, as analyze --blueprint reads it, for every class: one that does "
      "not fit the item count of most classes writes nothing, and a class of another count "
      "whose items it does not fit is left out");
  batch_command
      ->add_option("--mastery", batch.Mastery,
                   "the percent of an objective's items a student must answer right to reach it")
      ->needs(blueprint_option)
      ->check(MasteryCheck())
      ->default_str("60");
  return {batch_command, [choices] {
            BatchOptions options = choices->Batch;
            options.DataEncoding = *ParseInputEncoding(choices->InputEncoding);
            if (!choices->BlueprintFile.empty()) {
              options.TestBlueprint = ReadBlueprintOption(choices->BlueprintFile);
              if (!options.TestBlueprint) return kExitUsage;
            }
            return RunBatch(std::move(options));
          }};
}

}  // namespace vodeza::cli
