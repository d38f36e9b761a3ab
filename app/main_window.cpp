#include "app/main_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "app/about_dialog.h"
#include "app/batch_dialog.h"
#include "app/dialogs.h"
#include "app/editor_command.h"
#include "app/import_dialog.h"
#include "app/message_boxes.h"
#include "app/printer_page_output.h"
#include "app/window_files.h"
#include "app/window_run.h"
#include "app/window_settings.h"
#include "base/files.h"
#include "base/system_reasons.h"
#include "base/text.h"
#include "export/result_json.h"
#include "export/result_workbook.h"
#include "html/html_report.h"
#include "html/student_sheets.h"
#include "outputs/analyze_file.h"
#include "report/printed_pages.h"

namespace vodeza {
namespace {

// A data file as the blueprints set in this session are kept by: one file
// reached by two names is one.
std::filesystem::path BlueprintKey(const std::filesystem::path& data_file) {
  return AbsolutePath(data_file).lexically_normal();
}

const QString kReportFace = QStringLiteral("細明體");
constexpr int kReportPixelSize = 16;
constexpr int kProgressBarHeight = 17;

const QString kIdleHint = QStringLiteral(
    "請從「執行 > 選擇檔案」選擇分析資料檔，或從「檔案 > 匯入試題作答表」匯入，"
    "也可以直接把資料檔拖進這個視窗。");
// A notice to be read at once, yet no alarm: dark red on pale yellow.
const QString kIncompleteNoticeStyle = QStringLiteral(
    "QLabel { color: #8A1C00; background: #FFF4C2; border-bottom: 1px solid #D9B44A; "
    "padding: 4px 8px; }");
const QString kNoEditor = QStringLiteral(
    "找不到文字編輯器。\n請安裝文字編輯器（例如 gedit、Kate 或 Mousepad），"
    "或把環境變數 VISUAL 設為編輯器的名稱。");
const QString kNoPrinterQuestion = QStringLiteral("沒有可用的印表機。\n要把報表列印成 PDF 檔嗎？");

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Starts the editor without waiting for it and without a shell.
class DetachedStarter : public ProgramStarter {
 public:
  bool Start(const ProgramCall& call) override {
    QStringList arguments;
    for (const auto& argument : call.Arguments) {
      arguments << QFile::decodeName(QByteArray::fromStdString(argument));
    }
    return QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(call.Program)),
                                   arguments);
  }
};

// The local data file among dropped URLs; nothing when there is none.
std::optional<std::filesystem::path> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
      return ToPath(url.toLocalFile());
  }
  return std::nullopt;
}

// The date the report's header shows: its second line after "日期:".
std::string ReportDateTime(const Lines& report) {
  if (report.size() < 2) return {};
  std::string date_time = ToUtf8(report[1]);
  const std::string label = "日期:";
  if (date_time.starts_with(label)) date_time.erase(0, label.size());
  return date_time;
}

}  // namespace

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(
      kReportFace, {QStringLiteral("AR PL UMing TW MBE"), QStringLiteral("AR PL UMing TW"),
                    QStringLiteral("Noto Sans Mono CJK TC")});
}

// The run's platform services on this window: its dialogs, its report view
// and its progress bar. The data file was chosen before the run. Before each
// message box the view takes the place it keeps after the run, so it does not
// move under the box or when the box closes. The error message is left to
// the window, which shows it once the run has returned and the view settled.
class MainWindow::Host : public RunHost {
 public:
  Host(MainWindow& window, std::filesystem::path file) : window_(window), file_(std::move(file)) {}

  // The text of the run's error message; nothing when the run did not fail.
  const std::optional<std::string>& Failure() const { return failure_; }
  // Whether the file was read and the run began: until then nothing changed.
  bool Began() const { return began_; }

