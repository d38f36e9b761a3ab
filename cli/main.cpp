// vodeza-cli: the analysis run and the S-P chart of VODEZA without a window,
// for scripts and batch work.
#include <CLI/CLI.hpp>

#include "base/text.h"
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

  AnalyzeOptions analyze;
  std::string report_file, gds_file, json_file, csv_folder, html_file, input_encoding = "auto";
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
  analyze_command->add_option("--csv", csv_folder,
                              "write students.csv and items.csv (UTF-8) into the folder DIR");
  analyze_command->add_option("--html", html_file,
                              "write the HTML report with plots (UTF-8, one file, no scripts) to "
                              "FILE; a run that stops or fails gives the page of what it reached");

  ChartOptions chart;
  CLI::App* chart_command = app.add_subcommand(
      "chart",
      "Draw the S-P chart of a graph data file as the chart window does and save the picture\n"
      "as SVG, PNG or BMP, chosen by the extension of FILE (.svg, .png, .bmp, in any case);\n"
      "any other extension is a usage error. Texts of PNG and BMP are drawn in the font file\n"
      "named by VODEZA_CHART_FONT, else a Traditional Chinese face found on the system.");
  chart_command->footer(
      "Exit status: 0 drawn and saved, 1 the drawing stopped at a bad field (what was drawn\n"
      "is still saved), 2 bad usage (an extension it cannot write included: nothing is\n"
      "written) or a file that cannot be read or written.");
  chart_command
      ->add_option("GDS", chart.GraphDataFile,
                   "the graph data file (code page 950); - for standard input")
      ->required();
  chart_command
      ->add_option("--out", chart.PictureFile,
                   "the picture file to write: FILE.svg, FILE.png or FILE.bmp")
      ->required();

  ImportCommandOptions import;
  std::string table_encoding = "auto", output_encoding = "big5", header = "auto", version_file;
  std::string blank_code = "0", omit_code = "9";
  CLI::App* import_command = app.add_subcommand(
      "import",
      "Turn a table of answers (CSV or TSV from a spreadsheet, an online form or an answer-sheet\n"
      "scanner) into a data file; prints what was chosen.");
  import_command->footer(
      "Exit status: 0 written, 1 a row of the table cannot become an examinee line, 2 bad\n"
      "usage, options that do not fit the table or a file that cannot be read or written;\n"
      "nothing is written unless the status is 0.");
  import_command->add_option("TABLE", import.TableFile, "the table (UTF-8 or Big5)")->required();
  import_command->add_option("--out", import.DataFile, "the data file to write")->required();
  import_command->add_option(
      "--key", import.Import.Key,
      "the answer key: its answers (ABDC... or 2143...), row:N for the row holding it, or a file");
  import_command->add_option("--id", import.Import.IdColumns,
                             "ID column(s) by number or letter; several are joined by a blank");
  import_command->add_option(
      "--responses", import.Import.ResponseColumns,
      "answer columns, such as 4-33 or D-AG; one column holds answer strings");
  import_command->add_option("--criterion", import.Import.CriterionColumn,
                             "a column of numbers that becomes the criterion");
  import_command->add_option("--label", import.Import.Label,
                             "the test label (default: the table's name)");
  import_command->add_option("--options", import.Import.Options,
                             "options of each item: one digit for all or one per item "
                             "(default: the highest answer seen)");
  const auto digit = CLI::Validator(
      [](std::string& code) {
        return code.size() == 1 && code[0] >= '0' && code[0] <= '9'
                   ? std::string()
                   : std::string("a code is one digit: the item analysis reads answers as digits");
      },
      "DIGIT");
  import_command->add_option("--blank", blank_code, "code of an empty answer")
      ->check(digit)
      ->default_str("0");
  import_command->add_option("--omit", omit_code, "omit code of the control line")
      ->check(digit)
      ->default_str("9");
  import_command->add_option("--encoding", output_encoding, "encoding of the data file")
      ->check(CLI::IsMember({"big5", "utf-8"}))
      ->default_str("big5");
  import_command->add_option("--input-encoding", table_encoding, "encoding of the table")
      ->check(CLI::IsMember({"auto", "big5", "utf-8"}))
      ->default_str("auto");
  import_command
      ->add_option("--header", header,
                   "whether row 1 holds headings (auto: unless it reads as answers)")
      ->check(CLI::IsMember({"auto", "yes", "no"}))
      ->default_str("auto");
  import_command->add_flag("--skip-bad-rows", import.Import.SkipBadRows,
                           "leave out rows that cannot be read, listing them, instead of stopping");
  import_command->add_option(
      "--versions", version_file,
      "map of the test's versions: the version column and, for each version, "
      "the master item of each answer");

  // batch: many classes' data files, each analysed as analyze does, and the
  // school's tables and page over them.
  BatchOptions batch;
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

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    return status == 0 ? kExitOk : kExitUsage;
  }
  if (analyze_command->parsed()) {
    if (!report_file.empty()) analyze.ReportFile = report_file;
    if (!gds_file.empty()) analyze.GraphDataFile = gds_file;
    if (!json_file.empty()) analyze.JsonFile = json_file;
    if (!csv_folder.empty()) analyze.CsvFolder = csv_folder;
    if (!html_file.empty()) analyze.HtmlFile = html_file;
    analyze.DataEncoding = *vodeza::ParseInputEncoding(input_encoding);
    return Analyze(analyze);
  }
  if (chart_command->parsed()) return Chart(chart);
  if (batch_command->parsed()) return Batch(batch);
  if (import_command->parsed()) {
    import.TableEncoding = *vodeza::ParseInputEncoding(table_encoding);
    import.Import.Utf8Output = output_encoding == "utf-8";
    import.Import.Header = header == "yes"  ? vodeza::HeaderRow::kYes
                           : header == "no" ? vodeza::HeaderRow::kNo
                                            : vodeza::HeaderRow::kAuto;
    import.Import.BlankCode = blank_code[0];
    import.Import.OmitCode = omit_code[0];
    if (!version_file.empty()) import.VersionFile = version_file;
    if (import_command->count("--label") == 0) {
      const std::string name = import.TableFile.stem().string();
      if (vodeza::Big5Strict(name)) import.Import.Label = name;
    }
    return Import(import);
  }
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
