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
  auto options = std::make_shared<BatchOptions>();
  BatchOptions& batch = *options;
  CLI::App* batch_command = app.add_subcommand(
      "batch",
      "Analyse the data files of many classes that took one test (a class is named by its\n"
      "file's name without the extension) into the folder DIR: for each class NAME.out (the\n"
      "report, as analyze --report writes it), NAME.gds when the run offers the two-way table,\n"
      "with --json NAME.json and with --html NAME.html; for the school classes.csv,\n"
      "items.csv and school.html over the classes that completed with the item count and\n"
      "key of most classes.\n"
      "Exit status: 0 every class is in the school, 1 a class was left out (its run ended in\n"
      "its error message or a limit, or it has another item count or key; standard error\n"
      "names it), 2 bad usage (two classes of one name included: nothing is written) or a\n"
      "file that cannot be read or written.");
  batch_command->add_option("FILE", batch.DataFiles, "the classes' data files")->required();
  batch_command->add_option("--out", batch.OutputFolder, "the folder to write into")->required();
  batch_command->add_flag("--html", batch.Html, "write each class's HTML report, NAME.html");
  batch_command->add_flag("--json", batch.Json, "write each class's JSON document, NAME.json");
  batch_command
      ->add_option("--jobs", batch.Jobs, "classes analysed at once (default: one per core)")
      ->check(CLI::PositiveNumber);
  return {batch_command, [options] { return RunBatch(*options); }};
}

}  // namespace vodeza::cli
