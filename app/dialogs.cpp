#include "app/dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QUrl>
#include <algorithm>

#include "app/window_settings.h"

namespace vodeza {
namespace {

constexpr int kHighestPrintPage = 100;

QFileDialog* MakeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter) {
  auto* dialog = new QFileDialog(parent);
  dialog->setAcceptMode(mode);
  dialog->setNameFilter(filter);
  return dialog;
}

std::optional<std::filesystem::path> Run(QFileDialog& dialog) {
  dialog.setDirectory(LastFolder());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().constFirst();
  RememberFolderOf(chosen);
  return ToPath(chosen);
}

}  // namespace

std::filesystem::path ToPath(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString ToQString(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

QtDialogs::QtDialogs(QWidget* parent)
    : parent_(parent),
      data_file_dialog_(MakeFileDialog(parent, QFileDialog::AcceptOpen,
                                       QStringLiteral("資料分析檔 (*.txt *.dat);;所有檔案 (*)"))),
      report_file_dialog_(MakeFileDialog(parent, QFileDialog::AcceptSave,
                                         QStringLiteral("結果檔 (*.out);;所有檔案 (*)"))),
      graph_data_file_dialog_(
          MakeFileDialog(parent, QFileDialog::AcceptSave, QStringLiteral("圖形檔 (*.gds)"))),
      export_file_dialog_(
          MakeFileDialog(parent, QFileDialog::AcceptSave, QStringLiteral("JSON (*.json)"))),
      html_file_dialog_(MakeFileDialog(parent, QFileDialog::AcceptSave,
                                       QStringLiteral("HTML 報告 (*.html *.htm)"))) {
  data_file_dialog_->setFileMode(QFileDialog::ExistingFile);
  // The report is saved under the name as typed and replaces a file silently.
  report_file_dialog_->setOption(QFileDialog::DontConfirmOverwrite);
  graph_data_file_dialog_->setDefaultSuffix(QStringLiteral("gds"));
  export_file_dialog_->setDefaultSuffix(QStringLiteral("json"));
  // The browser knows the page by its suffix.
  html_file_dialog_->setDefaultSuffix(QStringLiteral("html"));
}

QtDialogs::~QtDialogs() = default;  // the file dialogs belong to the parent

std::optional<std::filesystem::path> QtDialogs::ChooseDataFile() { return Run(*data_file_dialog_); }

std::optional<std::filesystem::path> QtDialogs::ChooseReportFile() {
  return Run(*report_file_dialog_);
}

std::optional<std::filesystem::path> QtDialogs::ChooseGraphDataFile() {
  return Run(*graph_data_file_dialog_);
}

std::optional<std::filesystem::path> QtDialogs::ChooseExportFile() {
  return Run(*export_file_dialog_);
}

std::optional<std::filesystem::path> QtDialogs::ChooseHtmlFile() { return Run(*html_file_dialog_); }

void QtDialogs::ShowInBrowser(const std::filesystem::path& file) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(file)));
}

void QtDialogs::SetUpPrinter(QPrinter& printer) {
  QPrintDialog dialog(&printer, parent_);
  dialog.setWindowTitle(QStringLiteral("列印設定"));
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  dialog.exec();
}

std::optional<PageRange> QtDialogs::ChoosePrintPages(QPrinter& printer, PageRange preset) {
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    ShowError(QStringLiteral("沒有可用的印表機"));
    return std::nullopt;
  }
  QPrintDialog dialog(&printer, parent_);
  dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection |
                    QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  // A report of more than 4800 lines presets a page beyond 100: the dialog
  // then offers pages up to the preset one.
  dialog.setMinMax(1, std::max(kHighestPrintPage, preset.To));
  dialog.setFromTo(preset.From, preset.To);
  dialog.setPrintRange(QAbstractPrintDialog::PageRange);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  // Whatever range the user picks, the From and To pages are printed, so
  // All and Selection print the preset range.
  if (dialog.printRange() != QAbstractPrintDialog::PageRange || dialog.fromPage() < 1) {
    return preset;
  }
  return PageRange{dialog.fromPage(), dialog.toPage()};
}

void QtDialogs::ShowMessage(const QString& text) {
  QMessageBox::information(parent_, QCoreApplication::applicationName(), text);
}

bool QtDialogs::AskYesNo(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                  parent_);
  // The answers read 是 and 否 whatever translation of Qt is installed.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
  box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
  return box.exec() == QMessageBox::Yes;
}

void QtDialogs::ShowError(const QString& text) {
  QMessageBox::critical(parent_, QCoreApplication::applicationName(), text);
}

void QtDialogs::ShowModal(QDialog& dialog) { dialog.exec(); }

std::optional<QString> QtDialogs::AskFindText(const QString& previous) {
  bool accepted = false;
  const QString text =
      QInputDialog::getText(parent_, QStringLiteral("尋找"), QStringLiteral("要尋找的文字:"),
                            QLineEdit::Normal, previous, &accepted);
  if (!accepted) return std::nullopt;
  return text;
}

}  // namespace vodeza
