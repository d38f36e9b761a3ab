// The platform's dialogs and message boxes as the main window uses them.
//
// `MainWindow` reaches every dialog through `Dialogs`, so that tests can answer
// them from a script; `QtDialogs` shows the real ones. A save dialog is given
// the file the saved one comes from (the data file of the report shown), from
// which it suggests a name, and returns the name completed with its filter's
// extension, having asked before it replaces a file.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/file_dialogs.h"
#include "report/printed_pages.h"

class QDialog;
class QPrinter;
class QWidget;

namespace vodeza {

class SaveFileDialog;

// What 匯出資料 writes: every figure as the JSON document, or one of its two
// CSV tables, as `vodeza-cli analyze --json` and `--csv` write them.
enum class ExportFormat { kJson, kStudentsCsv, kItemsCsv, kWorkbook };

struct ExportChoice {
  std::filesystem::path File;
  ExportFormat Format = ExportFormat::kJson;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A data file, for the run and for File > Open.
  virtual std::optional<std::filesystem::path> ChooseDataFile() = 0;
  // Where to save a new, empty data file for the editor.
  virtual std::optional<std::filesystem::path> ChooseNewDataFile() = 0;
  // A test's blueprint (a CSV, TSV or .xlsx table), for 設定細目表.
  virtual std::optional<std::filesystem::path> ChooseBlueprintFile() = 0;
  // Where to save the report, the graph data file, the exports, the HTML
  // report and the report printed as PDF, each named after `source`.
  virtual std::optional<std::filesystem::path> ChooseReportFile(
      const std::filesystem::path& source) = 0;
  virtual std::optional<std::filesystem::path> ChooseGraphDataFile(
      const std::filesystem::path& source) = 0;
  virtual std::optional<ExportChoice> ChooseExportFile(const std::filesystem::path& source) = 0;
  virtual std::optional<std::filesystem::path> ChooseHtmlFile(
      const std::filesystem::path& source) = 0;
  virtual std::optional<std::filesystem::path> ChooseStudentSheetsFile(
      const std::filesystem::path& source) = 0;
  virtual std::optional<std::filesystem::path> ChoosePdfFile(
      const std::filesystem::path& source) = 0;
  // Opens a saved page in the system's browser; false when none could start.
  virtual bool ShowInBrowser(const std::filesystem::path& file) = 0;
  // Whether the system has a printer to print on.
  virtual bool HasPrinter() = 0;
  // Chooses and sets up `printer` for later printing.
  virtual void SetUpPrinter(QPrinter& printer) = 0;
  // The print dialog, preset to `preset`: the pages to print on `printer`, which
  // the dialog may set up; nothing on cancel.
  virtual std::optional<PageRange> ChoosePrintPages(QPrinter& printer, PageRange preset) = 0;
  // A plain message box with one button.
  virtual void ShowMessage(const QString& text) = 0;
  // A Yes/No message box, `default_yes` saying which Enter gives; true for Yes.
  virtual bool AskYesNo(const QString& text, bool default_yes) = 0;
  // An error message box.
  virtual void ShowError(const QString& text) = 0;
  // Shows `dialog` modally until it closes.
  virtual void ShowModal(QDialog& dialog) = 0;
  // The text to find in the report, `previous` offered; nothing on cancel.
  virtual std::optional<QString> AskFindText(const QString& previous) = 0;
};

// The real dialogs, owned by and centred on `parent`, their boxes captioned
// with the main window's caption. The file dialogs live as long as this
// object; an open dialog starts in the folder a file dialog last used, kept
// between sessions, a save dialog in its source's folder.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent);
  ~QtDialogs() override;

  std::optional<std::filesystem::path> ChooseDataFile() override;
  std::optional<std::filesystem::path> ChooseNewDataFile() override;
  std::optional<std::filesystem::path> ChooseBlueprintFile() override;
  std::optional<std::filesystem::path> ChooseReportFile(
      const std::filesystem::path& source) override;
  std::optional<std::filesystem::path> ChooseGraphDataFile(
      const std::filesystem::path& source) override;
  std::optional<ExportChoice> ChooseExportFile(const std::filesystem::path& source) override;
  std::optional<std::filesystem::path> ChooseHtmlFile(const std::filesystem::path& source) override;
  std::optional<std::filesystem::path> ChooseStudentSheetsFile(
      const std::filesystem::path& source) override;
  std::optional<std::filesystem::path> ChoosePdfFile(const std::filesystem::path& source) override;
  bool ShowInBrowser(const std::filesystem::path& file) override;
  bool HasPrinter() override;
  void SetUpPrinter(QPrinter& printer) override;
  std::optional<PageRange> ChoosePrintPages(QPrinter& printer, PageRange preset) override;
  void ShowMessage(const QString& text) override;
  bool AskYesNo(const QString& text, bool default_yes) override;
  void ShowError(const QString& text) override;
  void ShowModal(QDialog& dialog) override;
  std::optional<QString> AskFindText(const QString& previous) override;

 private:
  QWidget* parent_;
  SaveFileDialog* new_data_file_dialog_;
  SaveFileDialog* report_file_dialog_;
  SaveFileDialog* graph_data_file_dialog_;
  SaveFileDialog* export_file_dialog_;
  SaveFileDialog* html_file_dialog_;
  SaveFileDialog* student_sheets_file_dialog_;
  SaveFileDialog* pdf_file_dialog_;
};

}  // namespace vodeza