  std::optional<std::filesystem::path> ChooseDataFile() override { return file_; }
  void BeginRun() override {
    began_ = true;
    // A notice of the run before no longer holds.
    window_.statusBar()->clearMessage();
    window_.incomplete_reason_.clear();
    window_.ShowNotices();
    window_.ReportView->show();
    window_.IdleHint->hide();
    window_.ProgressBar->setRange(0, 100);
    window_.ProgressBar->setToolTip(QStringLiteral("目前計算進度"));
    window_.ProgressBar->show();
    // The run holds the event loop: lay the window out now so that the bar
    // has its place when it is first painted.
    window_.centralWidget()->layout()->activate();
  }
  void SetProgress(int position) override {
    window_.ShowReportSoFar();
    window_.ProgressBar->setValue(position);
    window_.ProgressBar->repaint();
  }
  void ShowMessage(std::string_view text) override {
    SettleView();
    window_.dialogs_->ShowMessage(FromUtf8(text));
  }
  bool AskYesNo(std::string_view text) override {
    SettleView();
    return window_.dialogs_->AskYesNo(FromUtf8(text), true);
  }
  std::optional<std::filesystem::path> ChooseGraphDataFile() override {
    return window_.dialogs_->ChooseGraphDataFile(file_);
  }
  void ShowError(std::string_view text) override { failure_ = std::string(text); }
  void ShowFileError(std::string_view text) override {
    SettleView();
    window_.dialogs_->ShowError(FromUtf8(text));
  }
  void ShowEncodingNotice(std::string_view text) override {
    window_.statusBar()->showMessage(FromUtf8(text));
  }
  void Repaint() override { window_.ReportView->repaint(); }
  std::shared_ptr<const Blueprint> TestBlueprint(const std::filesystem::path& file) override {
    const auto found = window_.blueprints_.find(BlueprintKey(file));
    return found == window_.blueprints_.end() ? nullptr : found->second;
  }

 private:
  // Only a run that began has a view to settle: a file that could not be
  // read leaves the view where the user left it.
  void SettleView() {
    if (!began_) return;
    window_.ShowReportSoFar();
    window_.ReportView->moveCursor(QTextCursor::Start);
  }

