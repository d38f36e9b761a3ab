/*
 * Implements Dialogs with the platform's own dialogs. Open dialogs go through ChooseFileToOpen.
 * Each kind of saved file has one SaveFileDialog, built once in the constructor and reused on
 * every call, so its filters and known extensions stay fixed for this object's life. A save choice
 * is reduced to its path by FileOf, except the export, whose chosen filter also picks the format.
 * Print dialogs are built anew on each call around the caller's printer, and message boxes go to
 * the message_boxes helpers with the same parent.
 */
#include "app/dialogs.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "app/message_boxes.h"

namespace vodeza {
namespace {

// The lowest top page the print dialog's range offers; a preset ending beyond it raises the top to
// the preset's last page.
constexpr int kHighestPrintPage = 100;

// Qt separates filters with ";;"; the second filter lets any file be chosen.
const QString kDataFileFilters = QStringLiteral("資料分析檔 (*.txt *.dat);;所有檔案 (*)");

// Keeps only the file of a save choice and drops its filter index; a cancelled dialog stays
// nothing.
std::optional<std::filesystem::path> FileOf(std::optional<SaveChoice> choice) {
  if (!choice) return std::nullopt;
  return choice->File;
}

}  // namespace

// Each filter gives the text shown, the extension a completed name gets (empty: none), and the
// ending of the suggested name. A following list names more extensions that are kept as typed.
// Every dialog gets `parent` as its Qt parent, which owns it.
QtDialogs::QtDialogs(QWidget* parent)
    : parent_(parent),
      new_data_file_dialog_(
          new SaveFileDialog(parent, QStringLiteral("開啟新檔"),
                             {{QStringLiteral("資料分析檔 (*.txt *.dat)"), "txt", ".txt"},
                              {QStringLiteral("所有檔案 (*)"), "", ".txt"}},
                             {"dat"})),
      // A report is text: a name ending in .txt is kept as typed too.
      report_file_dialog_(new SaveFileDialog(parent, QStringLiteral("儲存結果"),
                                             {{QStringLiteral("結果檔 (*.out)"), "out", ".out"},
                                              {QStringLiteral("所有檔案 (*)"), "", ".out"}},
                                             {"txt"})),
      graph_data_file_dialog_(
          new SaveFileDialog(parent, QStringLiteral("儲存學生與試題雙向表"),
                             {{QStringLiteral("圖形檔 (*.gds)"), "gds", ".gds"}})),
      // The filter decides which of the three is written: a name ending in
      // another's extension gets the chosen one's.
      export_file_dialog_(
          new SaveFileDialog(parent, QStringLiteral("匯出資料"),
                             {{QStringLiteral("JSON 資料檔，所有數字 (*.json)"), "json", ".json"},
                              {QStringLiteral("CSV 表格：學生 (*.csv)"), "csv", "-students.csv"},
                              {QStringLiteral("CSV 表格：試題 (*.csv)"), "csv", "-items.csv"},
                              {QStringLiteral("Excel 活頁簿 (*.xlsx)"), "xlsx", ".xlsx"}},
                             {}, SaveFileDialog::Extensions::kChosenOnly)),
      // The browser knows the page by its extension.
      html_file_dialog_(new SaveFileDialog(
          parent, QStringLiteral("匯出報告 (HTML)"),
          {{QStringLiteral("HTML 報告 (*.html *.htm)"), "html", ".html"}}, {"htm"})),
      student_sheets_file_dialog_(new SaveFileDialog(
          parent, QStringLiteral("匯出學生診斷單"),
          {{QStringLiteral("學生診斷單 (*.html *.htm)"), "html", "-students.html"}}, {"htm"})),
      pdf_file_dialog_(new SaveFileDialog(parent, QStringLiteral("列印成 PDF 檔"),
                                          {{QStringLiteral("PDF 檔 (*.pdf)"), "pdf", ".pdf"}})) {}

QtDialogs::~QtDialogs() = default;  // the file dialogs belong to the parent

std::optional<std::filesystem::path> QtDialogs::ChooseDataFile() {
  return ChooseFileToOpen(parent_, QStringLiteral("選擇分析資料檔"), kDataFileFilters);
}

std::optional<std::filesystem::path> QtDialogs::ChooseBlueprintFile() {
  return ChooseFileToOpen(parent_, QStringLiteral("設定細目表"),
                          QStringLiteral("細目表 (*.csv *.tsv *.txt *.xlsx);;所有檔案 (*)"));
}

// A new data file has no source. The bare name has no parent path, so the dialog starts in the
// last folder used.
std::optional<std::filesystem::path> QtDialogs::ChooseNewDataFile() {
  return FileOf(new_data_file_dialog_->Choose(std::filesystem::path("新資料檔")));
}

std::optional<std::filesystem::path> QtDialogs::ChooseReportFile(
    const std::filesystem::path& source) {
  return FileOf(report_file_dialog_->Choose(source));
}

std::optional<std::filesystem::path> QtDialogs::ChooseGraphDataFile(
    const std::filesystem::path& source) {
  return FileOf(graph_data_file_dialog_->Choose(source));
}

// Must list the formats in the order of export_file_dialog_'s filters, because the chosen filter's
// index selects the format.
std::optional<ExportChoice> QtDialogs::ChooseExportFile(const std::filesystem::path& source) {
  constexpr ExportFormat kFormats[] = {ExportFormat::kJson, ExportFormat::kStudentsCsv,
                                       ExportFormat::kItemsCsv, ExportFormat::kWorkbook};
  const auto choice = export_file_dialog_->Choose(source);
  if (!choice) return std::nullopt;
  // For example, choosing "CSV 表格：試題" gives index 2, which is kItemsCsv. FilterIndex gives 0, and
  // so JSON, for a filter it does not recognise.
  return ExportChoice{choice->File, kFormats[choice->Filter]};
}

std::optional<std::filesystem::path> QtDialogs::ChooseHtmlFile(
    const std::filesystem::path& source) {
  return FileOf(html_file_dialog_->Choose(source));
}

std::optional<std::filesystem::path> QtDialogs::ChooseStudentSheetsFile(
    const std::filesystem::path& source) {
  return FileOf(student_sheets_file_dialog_->Choose(source));
}

std::optional<std::filesystem::path> QtDialogs::ChoosePdfFile(const std::filesystem::path& source) {
  return FileOf(pdf_file_dialog_->Choose(source));
}

// False when the desktop could not open the page, for example when no browser is set.
bool QtDialogs::ShowInBrowser(const std::filesystem::path& file) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(file)));
}

