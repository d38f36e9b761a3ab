// vodeza-cli: the analysis run and the S-P chart of VODEZA without a window,
// for scripts and batch work.
#include <CLI/CLI.hpp>
#include <vector>

#include "base/files.h"
#include "cli/commands.h"

namespace {

int Run(int argc, char** argv) {
  using namespace vodeza;
  using namespace vodeza::cli;
  CLI::App app{
      "VODEZA: S-P chart and item analysis of a multiple-choice test.\n"
      "Exit status: 0 complete, 1 the run ended in its error message (the partial report is\n"
      "still written), 2 bad usage or a file that cannot be read or written, 3 a limit\n"
      "(more than 10000 examinees or 250 items) was reached.",
      "vodeza-cli"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("vodeza-cli ") + VODEZA_VERSION);
  const std::vector<Subcommand> commands = {AddAnalyzeCommand(app), AddChartCommand(app),
                                            AddImportCommand(app), AddBatchCommand(app)};
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? kExitOk : kExitUsage;
  }
  for (const Subcommand& command : commands) {
    if (command.App->parsed()) return command.Run();
  }
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  vodeza::ReserveLargeHeap();
  return Run(argc, argv);
}