  MainWindow& window_;
  std::filesystem::path file_;
  std::optional<std::string> failure_;
  bool began_ = false;
};

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs, std::unique_ptr<ProgramStarter> starter,
                       QWidget* parent)
    : QMainWindow(parent),
      dialogs_(std::move(dialogs)),
      starter_(std::move(starter)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  if (!dialogs_) dialogs_ = std::make_unique<QtDialogs>(this);
  if (!starter_) starter_ = std::make_unique<DetachedStarter>();

  setWindowTitle(WindowCaption());
  resize(765, 535);

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  IncompleteNotice = new QLabel(client);
  IncompleteNotice->setStyleSheet(kIncompleteNoticeStyle);
  IncompleteNotice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  IncompleteNotice->hide();
  layout->addWidget(IncompleteNotice);

  IdleHint = new QLabel(kIdleHint, client);
  IdleHint->setAlignment(Qt::AlignCenter);
  IdleHint->setWordWrap(true);
  layout->addWidget(IdleHint, 1);

  ReportView = new QPlainTextEdit(client);
  ReportView->setReadOnly(true);
  // Read-only, yet the keys move through it: Ctrl+Home, Ctrl+End, the pages.
  ReportView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A data file dropped on the report runs, as anywhere on the window.
  ReportView->setAcceptDrops(false);
  // Report columns line up only unwrapped, in a face where a Chinese
  // character is exactly two digits wide.
  ReportView->setLineWrapMode(QPlainTextEdit::NoWrap);
  ReportView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ReportView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont report_font(kReportFace);
  report_font.setPixelSize(kReportPixelSize);
  report_font.setStyleHint(QFont::TypeWriter);
  ReportView->setFont(report_font);
  ReportView->hide();
  layout->addWidget(ReportView, 1);
  layout->addStretch();

  ProgressBar = new QProgressBar(client);
  ProgressBar->setRange(0, 100);
  ProgressBar->setFixedHeight(kProgressBarHeight);
  ProgressBar->setTextVisible(false);
  ProgressBar->hide();
  layout->addWidget(ProgressBar);
  setCentralWidget(client);
  statusBar();
  setAcceptDrops(true);

  about_ = new AboutDialog(this);
  BuildMenu();
  UpdateRecentMenu();
  EnableReportCommands(false);
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenu() {
  auto item = [this](QMenu* menu, const QString& caption, auto command) {
    QAction* action = menu->addAction(caption);
    connect(action, &QAction::triggered, this, command);
    return action;
  };

  QMenu* file = menuBar()->addMenu(QStringLiteral("檔案(&F)"));
  item(file, QStringLiteral("開啟新檔(&N)"), &MainWindow::EditNewFile);
  item(file, QStringLiteral("開啟舊檔(&O)"), &MainWindow::EditDataFile);
  item(file, QStringLiteral("匯入試題作答表(&I)"), &MainWindow::ImportTable);
  file->addSeparator();
  item(file, QStringLiteral("列印設定(&S)"), &MainWindow::SetUpPrinter);
  file->addSeparator();
  item(file, QStringLiteral("離開系統(&E)"), &MainWindow::Quit);

  QMenu* run = menuBar()->addMenu(QStringLiteral("執行(&E)"));
  item(run, QStringLiteral("選擇檔案(&F)"), &MainWindow::SelectFile);
  recent_menu_ = run->addMenu(QStringLiteral("開啟最近的檔案(&R)"));
  item(run, QStringLiteral("批次分析(&B)"), &MainWindow::AnalyseClasses);
  item(run, QStringLiteral("設定細目表(&T)..."), &MainWindow::SetBlueprint);
  save_result_action_ = item(run, QStringLiteral("儲存結果(&S)"), &MainWindow::SaveResult);
  print_result_action_ = item(run, QStringLiteral("列印結果(&P)"), &MainWindow::PrintResult);
  export_data_action_ = item(run, QStringLiteral("匯出資料(&J)"), &MainWindow::ExportData);
  export_html_action_ =
      item(run, QStringLiteral("匯出報告 (HTML)(&H)"), &MainWindow::ExportHtmlReport);
  export_sheets_action_ =
      item(run, QStringLiteral("匯出學生診斷單(&D)"), &MainWindow::ExportStudentSheets);
  item(run, QStringLiteral("開啟圖檔(&O)"), &MainWindow::OpenChart);
  leave_run_action_ = item(run, QStringLiteral("離開執行(&X)"), &MainWindow::LeaveRun);
  run->addSeparator();
  find_action_ = item(run, QStringLiteral("尋找(&I)..."), &MainWindow::Find);
  find_action_->setShortcut(QKeySequence::Find);
  find_next_action_ = item(run, QStringLiteral("找下一個(&N)"), &MainWindow::FindNext);
  find_next_action_->setShortcut(QKeySequence::FindNext);

  QMenu* other = menuBar()->addMenu(QStringLiteral("其他(&T)"));
  item(other, QStringLiteral("關於我們(&A)"), &MainWindow::ShowAbout);
}

void MainWindow::EnableReportCommands(bool enabled) {
  // An empty report is never saved over a file nor printed.
  const bool report = enabled && !report_.empty();
  save_result_action_->setEnabled(report);
  print_result_action_->setEnabled(report);
  find_action_->setEnabled(report);
  find_next_action_->setEnabled(report);
  export_data_action_->setEnabled(enabled);
  export_html_action_->setEnabled(enabled);
  export_sheets_action_->setEnabled(enabled);
  leave_run_action_->setEnabled(enabled);
}

void MainWindow::UpdateRecentMenu() {
  recent_menu_->clear();
  const QStringList files = RecentFiles();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString file = files[i];
    QAction* action = recent_menu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(file));
    connect(action, &QAction::triggered, this, [this, file] { RunFile(ToPath(file)); });
  }
  recent_menu_->setEnabled(!files.isEmpty());
}

void MainWindow::ShowReportSoFar() {
  if (report_.size() < shown_lines_ || shown_lines_ == 0) {
    ReportView->clear();
    shown_lines_ = 0;
  }
  if (report_.size() == shown_lines_) return;
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(report_.size() - shown_lines_));
  for (std::size_t i = shown_lines_; i < report_.size(); ++i) {
    lines << QString::fromStdString(ToUtf8(report_[i]));
  }
  const QString text = lines.join(QLatin1Char('\n'));
  if (shown_lines_ == 0) {
    ReportView->setPlainText(text);
  } else {
    ReportView->appendPlainText(text);
  }
  shown_lines_ = report_.size();
}

EditorEnvironment MainWindow::EditorSettings() const {
  return EditorEnvironment{
      qEnvironmentVariable("VISUAL").toStdString(),
      qEnvironmentVariable("EDITOR").toStdString(),
      [](const std::string& program) {
        return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
      },
  };
}

bool MainWindow::StartEditor(const std::optional<ProgramCall>& call) {
  if (!call) {
    dialogs_->ShowError(kNoEditor);
    return false;
  }
  if (!starter_->Start(*call)) {
    dialogs_->ShowError(QStringLiteral("無法啟動文字編輯器 %1").arg(FromUtf8(call->Program)));
    return false;
  }
  return true;
}