// Any one printer name is enough; an empty list means there is nothing to print on.
bool QtDialogs::HasPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

void QtDialogs::SetUpPrinter(QPrinter& printer) {
  // The dialog works directly on `printer`. The result of exec is not checked, so whatever the
  // dialog leaves in the printer is what later printing uses.
  QPrintDialog dialog(&printer, parent_);
  dialog.setWindowTitle(QStringLiteral("列印設定"));
  // setOptions replaces the whole option set, so this dialog offers the page size but no page
  // range.
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  // The set-up only keeps the choices: its button says so rather than 列印.
  for (auto* buttons : dialog.findChildren<QDialogButtonBox*>()) {
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
      ok->setText(QStringLiteral("確定"));
  }
  dialog.exec();
}

// For example, a preset of pages 3 to 120 gives a range of 1 to 120 with 3 to 120 filled in. A
// preset of 2 to 5 gives 1 to 100 with 2 to 5 filled in.
std::optional<PageRange> QtDialogs::ChoosePrintPages(QPrinter& printer, PageRange preset) {
  QPrintDialog dialog(&printer, parent_);
  dialog.setWindowTitle(QStringLiteral("列印結果"));
  dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                    QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  // A report of more than 4800 lines presets a page beyond 100: the dialog
  // then offers pages up to the preset one.
  dialog.setMinMax(1, std::max(kHighestPrintPage, preset.To));
  // The range is widened first, so that a preset beyond page 100 lies inside it.
  dialog.setFromTo(preset.From, preset.To);
  // Page range is preselected, so the preset pages are what the dialog shows at first.
  dialog.setPrintRange(QAbstractPrintDialog::PageRange);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Whatever range the user picks, the From and To pages are printed, so
  // All and Selection print the preset range.
  if (dialog.printRange() != QAbstractPrintDialog::PageRange || dialog.fromPage() < 1) {
    return preset;
  }
  // For example, the user narrows the range to pages 4 to 6 and the result is {4, 6}.
  return PageRange{dialog.fromPage(), dialog.toPage()};
}

void QtDialogs::ShowMessage(const QString& text) { ShowInformationBox(parent_, text); }

bool QtDialogs::AskYesNo(const QString& text, bool default_yes) {
  return AskYesNoBox(parent_, text, default_yes);
}

void QtDialogs::ShowError(const QString& text) { ShowErrorBox(parent_, text); }

void QtDialogs::ShowModal(QDialog& dialog) { dialog.exec(); }

std::optional<QString> QtDialogs::AskFindText(const QString& previous) {
  QInputDialog dialog(parent_);
  dialog.setWindowTitle(QStringLiteral("尋找"));
  dialog.setLabelText(QStringLiteral("要尋找的文字:"));
  dialog.setTextValue(previous);
  dialog.setOkButtonText(QStringLiteral("尋找"));
  dialog.setCancelButtonText(QStringLiteral("取消"));
  // Only cancel gives nothing; an accepted dialog returns its text as it is, even when empty.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

}  // namespace vodeza
