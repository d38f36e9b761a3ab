#include "app/fmain.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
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

#include "app/batch_dialog.h"
#include "app/dialogs.h"
#include "app/editor_command.h"
#include "app/fmain2.h"
#include "app/import_dialog.h"
#include "app/printer_page_output.h"
#include "app/window_run.h"
#include "app/window_settings.h"
#include "base/files.h"
#include "base/text.h"
#include "export/result_json.h"
#include "html/html_report.h"
#include "report/printed_pages.h"

namespace vodeza {
namespace {

const QString kReportFace = QStringLiteral("細明體");
constexpr int kReportPixelSize = 16;
constexpr int kProgressBarHeight = 17;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Starts the editor without waiting for it and without a shell.
class DetachedStarter : public ProgramStarter {
 public:
  void Start(const ProgramCall& call) override {
    QStringList arguments;
    for (const auto& argument : call.Arguments) {
      arguments << QFile::decodeName(QByteArray::fromStdString(argument));
    }
    QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(call.Program)), arguments);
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
class TForm1::Host : public RunHost {
 public:
  Host(TForm1& form, std::filesystem::path file) : form_(form), file_(std::move(file)) {}

  // The text of the run's error message; nothing when the run did not fail.
  const std::optional<std::string>& Failure() const { return failure_; }

  std::optional<std::filesystem::path> ChooseDataFile() override { return file_; }
  void BeginRun() override {
    // A notice of the run before no longer holds.
    if (auto* bar = form_.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      bar->clearMessage();
    }
    form_.Eview->show();
    form_.ProgressBar1->setRange(0, 100);
    form_.ProgressBar1->setToolTip(QStringLiteral("目前計算進度"));
    form_.ProgressBar1->show();
    // The run holds the event loop: lay the window out now so that the bar
    // has its place when it is first painted.
    form_.centralWidget()->layout()->activate();
  }
  void SetProgress(int position) override {
    form_.ShowReportSoFar();
    form_.ProgressBar1->setValue(position);
    form_.ProgressBar1->repaint();
  }
  void ShowMessage(std::string_view text) override {
    SettleView();
    form_.dialogs_->ShowMessage(FromUtf8(text));
  }
  bool AskYesNo(std::string_view caption, std::string_view text) override {
    SettleView();
    return form_.dialogs_->AskYesNo(FromUtf8(caption), FromUtf8(text));
  }
  std::optional<std::filesystem::path> ChooseGraphDataFile() override {
    return form_.dialogs_->ChooseGraphDataFile();
  }
  void ShowError(std::string_view text) override { failure_ = std::string(text); }
  void ShowSystemError(std::string_view text) override {
    SettleView();
    form_.dialogs_->ShowError(
        QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
  }
  void ShowEncodingNotice(std::string_view text) override {
    form_.statusBar()->showMessage(FromUtf8(text));
  }
  void Repaint() override { form_.Eview->repaint(); }

 private:
  void SettleView() {
    form_.ShowReportSoFar();
    form_.Eview->moveCursor(QTextCursor::Start);
  }

  TForm1& form_;
  std::filesystem::path file_;
  std::optional<std::string> failure_;
};

TForm1::TForm1(std::unique_ptr<Dialogs> dialogs, std::unique_ptr<ProgramStarter> starter,
               QWidget* parent)
    : QMainWindow(parent),
      dialogs_(std::move(dialogs)),
      starter_(std::move(starter)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  if (!dialogs_) dialogs_ = std::make_unique<QtDialogs>(this);
  if (!starter_) starter_ = std::make_unique<DetachedStarter>();

  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("VODEZA for WINDOWS程式2.0版"));
  resize(765, 535);

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Eview = new QPlainTextEdit(client);
  Eview->setObjectName(QStringLiteral("Eview"));
  Eview->setReadOnly(true);
  // Read-only, yet the keys move through it: Ctrl+Home, Ctrl+End, the pages.
  Eview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // A data file dropped on the report runs, as anywhere on the window.
  Eview->setAcceptDrops(false);
  // Report columns line up only unwrapped, in a face where a Chinese
  // character is exactly two digits wide.
  Eview->setLineWrapMode(QPlainTextEdit::NoWrap);
  Eview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Eview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont report_font(kReportFace);
  report_font.setPixelSize(kReportPixelSize);
  report_font.setStyleHint(QFont::TypeWriter);
  Eview->setFont(report_font);
  Eview->hide();
  layout->addWidget(Eview, 1);
  layout->addStretch();

