// The platform's dialogs and message boxes as the main window uses them.
//
// `MainWindow` reaches every dialog through `Dialogs`, so that tests can answer
// them from a script; `QtDialogs` shows the real ones.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "report/printed_pages.h"

class QDialog;
class QFileDialog;
class QPrinter;
class QWidget;

namespace vodeza {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A data file, for the run and for File > Open.
  virtual std::optional<std::filesystem::path> ChooseDataFile() = 0;
  // Where to save the report, the name exactly as typed.
  virtual std::optional<std::filesystem::path> ChooseReportFile() = 0;
  // Where to save the graph data file.
  virtual std::optional<std::filesystem::path> ChooseGraphDataFile() = 0;
  // Where to save the JSON document of Export data.
  virtual std::optional<std::filesystem::path> ChooseExportFile() = 0;
  // Where to save the HTML report.
  virtual std::optional<std::filesystem::path> ChooseHtmlFile() = 0;
  // Opens a saved page in the system's browser.
  virtual void ShowInBrowser(const std::filesystem::path& file) = 0;
  // Chooses and sets up `printer` for later printing.
  virtual void SetUpPrinter(QPrinter& printer) = 0;
  // The print dialog, preset to `preset`: the pages to print on `printer`, which
  // the dialog may set up; nothing on cancel.
  virtual std::optional<PageRange> ChoosePrintPages(QPrinter& printer, PageRange preset) = 0;
  // A plain message box with an OK button, captioned with the program's name.
  virtual void ShowMessage(const QString& text) = 0;
  // A Yes/No message box; true for Yes.
  virtual bool AskYesNo(const QString& caption, const QString& text) = 0;
  // An error message box.
  virtual void ShowError(const QString& text) = 0;
  // Shows `dialog` modally until it closes.
  virtual void ShowModal(QDialog& dialog) = 0;
  // The text to find in the report, `previous` offered; nothing on cancel.
  virtual std::optional<QString> AskFindText(const QString& previous) = 0;
};

// The real dialogs, owned by and centred on `parent`. The file dialogs live
// as long as this object; each starts in the folder a file dialog last used,
// kept between sessions.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent);
  ~QtDialogs() override;

  std::optional<std::filesystem::path> ChooseDataFile() override;
  std::optional<std::filesystem::path> ChooseReportFile() override;
  std::optional<std::filesystem::path> ChooseGraphDataFile() override;
  std::optional<std::filesystem::path> ChooseExportFile() override;
  std::optional<std::filesystem::path> ChooseHtmlFile() override;
  void ShowInBrowser(const std::filesystem::path& file) override;
  void SetUpPrinter(QPrinter& printer) override;
  std::optional<PageRange> ChoosePrintPages(QPrinter& printer, PageRange preset) override;
  void ShowMessage(const QString& text) override;
  bool AskYesNo(const QString& caption, const QString& text) override;
  void ShowError(const QString& text) override;
  void ShowModal(QDialog& dialog) override;
  std::optional<QString> AskFindText(const QString& previous) override;

 private:
  QWidget* parent_;
  QFileDialog* data_file_dialog_;
  QFileDialog* report_file_dialog_;
  QFileDialog* graph_data_file_dialog_;
  QFileDialog* export_file_dialog_;
  QFileDialog* html_file_dialog_;
};

// Paths between Qt's strings and the file system's bytes.
std::filesystem::path ToPath(const QString& name);
QString ToQString(const std::filesystem::path& path);

}  // namespace vodeza
