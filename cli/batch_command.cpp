#include <CLI/CLI.hpp>
#include <memory>

#include "cli/commands.h"

namespace vodeza::cli {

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
  return {batch_command, [options] { return Batch(*options); }};
}

}  // namespace vodeza::cli