// No editor that starts without a file: the new file is made where the user
// says, empty, and handed to the desktop's opener.
void MainWindow::EditNewFile() {
  const EditorEnvironment environment = EditorSettings();
  auto call = EditorCall(environment, std::nullopt);
  if (!call && environment.OnPath(kDesktopOpener)) {
    const auto file = dialogs_->ChooseNewDataFile();
    if (!file) return;
    try {
      WriteOutputFile(*file, "");
    } catch (const std::system_error& e) {
      dialogs_->ShowError(FromUtf8(CannotSaveText("無法建立新檔", *file, e.code())));
      return;
    }
    call = EditorCall(environment, file->string());
  }
  StartEditor(call);
}

// A Big5 data file is edited as its UTF-8 copy, which the user is told of.
void MainWindow::EditDataFile() {
  const auto file = dialogs_->ChooseDataFile();
  if (!file) return;
  EditableFile editable;
  try {
    editable = EditableFileFor(*file);
  } catch (const std::system_error& e) {
    dialogs_->ShowError(QStringLiteral("無法開啟檔案\n%1\n原因：%2")
                            .arg(ToQString(*file), FromUtf8(ChineseSystemReason(e.code()))));
    return;
  }
  if (!StartEditor(EditorCall(EditorSettings(), editable.Path.string())) || !editable.IsCopy) {
    return;
  }
  const QString name = ToQString(file->filename());
  const QString copy = ToQString(editable.Path);
  dialogs_->ShowMessage(
      editable.CopyKept ? QStringLiteral("「%1」是 Big5 編碼，已開啟先前為它做的 UTF-8 複本：\n%2\n"
                                         "請修改並分析這個複本。")
                              .arg(name, copy)
                        : QStringLiteral("「%1」是 Big5 編碼，一般的文字編輯器會把中文顯示成亂碼，"
                                         "所以開啟的是它的 UTF-8 複本：\n%2\n"
                                         "請修改並分析這個複本；它的分析結果與原檔相同。")
                              .arg(name, copy));
}

// An imported table is saved as a data file, which the run may analyse at
// once; a grade's classes are analysed as a batch.
void MainWindow::ImportTable() {
  const ImportChoice choice = ImportAnswerTable(this);
  if (choice.Classes) {
    if (const auto folder = RunAndTellClassBatch(this, *choice.Classes)) {
      statusBar()->showMessage(QStringLiteral("批次分析的結果已存放至 ") + ToQString(*folder));
    }
  } else if (choice.DataFile) {
    RunFile(*choice.DataFile);
  }
}

// With no printer there is nothing to set up: the user is told what 列印結果
// offers instead.
void MainWindow::SetUpPrinter() {
  if (!dialogs_->HasPrinter()) {
    dialogs_->ShowMessage(QStringLiteral("沒有可用的印表機。\n列印結果時可以改為列印成 PDF 檔。"));
    return;
  }
  dialogs_->SetUpPrinter(*printer_);
}

void MainWindow::Quit() { close(); }

void MainWindow::SelectFile() {
  // Until a file is chosen nothing changes: a cancel keeps the report.
  if (const auto file = dialogs_->ChooseDataFile()) RunFile(*file);
}

void MainWindow::AnalyseClasses() {
  if (const auto folder = ClassBatchCommand(this)) {
    statusBar()->showMessage(QStringLiteral("批次分析的結果已存放至 ") + ToQString(*folder));
  }
}

void MainWindow::SetBlueprint() {
  if (running_) return;
  std::optional<std::filesystem::path> data_file;
  if (!data_file_.empty()) {
    data_file = data_file_;
  } else {
    data_file = dialogs_->ChooseDataFile();
  }
  if (!data_file) return;
  const auto file = dialogs_->ChooseBlueprintFile();
  if (!file) return;
  std::shared_ptr<const Blueprint> blueprint;
  try {
    blueprint = ReadBlueprintFile(*file);
  } catch (const RunError& e) {
    dialogs_->ShowError(FromUtf8(e.ChineseMessage()));
    return;
  }
  // A blueprint the data file's items do not fit is told by the run and not
  // kept: the one before it stays.
  const std::filesystem::path key = BlueprintKey(*data_file);
  std::shared_ptr<const Blueprint>& kept = blueprints_[key];
  const std::shared_ptr<const Blueprint> before = std::exchange(kept, std::move(blueprint));
  RunFile(*data_file);
  if (last_run_.Error && last_run_.Error->Kind() == ErrorKind::kBlueprint) {
    if (before) {
      blueprints_[key] = before;
    } else {
      blueprints_.erase(key);
    }
    return;
  }
  statusBar()->showMessage(QStringLiteral("細目表 %1 已設定給 %2")
                               .arg(ToQString(file->filename()), ToQString(data_file->filename())));
}

