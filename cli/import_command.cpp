#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "base/files.h"
#include "base/text.h"
#include "cli/commands.h"
#include "input/class_split.h"
#include "input/import_texts.h"
#include "input/table_import.h"

namespace vodeza::cli {
namespace {

// A key given as a file: its text, any byte-order mark and line breaks dropped.
std::string KeyFromFile(const std::filesystem::path& path) {
  std::string text = ReadFileBytes(path);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  if (!IsValidUtf8(text)) text = ToUtf8(text);
  std::string key;
  for (const char c : text) {
    if (c != '\r' && c != '\n') key += c;
  }
  return key;
}

// The import's English text in the command line's terms: a failure that a
// missing or wrong option causes names the option, as the core's texts do
// not.
std::string CommandLineText(const RunError& error) {
  const std::string text = error.EnglishMessage();
  switch (ProblemOf(error)) {
    case ImportProblem::kNoResponses:
      return text + ": name the columns with --responses";
    case ImportProblem::kNoIds:
      return text + ": name it with --id";
    case ImportProblem::kNoKey:
      return text + ": give the answers (--key ABDC...), the row holding them (row:N) or a file";
    case ImportProblem::kOptionsNotDigits: {
      // "the options are one digit ..." names the option instead.
      constexpr std::string_view kSubject = "the options are ";
      if (text.rfind(kSubject, 0) != 0) return text;
      return "--options is " + text.substr(kSubject.size());
    }
    default:
      return text;
  }
}

// A whole grade: one data file per class into the folder, or none at all.
int ImportClasses(const ImportCommandOptions& command, const Table& table,
                  const ImportOptions& options) {
  const GradeImport grade = ImportGrade(table, options);
  for (const auto& line : grade.Choices) std::cout << line << '\n';
  for (const int row : grade.RowsWithoutClass) {
    std::cerr << "vodeza-cli: left out row " << row << ": it names no class\n";
  }
  if (grade.Error) {
    std::cout.flush();
    std::cerr << "vodeza-cli: ";
    if (!grade.Classes.empty() && grade.Classes.back().Import.Error) {
      std::cerr << "class " << grade.Classes.back().Class << ", ";
    }
    std::cerr << CommandLineText(*grade.Error) << "; nothing written\n";
    return grade.Error->Kind() == ErrorKind::kRow ? kExitRunError : kExitUsage;
  }
  try {
    MakeFolder(command.DataFile);
    for (const ClassImport& each : grade.Classes) {
      WriteOutputFile(command.DataFile / each.FileName, each.Import.Data.Bytes);
      std::cout << "class " << each.Class << ": " << each.Import.Data.Examinees << " examinees, "
                << each.Import.Data.Items << " items, into "
                << (command.DataFile / each.FileName).string() << '\n';
    }
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot write the data files: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace

int Import(const ImportCommandOptions& command) {
  ImportOptions options = command.Import;
  Table table;
  try {
    if (options.Key.rfind("row:", 0) != 0 && !options.Key.empty() && IsRegularFile(options.Key)) {
      options.Key = KeyFromFile(options.Key);
    }
    if (command.VersionFile) {
      options.Versions = ParseVersionMap(ReadFileBytes(*command.VersionFile));
    }
    table = ReadTable(ReadFileBytes(command.TableFile), command.TableEncoding, command.Sheet);
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot read " << e.what() << '\n';
    return kExitUsage;
  } catch (const RunError& e) {
    if (e.Kind() == ErrorKind::kTable) {
      std::cerr << "vodeza-cli: " << command.TableFile.string() << ", " << e.EnglishMessage()
                << '\n';
      return kExitRunError;
    }
    std::cerr << "vodeza-cli: " << CommandLineText(e) << '\n';
    return kExitUsage;
  }

  if (!options.ClassColumn.empty()) return ImportClasses(command, table, options);
  const ImportOutcome outcome = TryImportTable(table, options);
  const ImportedData& data = outcome.Data;
  for (const auto& line : data.Choices) std::cout << line << '\n';
  if (outcome.Error) {
    std::cout.flush();
    std::cerr << "vodeza-cli: " << CommandLineText(*outcome.Error) << "; nothing written\n";
    return outcome.Error->Kind() == ErrorKind::kRow ? kExitRunError : kExitUsage;
  }
  for (const auto& row : data.Skipped) {
    std::cerr << "vodeza-cli: left out " << row.EnglishMessage() << '\n';
  }
  try {
    WriteOutputFile(command.DataFile, data.Bytes);
  } catch (const std::system_error& e) {
    std::cerr << "vodeza-cli: cannot write the data file: " << e.what() << '\n';
    return kExitUsage;
  }
  return kExitOk;
}

Subcommand AddImportCommand(CLI::App& app) {
  struct Choices {
    ImportCommandOptions Import;
    std::string TableEncoding = "auto", OutputEncoding = "big5", Header = "auto", VersionFile;
    std::string BlankCode = "0", OmitCode = "9";
  };
  auto choices = std::make_shared<Choices>();
  ImportCommandOptions& import = choices->Import;
  std::string& table_encoding = choices->TableEncoding;
  std::string& output_encoding = choices->OutputEncoding;
  std::string& header = choices->Header;
  std::string& version_file = choices->VersionFile;
  std::string& blank_code = choices->BlankCode;
  std::string& omit_code = choices->OmitCode;
  CLI::App* import_command = app.add_subcommand(
      "import",
      "Turn a table of answers (CSV or TSV from a spreadsheet, an online form or an answer-sheet\n"
      "scanner, or an Excel workbook) into a data file, or a whole grade's table into one data\n"
      "file per class; prints what was chosen.");
  import_command->footer(
      "Exit status: 0 written, 1 a row of the table cannot become an examinee line, 2 bad\n"
      "usage, options that do not fit the table or a file that cannot be read or written;\n"
      "nothing is written unless the status is 0.");
  import_command
      ->add_option("TABLE", import.TableFile,
                   "the table: CSV or TSV (UTF-8 or Big5), or an Excel workbook (.xlsx)")
      ->required();
  import_command
      ->add_option("--out", import.DataFile,
                   "the data file to write; with --class, the folder of the classes' data files")
      ->required();
  import_command->add_option("--sheet", import.Sheet,
                             "the workbook's sheet, by its name or its number (default: the "
                             "first)");
  import_command->add_option(
      "--class", import.Import.ClassColumn,
      "a column naming each row's class: one data file per class, NAME.txt, into the --out "
      "folder (rows without a class are left out)");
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
                             "(default: the highest answer in the table, for every item)");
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
  return {import_command, [choices, import_command] {
            ImportCommandOptions options = choices->Import;
            options.TableEncoding = *ParseInputEncoding(choices->TableEncoding);
            options.Import.Utf8Output = choices->OutputEncoding == "utf-8";
            options.Import.Header = choices->Header == "yes"  ? HeaderRow::kYes
                                    : choices->Header == "no" ? HeaderRow::kNo
                                                              : HeaderRow::kAuto;
            options.Import.BlankCode = choices->BlankCode[0];
            options.Import.OmitCode = choices->OmitCode[0];
            if (!choices->VersionFile.empty()) options.VersionFile = choices->VersionFile;
            if (import_command->count("--label") == 0) {
              options.Import.Label = LabelOfTableFile(options.TableFile.filename().string());
            }
            return Import(options);
          }};
}

}  // namespace vodeza::cli