  ProgressBar1 = new QProgressBar(client);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setFixedHeight(kProgressBarHeight);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  layout->addWidget(ProgressBar1);
  setCentralWidget(client);
  statusBar();
  setAcceptDrops(true);

  Form2 = new TForm2(this);
  BuildMenu();
  UpdateRecentMenu();
  EnableReportCommands(false);
}

TForm1::~TForm1() = default;

void TForm1::BuildMenu() {
  auto item = [this](QMenu* menu, const QString& caption, const char* name, auto handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  auto separator = [](QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
  };

  Mfile = menuBar()->addMenu(QStringLiteral("檔案(&F)"));
  Mfile->setObjectName(QStringLiteral("Mfile"));
  Mnew = item(Mfile, QStringLiteral("開啟新檔(&N)"), "Mnew", &TForm1::MnewClick);
  Mopen = item(Mfile, QStringLiteral("開啟舊檔(&O)"), "Mopen", &TForm1::MopenClick);
  // An imported table is saved as a data file, which the run may analyse at once.
  item(Mfile, QStringLiteral("匯入試題作答表(&I)"), "Mimport", [this] {
    if (const auto data = ImportAnswerTable(this)) RunFile(*data);
  });
  N3 = separator(Mfile, "N3");
  Msetup = item(Mfile, QStringLiteral("列印設定(&S)"), "Msetup", &TForm1::MsetupClick);
  N1 = separator(Mfile, "N1");
  Mexit = item(Mfile, QStringLiteral("離開系統(&E)"), "Mexit", &TForm1::MexitClick);

  Mcalc = menuBar()->addMenu(QStringLiteral("執行(&E)"));
  Mcalc->setObjectName(QStringLiteral("Mcalc"));
  Mspselect = item(Mcalc, QStringLiteral("選擇檔案(&F)"), "Mspselect", &TForm1::MspselectClick);
  Mrecent = Mcalc->addMenu(QStringLiteral("開啟最近的檔案(&R)"));
  Mrecent->setObjectName(QStringLiteral("Mrecent"));
  item(Mcalc, QStringLiteral("批次分析(&B)"), "Mspbatch", [this] { ClassBatchCommand(this); });
  Mspsave = item(Mcalc, QStringLiteral("儲存結果(&S)"), "Mspsave", &TForm1::MspsaveClick);
  Mspprint = item(Mcalc, QStringLiteral("列印結果(&P)"), "Mspprint", &TForm1::MspprintClick);
  Mspexport = item(Mcalc, QStringLiteral("匯出資料(&J)"), "Mspexport", &TForm1::MspexportClick);
  Msphtml = item(Mcalc, QStringLiteral("匯出報告 (HTML)(&H)"), "Msphtml", &TForm1::MsphtmlClick);
  Mspgraph = item(Mcalc, QStringLiteral("開啟圖檔(&O)"), "Mspgraph", &TForm1::MspgraphClick);
  Mspexit = item(Mcalc, QStringLiteral("離開執行(&X)"), "Mspexit", &TForm1::MspexitClick);
  FindSeparator = separator(Mcalc, "FindSeparator");
  Mfind = item(Mcalc, QStringLiteral("尋找(&I)..."), "Mfind", &TForm1::MfindClick);
  Mfind->setShortcut(QKeySequence::Find);
  Mfindnext = item(Mcalc, QStringLiteral("找下一個(&N)"), "Mfindnext", &TForm1::MfindnextClick);
  Mfindnext->setShortcut(QKeySequence::FindNext);

  T1 = menuBar()->addMenu(QStringLiteral("其他(&T)"));
  T1->setObjectName(QStringLiteral("T1"));
  Mabout = item(T1, QStringLiteral("關於我們(&A)"), "Mabout", &TForm1::MaboutClick);
}

void TForm1::EnableReportCommands(bool enabled) {
  // An empty report is never saved over a file nor printed.
  const bool report = enabled && !report_.empty();
  Mspsave->setEnabled(report);
  Mspprint->setEnabled(report);
  Mfind->setEnabled(report);
  Mfindnext->setEnabled(report);
  Mspexport->setEnabled(enabled);
  Msphtml->setEnabled(enabled);
  Mspexit->setEnabled(enabled);
}

void TForm1::UpdateRecentMenu() {
  Mrecent->clear();
  const QStringList files = RecentFiles();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString file = files[i];
    QAction* action = Mrecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(file));
    connect(action, &QAction::triggered, this, [this, file] { RunFile(ToPath(file)); });
  }
  Mrecent->setEnabled(!files.isEmpty());
}

void TForm1::ShowReportSoFar() {
  if (report_.size() < shown_lines_ || shown_lines_ == 0) {
    Eview->clear();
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
    Eview->setPlainText(text);
  } else {
    Eview->appendPlainText(text);
  }
  shown_lines_ = report_.size();
}

void TForm1::StartEditor(const std::optional<std::filesystem::path>& file) {
  const EditorEnvironment environment{
      qEnvironmentVariable("VISUAL").toStdString(),
      qEnvironmentVariable("EDITOR").toStdString(),
      [](const std::string& program) {
        return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
      },
  };
  std::optional<std::string> argument;
  if (file) argument = file->string();
  if (const auto call = EditorCall(environment, argument)) starter_->Start(*call);
}

void TForm1::MnewClick() { StartEditor(std::nullopt); }

void TForm1::MopenClick() {
  if (const auto file = dialogs_->ChooseDataFile()) StartEditor(*file);
}

void TForm1::MsetupClick() { dialogs_->SetUpPrinter(*printer_); }

void TForm1::MexitClick() { close(); }

void TForm1::MspselectClick() {
  // Until a file is chosen nothing changes: a cancel keeps the report.
  if (const auto file = dialogs_->ChooseDataFile()) RunFile(*file);
}

void TForm1::RunFile(const std::filesystem::path& file) {
  // A message box of a run lets events through: a drop or a recent file
  // then waits for the run to end.
  if (running_) return;
  running_ = true;
  AddRecentFile(ToQString(file));
  UpdateRecentMenu();
  Host host(*this, file);
  last_run_ = RunAnalysis(host, report_, gdata_);
  data_file_ = file;
  const RunResult& result = last_run_;
  ShowReportSoFar();
  Eview->moveCursor(QTextCursor::Start);
  // The keys go to the report: Ctrl+End, the pages, find.
  Eview->setFocus();
  if (host.Failure()) dialogs_->ShowError(FromUtf8(*host.Failure()));
  running_ = false;
  switch (result.Outcome) {
    case RunOutcome::kCancelled:
      // Not reached: the file was chosen before the run.
      break;
    case RunOutcome::kUnreadable:
    case RunOutcome::kStoppedAtLimit:
      // The view keeps the header, the bar stays at 1, the menu as it was.
      break;
    case RunOutcome::kFailed:
    case RunOutcome::kCompleted:
      ProgressBar1->hide();
      EnableReportCommands(true);
      break;
  }
}

void TForm1::MspsaveClick() {
  if (report_.empty()) return;
  const auto file = dialogs_->ChooseReportFile();
  if (!file) return;
  try {
    WriteOutputFile(*file, JoinCrLf(report_));
    statusBar()->showMessage(QStringLiteral("結果已儲存至 ") + ToQString(*file));
  } catch (const std::system_error& e) {
    dialogs_->ShowError(QStringLiteral("無法儲存結果檔\n") + QString::fromLocal8Bit(e.what()));
  }
}

void TForm1::MspprintClick() {
  if (report_.empty()) return;
  // Print queues and PDF printers name the job after the data file.
  printer_->setDocName(QFileInfo(ToQString(data_file_)).fileName());
  const auto pages = dialogs_->ChoosePrintPages(*printer_, PresetPageRange(report_.size()));
  if (!pages) return;
  try {
    PrinterPageOutput output(*printer_);
    PrintReport(report_, *pages, output);
  } catch (const std::runtime_error& e) {
    dialogs_->ShowError(FromUtf8(e.what()));
  }
}

// Every figure of the last run as the JSON document of vodeza-cli --json.
void TForm1::MspexportClick() {
  const auto file = dialogs_->ChooseExportFile();
  if (!file) return;
  try {
    WriteOutputFile(*file, ResultJsonText(last_run_));
    statusBar()->showMessage(QStringLiteral("資料已匯出至 ") + ToQString(*file));
  } catch (const std::system_error& e) {
    dialogs_->ShowError(QStringLiteral("無法匯出資料\n") + QString::fromLocal8Bit(e.what()));
  }
}

// The HTML report of the last run, written by the core as vodeza-cli --html
// writes it, then opened in the system's browser.
void TForm1::MsphtmlClick() {
  const auto file = dialogs_->ChooseHtmlFile();
  if (!file) return;
  // The date the report's header shows: its second line after "日期:".
  std::string date_time;
  if (report_.size() > 1) {
    date_time = ToUtf8(report_[1]);
    const std::string label = "日期:";
    if (date_time.starts_with(label)) date_time.erase(0, label.size());
  }
  try {
    WriteOutputFile(*file, HtmlReport(last_run_, date_time));
  } catch (const std::system_error& e) {
    dialogs_->ShowError(QStringLiteral("無法匯出報告\n") + QString::fromLocal8Bit(e.what()));
    return;
  }
  statusBar()->showMessage(QStringLiteral("報告已匯出至 ") + ToQString(*file));
  dialogs_->ShowInBrowser(*file);
}

void TForm1::MspgraphClick() {
  if (ShowChartWindow) ShowChartWindow();
}

void TForm1::MspexitClick() {
  report_.clear();
  last_run_ = RunResult{};
  ShowReportSoFar();
  Eview->hide();
  ProgressBar1->hide();
  EnableReportCommands(false);
}

void TForm1::MfindClick() {
  const auto text = dialogs_->AskFindText(find_text_);
  if (!text || text->isEmpty()) return;
  find_text_ = *text;
  FindNext();
}

void TForm1::MfindnextClick() {
  if (find_text_.isEmpty()) {
    MfindClick();
  } else {
    FindNext();
  }
}

void TForm1::FindNext() {
  // A match is shown in the middle of the view, with the lines around it.
  if (Eview->find(find_text_)) {
    Eview->centerCursor();
    return;
  }
  const QTextCursor at = Eview->textCursor();
  Eview->moveCursor(QTextCursor::Start);
  if (Eview->find(find_text_)) {
    Eview->centerCursor();
    statusBar()->showMessage(QStringLiteral("已從報表開頭再找"));
    return;
  }
  Eview->setTextCursor(at);
  statusBar()->showMessage(QStringLiteral("找不到「%1」").arg(find_text_));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const auto file = DroppedFile(event->mimeData());
  if (running_ || !file) return;
  event->acceptProposedAction();
  // The run starts once the drop is over, so the program the file came from
  // is not kept waiting.
  QMetaObject::invokeMethod(
      this, [this, file = *file] { RunFile(file); }, Qt::QueuedConnection);
}

void TForm1::MaboutClick() { dialogs_->ShowModal(*Form2); }

}  // namespace vodeza