void MainWindow::RunFile(const std::filesystem::path& file) {
  // A message box of a run lets events through: a drop or a recent file
  // then waits for the run to end.
  if (running_) return;
  running_ = true;
  Host host(*this, file);
  RunResult result = RunAnalysis(host, report_, graph_data_);
  if (!host.Began()) {
    // The file could not be read: the window is as it was.
    if (!QFileInfo::exists(ToQString(file))) {
      RemoveRecentFile(ToQString(file));
      UpdateRecentMenu();
    }
    running_ = false;
    return;
  }
  AddRecentFile(ToQString(file));
  UpdateRecentMenu();
  last_run_ = std::move(result);
  data_file_ = file;
  incomplete_reason_ = IncompleteReason(last_run_);
  ShowReportSoFar();
  ShowNotices();
  ReportView->moveCursor(QTextCursor::Start);
  // The keys go to the report: Ctrl+End, the pages, find.
  ReportView->setFocus();
  if (host.Failure()) dialogs_->ShowError(FromUtf8(*host.Failure()));
  running_ = false;
  switch (last_run_.Outcome) {
    case RunOutcome::kCancelled:
      // Not reached: the file was chosen before the run.
      break;
    case RunOutcome::kUnreadable:
    case RunOutcome::kStoppedAtLimit:
      // The view keeps the header, the bar stays at 1, the menu as it was.
      break;
    case RunOutcome::kFailed:
    case RunOutcome::kCompleted:
      ProgressBar->hide();
      EnableReportCommands(true);
      break;
  }
}

void MainWindow::ShowNotices() {
  IncompleteNotice->setText(FromUtf8(IncompleteNoticeText(incomplete_reason_)));
  IncompleteNotice->setVisible(!incomplete_reason_.empty() && ReportView->isVisible());
  IdleHint->setVisible(!ReportView->isVisible());
}

bool MainWindow::ConfirmIncomplete(std::string_view doing) {
  if (incomplete_reason_.empty()) return true;
  return dialogs_->AskYesNo(FromUtf8(IncompleteQuestion(incomplete_reason_, doing)), false);
}

bool MainWindow::SaveFile(const std::optional<std::filesystem::path>& file, const QString& saved_to,
                          std::string_view cannot_save,
                          const std::function<std::string()>& contents) {
  if (!file) return false;
  try {
    WriteOutputFile(*file, contents());
  } catch (const std::system_error& e) {
    dialogs_->ShowError(FromUtf8(CannotSaveText(cannot_save, *file, e.code())));
    return false;
  }
  statusBar()->showMessage(saved_to + ToQString(*file));
  return true;
}

void MainWindow::SaveResult() {
  if (report_.empty() || !ConfirmIncomplete("儲存")) return;
  SaveFile(dialogs_->ChooseReportFile(data_file_), QStringLiteral("結果已儲存至 "),
           "無法儲存結果檔", [this] { return JoinCrLf(report_); });
}

// With no printer, the report may be printed as a PDF file, which Qt writes
// itself; the next print goes to the printer again.
void MainWindow::PrintResult() {
  if (report_.empty() || !ConfirmIncomplete("列印")) return;
  // Print queues and PDF printers name the job after the data file.
  printer_->setDocName(QFileInfo(ToQString(data_file_)).fileName());
  const PageRange preset = PresetPageRange(report_.size());
  std::optional<PageRange> pages;
  bool pdf_instead = false;
  if (dialogs_->HasPrinter()) {
    pages = dialogs_->ChoosePrintPages(*printer_, preset);
  } else if (dialogs_->AskYesNo(kNoPrinterQuestion, true)) {
    if (const auto pdf = dialogs_->ChoosePdfFile(data_file_)) {
      printer_->setOutputFormat(QPrinter::PdfFormat);
      printer_->setOutputFileName(ToQString(*pdf));
      pages = preset;
      pdf_instead = true;
    }
  }
  if (!pages) return;
  const bool to_file = printer_->outputFormat() == QPrinter::PdfFormat;
  const QString where = to_file ? printer_->outputFileName() : printer_->printerName();
  try {
    PrinterPageOutput output(*printer_);
    PrintReport(report_, *pages, output);
    statusBar()->showMessage(to_file ? QStringLiteral("報表已列印成 PDF 檔 ") + where
                                     : QStringLiteral("報表已送至印表機 ") + where);
  } catch (const std::runtime_error& e) {
    dialogs_->ShowError(
        to_file ? QStringLiteral("無法列印成 PDF 檔\n%1\n%2").arg(where, FromUtf8(e.what()))
                : FromUtf8(e.what()));
  }
  if (pdf_instead) printer_->setOutputFileName(QString());
}

// Every figure of the last run as the JSON document, a CSV table or the
// workbook, as the command line exports them.
void MainWindow::ExportData() {
  const auto choice = dialogs_->ChooseExportFile(data_file_);
  if (!choice) return;
  SaveFile(choice->File, QStringLiteral("資料已匯出至 "), "無法匯出資料", [&] {
    const ResultExports exports(last_run_);
    switch (choice->Format) {
      case ExportFormat::kStudentsCsv:
        return exports.StudentsCsv();
      case ExportFormat::kItemsCsv:
        return exports.ItemsCsv();
      case ExportFormat::kWorkbook:
        return ResultWorkbook(last_run_);
      case ExportFormat::kJson:
        break;
    }
    return exports.JsonText();
  });
}

// The HTML report of the last run, written by the core as the command line
// writes it, then opened in the system's browser.
void MainWindow::ExportHtmlReport() {
  const auto file = dialogs_->ChooseHtmlFile(data_file_);
  if (!SaveFile(file, QStringLiteral("報告已匯出至 "), "無法匯出報告",
                [this] { return HtmlReport(last_run_, ReportDateTime(report_)); })) {
    return;
  }
  if (!dialogs_->ShowInBrowser(*file)) {
    dialogs_->ShowMessage(
        QStringLiteral("報告已存成\n%1\n但無法開啟瀏覽器，請自行用瀏覽器開啟這個檔案。")
            .arg(ToQString(*file)));
  }
}

// The students' sheets of the last run, written by the core as the command
// line writes them, then opened in the system's browser to be printed.
void MainWindow::ExportStudentSheets() {
  const auto file = dialogs_->ChooseStudentSheetsFile(data_file_);
  if (!SaveFile(file, QStringLiteral("學生診斷單已匯出至 "), "無法匯出學生診斷單",
                [this] { return StudentSheets(last_run_, ReportDateTime(report_)); })) {
    return;
  }
  if (!dialogs_->ShowInBrowser(*file)) {
    dialogs_->ShowMessage(
        QStringLiteral("學生診斷單已存成\n%1\n但無法開啟瀏覽器，請自行用瀏覽器開啟這個檔案並列印。")
            .arg(ToQString(*file)));
  }
}

void MainWindow::OpenChart() {
  if (ShowChartWindow) ShowChartWindow();
}

void MainWindow::LeaveRun() {
  report_.clear();
  last_run_ = RunResult{};
  incomplete_reason_.clear();
  ShowReportSoFar();
  ReportView->hide();
  ProgressBar->hide();
  ShowNotices();
  EnableReportCommands(false);
}

void MainWindow::Find() {
  const auto text = dialogs_->AskFindText(find_text_);
  if (!text || text->isEmpty()) return;
  find_text_ = *text;
  SelectNextMatch();
}

void MainWindow::FindNext() {
  if (find_text_.isEmpty()) {
    Find();
  } else {
    SelectNextMatch();
  }
}

void MainWindow::SelectNextMatch() {
  // A match is shown in the middle of the view, with the lines around it.
  if (ReportView->find(find_text_)) {
    ReportView->centerCursor();
    return;
  }
  const QTextCursor at = ReportView->textCursor();
  ReportView->moveCursor(QTextCursor::Start);
  if (ReportView->find(find_text_)) {
    ReportView->centerCursor();
    statusBar()->showMessage(QStringLiteral("已從報表開頭再找"));
    return;
  }
  ReportView->setTextCursor(at);
  statusBar()->showMessage(QStringLiteral("找不到「%1」").arg(find_text_));
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const auto file = DroppedFile(event->mimeData());
  if (running_ || !file) return;
  event->acceptProposedAction();
  // The run starts once the drop is over, so the program the file came from
  // is not kept waiting.
  QMetaObject::invokeMethod(
      this, [this, file = *file] { RunFile(file); }, Qt::QueuedConnection);
}

void MainWindow::ShowAbout() { dialogs_->ShowModal(*about_); }

}  // namespace vodeza
