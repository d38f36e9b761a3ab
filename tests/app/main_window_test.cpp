// The main window driven through its menu, with its dialogs answered from a
// script: the window states of a run, a cancelled file choice, the end-of-run
// offer, the error message and its reason, saving, printing to a PDF file,
// exporting the figures, the report font, recent files, drag and drop, find,
// the editor commands and the About dialog.
#include "app/main_window.h"

#include <sys/resource.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/dialogs.h"
#include "app/editor_command.h"
#include "app/translations.h"
#include "app/window_settings.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/engine.h"
#include "input/table_reader.h"
#include "input/workbook_reader.h"
#include "outputs/analyze_file.h"
#include "tests/support/menu_command.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace vodeza {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

const QString kExamples = QStringLiteral(VODEZA_EXAMPLES);
const QString kOutput = QStringLiteral(VODEZA_APP_TEST_OUTPUT);

// The commands of the menus, as they read.
const QString kNewFile = QStringLiteral("開啟新檔(&N)");
const QString kOpenFile = QStringLiteral("開啟舊檔(&O)");
const QString kSelectFile = QStringLiteral("選擇檔案(&F)");
const QString kRecentFiles = QStringLiteral("開啟最近的檔案(&R)");
const QString kSaveResult = QStringLiteral("儲存結果(&S)");
const QString kPrintResult = QStringLiteral("列印結果(&P)");
const QString kExportData = QStringLiteral("匯出資料(&J)");
const QString kExportHtml = QStringLiteral("匯出報告 (HTML)(&H)");
const QString kExportSheets = QStringLiteral("匯出學生診斷單(&D)");
const QString kOpenChart = QStringLiteral("開啟圖檔(&O)");
const QString kLeaveRun = QStringLiteral("離開執行(&X)");
const QString kFind = QStringLiteral("尋找(&I)...");
const QString kFindNext = QStringLiteral("找下一個(&N)");
const QString kAbout = QStringLiteral("關於我們(&A)");
const QString kSetBlueprint = QStringLiteral("設定細目表(&T)...");

// Answers the window's dialogs from a script and records what they showed.
class ScriptedDialogs : public Dialogs {
 public:
  // Script.
  std::optional<fs::path> DataFile;
  std::optional<fs::path> BlueprintFile;
  std::optional<fs::path> NewDataFile;
  std::optional<fs::path> ReportFile;
  std::optional<fs::path> GraphDataFile;
  std::optional<fs::path> ExportFile;
  ExportFormat ExportAs = ExportFormat::kJson;
  std::optional<fs::path> HtmlFile;
  std::optional<fs::path> SheetsFile;
  std::optional<fs::path> PdfFileChosen;  // the PDF file asked for when there is no printer
  bool Printer = true;
  bool BrowserOpens = true;
  bool AnswerYes = false;
  bool CancelPrint = false;
  std::optional<PageRange> PrintPages;  // nothing: the preset range
  QString PdfFile;
  std::optional<QString> FindText;       // nothing: the find dialog is cancelled
  std::function<void()> WhileBoxIsOpen;  // called while each message box shows

  // Record.
  QStringList Messages;
  QStringList Questions;
  QList<bool> QuestionDefaults;  // whether Enter answered each with Yes
  QStringList Errors;
  std::vector<fs::path> Sources;  // what each save dialog named its file after
  QStringList ModalTitles;
  QStringList ModalLines;    // the texts of the last modal dialog, top to bottom
  QStringList UnfitLines;    // texts of it that do not fit whole in the dialog
  bool ModalClosed = false;  // its button closed it
  int GraphDataDialogs = 0;
  std::vector<PageRange> PrintPresets;
  QStringList PrintTitles;
  QStringList FindOffers;         // the text each find dialog offered
  std::vector<fs::path> Browsed;  // the pages opened in the browser

  std::optional<fs::path> ChooseDataFile() override { return DataFile; }
  std::optional<fs::path> ChooseNewDataFile() override { return NewDataFile; }
  std::optional<fs::path> ChooseBlueprintFile() override { return BlueprintFile; }
  std::optional<fs::path> ChooseReportFile(const fs::path& source) override {
    Sources.push_back(source);
    return ReportFile;
  }
  std::optional<fs::path> ChooseGraphDataFile(const fs::path& source) override {
    Sources.push_back(source);
    ++GraphDataDialogs;
    return GraphDataFile;
  }
  std::optional<ExportChoice> ChooseExportFile(const fs::path& source) override {
    Sources.push_back(source);
    if (!ExportFile) return std::nullopt;
    return ExportChoice{*ExportFile, ExportAs};
  }
  std::optional<fs::path> ChooseHtmlFile(const fs::path& source) override {
    Sources.push_back(source);
    return HtmlFile;
  }
  std::optional<fs::path> ChooseStudentSheetsFile(const fs::path& source) override {
    Sources.push_back(source);
    return SheetsFile;
  }
  std::optional<fs::path> ChoosePdfFile(const fs::path& source) override {
    Sources.push_back(source);
    return PdfFileChosen;
  }
  bool ShowInBrowser(const fs::path& file) override {
    Browsed.push_back(file);
    return BrowserOpens;
  }
  bool HasPrinter() override { return Printer; }
  void SetUpPrinter(QPrinter&) override {}
  std::optional<PageRange> ChoosePrintPages(QPrinter& printer, PageRange preset) override {
    PrintPresets.push_back(preset);
    PrintTitles << printer.docName();
    if (CancelPrint) return std::nullopt;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(PdfFile);
    return PrintPages ? *PrintPages : preset;
  }
  void ShowMessage(const QString& text) override {
    Box();
    Messages << text;
  }
  bool AskYesNo(const QString& text, bool default_yes) override {
    Box();
    Questions << text;
    QuestionDefaults << default_yes;
    return AnswerYes;
  }
  void ShowError(const QString& text) override {
    Box();
    Errors << text;
  }
  // Shows the dialog, reads it as the user would and presses its button.
  void ShowModal(QDialog& dialog) override {
    ModalTitles << dialog.windowTitle();
    dialog.show();
    QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    std::sort(labels.begin(), labels.end(),
              [](const QLabel* a, const QLabel* b) { return a->y() < b->y(); });
    ModalLines.clear();
    UnfitLines.clear();
    for (const QLabel* label : labels) {
      ModalLines << label->text();
      const bool inside = dialog.rect().contains(label->geometry());
      if (!inside || label->sizeHint().width() > label->width()) UnfitLines << label->text();
    }
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    if (buttons.size() == 1) {
      ModalLines << QStringLiteral("[") + buttons.constFirst()->text() + QStringLiteral("]");
      buttons.constFirst()->click();
    }
    ModalClosed = !dialog.isVisible();
  }
  std::optional<QString> AskFindText(const QString& previous) override {
    FindOffers << previous;
    return FindText;
  }

 private:
  void Box() {
    if (WhileBoxIsOpen) WhileBoxIsOpen();
  }
};

class RecordingStarter : public ProgramStarter {
 public:
  std::vector<ProgramCall> Calls;
  bool Starts = true;
  bool Start(const ProgramCall& call) override {
    Calls.push_back(call);
    return Starts;
  }
};

// A shown main window with scripted dialogs.
struct Window {
  ScriptedDialogs* Dialogs = nullptr;
  RecordingStarter* Starter = nullptr;
  std::unique_ptr<MainWindow> Main;

  Window() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    auto starter = std::make_unique<RecordingStarter>();
    Dialogs = dialogs.get();
    Starter = starter.get();
    Main = std::make_unique<MainWindow>(std::move(dialogs), std::move(starter));
    Main->show();
    exposed = QTest::qWaitForWindowExposed(Main.get());
  }
  bool exposed = false;

  // The menu command that reads `caption`.
  QAction* Command(const QString& caption) const { return testing::MenuCommand(*Main, caption); }
  void Trigger(const QString& caption) const { Command(caption)->trigger(); }

  // Run > Select file on `file`; nothing: the dialog is cancelled.
  void Run(std::optional<fs::path> file, bool answer_yes = false) {
    Dialogs->DataFile = std::move(file);
    Dialogs->AnswerYes = answer_yes;
    Trigger(kSelectFile);
  }
};

fs::path Example(const char* name) { return ToPath(kExamples + QLatin1Char('/') + name); }

// The window's state as the user sees it, in one line.
QString StateOf(const MainWindow& window) {
  const auto enabled = [&](const QString& caption) {
    return testing::MenuCommand(window, caption)->isEnabled();
  };
  const bool commands = enabled(kSaveResult);
  for (const QString& caption :
       {kPrintResult, kExportData, kExportHtml, kExportSheets, kLeaveRun}) {
    if (enabled(caption) != commands) return QStringLiteral("report commands disagree");
  }
  if (!enabled(kSelectFile) || !enabled(kOpenChart)) {
    return QStringLiteral("Select file or Open chart disabled");
  }
  const QPlainTextEdit& view = *window.ReportView;
  QString state = view.isVisible() ? QStringLiteral("view shown") : QStringLiteral("view hidden");
  state += view.toPlainText().isEmpty() ? QStringLiteral(" empty") : QStringLiteral(" full");
  state += window.ProgressBar->isVisible()
               ? QStringLiteral(", bar at %1").arg(window.ProgressBar->value())
               : QStringLiteral(", bar hidden");
  state += commands ? QStringLiteral(", commands on") : QStringLiteral(", commands off");
  return state;
}

// The view shows exactly the report, line for line.
QString ReportText(const Lines& report) {
  QStringList lines;
  for (const auto& line : report) lines << QString::fromStdString(ToUtf8(line));
  return lines.join(QLatin1Char('\n'));
}

QByteArray ReadAll(const fs::path& path) {
  QFile file(ToQString(path));
  if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
  return file.readAll();
}

// Data files that end a run early or in the error path, written into `dir`.
fs::path MakeDataFile(const QTemporaryDir& dir, const QString& kind) {
  const fs::path path = ToPath(dir.filePath(kind + QStringLiteral(".txt")));
  std::string text;
  if (kind == QLatin1String("items251")) {
    text = "251 0 9 06 N\r\n" + std::string(251, '1') + "\r\n" + std::string(251, '4') +
           "\r\nlimit\r\nS00001" + std::string(251, '1') + "\r\n";
  } else if (kind == QLatin1String("examinees10001")) {
    text = "004 0 9 06 N\r\n1234\r\n4444\r\nlimit\r\n";
    for (int i = 0; i < 10001; ++i)
      text +=
          "S00001"
          "1234\r\n";
  } else if (kind == QLatin1String("examinees51")) {
    text = "004 0 9 06 N\r\n1234\r\n4444\r\nmany\r\n";
    for (int i = 0; i < 51; ++i)
      text += "S0000" + std::to_string(i % 10) + "12" + "34"[i % 2] + "4\r\n";
  } else if (kind == QLatin1String("badcontrol")) {
    text = "abc 0 9 06 N\r\n1234\r\n4444\r\nbad\r\nS000011234\r\n";
  } else {
    return ToPath(dir.filePath(QStringLiteral("missing.txt")));  // never written
  }
  WriteBytes(path, text);
  return path;
}

// Temporary files a failed or finished save might leave beside the target.
QStringList Leftovers(const fs::path& dir) {
  QStringList names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const QString name = ToQString(entry.path().filename());
    if (name.startsWith(QLatin1Char('.'))) names << name;
  }
  return names;
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsIdleWithTheMenuAndCaption();
  void runEndsInItsState_data();
  void runEndsInItsState();
  void leaveRunReturnsToIdle();
  void progressBarIsPaintedAtEveryPoint();
  void graphDataOffer_data();
  void graphDataOffer();
  void partialReportOfTheErrorPathCanBeSaved();
  void savingTwiceReplacesTheFile();
  void failedSaveLeavesTheOldFileWhole_data();
  void failedSaveLeavesTheOldFileWhole();
  void printsNumberedPagesToPdf_data();
  void printsNumberedPagesToPdf();
  void exportsTheFiguresOfABig5OrUtf8File();
  void statusBarTellsHowTheDataFileWasRead();
  void reportFontIsTwoColumnsPerChineseCharacter();
  void screenshotAfterARun();
  void editorCommandsStartTheEditorWithThePathAsOneArgument();
  void aboutDialogAndOpenChart();
  void cancelledChoiceNeverSavesAnEmptyReport();
  void errorMessageGivesTheReason_data();
  void errorMessageGivesTheReason();
  void viewStaysPutWhileAMessageBoxIsOpen_data();
  void viewStaysPutWhileAMessageBoxIsOpen();
  void ctrlHomeAndCtrlEndReachTheEnds();
  void findsInTheReport();
  void recentFilesRunAgainAndAreKept();
  void recentFileList_data();
  void recentFileList();
  void fileDialogsStartInTheFolderLastUsed();
  void droppedDataFileRuns();
  void printJobCarriesTheDataFileName();
  void statusBarSaysWhereTheFileWent();
  void aFileThatCannotBeReadKeepsTheReport();
  void printingWithoutAPrinterOffersAPdfFile_data();
  void printingWithoutAPrinterOffersAPdfFile();
  void blueprintIsKeptForItsDataFile();
  void exportsMatchTheCommandLine_data();
  void exportsMatchTheCommandLine();
  void exportedWorkbookHoldsTheCommandLinesSheets();
  void idleWindowSaysWhatToDoFirst();
  void editorWhereThereIsNone_data();
  void editorWhereThereIsNone();
  void aBig5FileIsEditedAsItsUtf8Copy();
  void saveDialogCompletesTheNameAndAsksBeforeReplacing_data();
  void saveDialogCompletesTheNameAndAsksBeforeReplacing();
  void boxesCarryTheCaptionAndChineseButtons_data();
  void boxesCarryTheCaptionAndChineseButtons();
  void qtTextsLeftInEnglishAreCompleted();
  void noLanguageChosen_data();
  void noLanguageChosen();
  void qtTranslationForTheLocale_data();
  void qtTranslationForTheLocale();
};

void MainWindowTest::startsIdleWithTheMenuAndCaption() {
  Window w;
  QCOMPARE(w.Main->windowTitle(), QStringLiteral("VODEZA for WINDOWS程式2.0版"));
  QCOMPARE(StateOf(*w.Main), QStringLiteral("view hidden empty, bar hidden, commands off"));
  const QStringList expected = {
      "檔案(&F)",
      "  開啟新檔(&N)",
      "  開啟舊檔(&O)",
      "  匯入試題作答表(&I)",
      "  -",
      "  列印設定(&S)",
      "  -",
      "  離開系統(&E)",
      "執行(&E)",
      "  選擇檔案(&F)",
      "  開啟最近的檔案(&R) >",
      "  批次分析(&B)",
      "  設定細目表(&T)...",
      "  儲存結果(&S)",
      "  列印結果(&P)",
      "  匯出資料(&J)",
      "  匯出報告 (HTML)(&H)",
      "  匯出學生診斷單(&D)",
      "  開啟圖檔(&O)",
      "  離開執行(&X)",
      "  -",
      "  尋找(&I)...",
      "  找下一個(&N)",
      "其他(&T)",
      "  關於我們(&A)",
  };
  QCOMPARE(testing::MenuOutline(*w.Main), expected);
}

void MainWindowTest::runEndsInItsState_data() {
  QTest::addColumn<QString>("file");  // an example, a generated kind, or "" to cancel
  QTest::addColumn<bool>("afterReport");
  QTest::addColumn<QString>("state");
  QTest::addColumn<int>("reportLines");  // -1: the complete report, -2: the earlier one
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QString>("error");  // "*": any one error

  const QString completed = QStringLiteral("view shown full, bar hidden, commands on");
  const QString offer = QStringLiteral("是否要儲存學生與試題雙向表");
  QTest::newRow("cancel at start")
      << "" << false << "view hidden empty, bar hidden, commands off" << 0 << QStringList{} << "";
  // Nothing changes until a file is chosen: the report and the menu stay.
  QTest::newRow("cancel after a report") << "" << true << completed << -2 << QStringList{} << "";
  QTest::newRow("completed, save offer")
      << "sp4.txt" << false << completed << -1 << QStringList{offer} << "";
  QTest::newRow("completed, 51 examinees")
      << "examinees51" << false << completed << -1 << QStringList{"計算完畢，請按鍵後離開"} << "";
  // hand-counted: 2 header lines, 25 banner lines, 8 control echo lines, 5 S-P title lines
  QTest::newRow("item limit on a first run")
      << "items251" << false << "view shown full, bar at 1, commands off" << 40
      << QStringList{"題數超過250請聯絡系統設計者"} << "";
  QTest::newRow("examinee limit after a report")
      << "examinees10001" << true << "view shown full, bar at 1, commands on" << 35
      << QStringList{"受試人數超過10000請聯絡系統設計者"} << "";
  // The four lines of the error message, then the reason.
  QTest::newRow("error path") << "badcontrol" << false << completed << 28 << QStringList{}
                              << QString::fromStdString(RunErrorMessage()) +
                                     QStringLiteral("\n\n原因:第 1 行第 1 至 3 欄的總題數不是整數");
  // A file that cannot be read changes nothing: no header of it is shown.
  QTest::newRow("unreadable data file")
      << "missing" << false << "view hidden empty, bar hidden, commands off" << 0 << QStringList{}
      << "*";
  QTest::newRow("unreadable data file after a report")
      << "missing" << true << completed << -2 << QStringList{} << "*";
}

void MainWindowTest::runEndsInItsState() {
  QFETCH(QString, file);
  QFETCH(bool, afterReport);
  QFETCH(QString, state);
  QFETCH(int, reportLines);
  QFETCH(QStringList, messages);
  QFETCH(QString, error);

  QTemporaryDir dir;
  Window w;
  Lines earlier;
  if (afterReport) {
    w.Run(Example("unit5.txt"));
    QCOMPARE(StateOf(*w.Main), QStringLiteral("view shown full, bar hidden, commands on"));
    w.Dialogs->Questions.clear();
    earlier = w.Main->Report();
  }
  std::optional<fs::path> path;
  if (file.endsWith(QLatin1String(".txt"))) {
    path = Example(file.toUtf8().constData());
  } else if (!file.isEmpty()) {
    path = MakeDataFile(dir, file);
  }
  w.Run(path);

  QCOMPARE(StateOf(*w.Main), state);
  if (reportLines >= 0) {
    QCOMPARE(w.Main->Report().size(), size_t(reportLines));
  } else if (reportLines == -2) {
    QCOMPARE(w.Main->Report(), earlier);
  } else {
    QVERIFY(w.Main->Report().size() > 100);
  }
  QCOMPARE(w.Main->ReportView->toPlainText(), ReportText(w.Main->Report()));
  QCOMPARE(w.Dialogs->Messages + w.Dialogs->Questions, messages);
  if (error == QLatin1String("*")) {
    QCOMPARE(w.Dialogs->Errors.size(), 1);
  } else {
    QCOMPARE(w.Dialogs->Errors, error.isEmpty() ? QStringList{} : QStringList{error});
  }
}

void MainWindowTest::leaveRunReturnsToIdle() {
  Window w;
  w.Run(Example("sp4.txt"));
  const Lines graph_data = w.Main->GraphData();
  QVERIFY(!graph_data.empty());

  w.Trigger(kLeaveRun);
  QCOMPARE(StateOf(*w.Main), QStringLiteral("view hidden empty, bar hidden, commands off"));
  QVERIFY(w.Main->Report().empty());
  QCOMPARE(w.Main->GraphData(), graph_data);  // kept until the next run

  w.Run(Example("unit5.txt"));
  QCOMPARE(StateOf(*w.Main), QStringLiteral("view shown full, bar hidden, commands on"));
}

void MainWindowTest::progressBarIsPaintedAtEveryPoint() {
  // Records the position of the bar each time it is painted.
  struct PaintWatch : QObject {
    QProgressBar* Bar;
    QList<int> Painted;
    explicit PaintWatch(QProgressBar* bar) : Bar(bar) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Only a paint that puts the bar in its place on the window counts.
      const bool placed = Bar->height() == 17 && Bar->width() == Bar->window()->width();
      if (event->type() == QEvent::Paint && placed &&
          (Painted.isEmpty() || Painted.constLast() != Bar->value())) {
        Painted << Bar->value();
      }
      return false;
    }
  };
  Window w;
  QVERIFY(w.exposed);
  PaintWatch watch(w.Main->ProgressBar);
  w.Main->ProgressBar->installEventFilter(&watch);
  w.Run(Example("class40.txt"));
  const QList<int> points = {1,  10, 20, 25, 30, 35, 40, 45, 50, 60,
                             65, 70, 75, 80, 85, 90, 95, 97, 100};
  QCOMPARE(watch.Painted, points);
}

void MainWindowTest::graphDataOffer_data() {
  QTest::addColumn<bool>("answerYes");
  QTest::addColumn<bool>("confirmSave");
  QTest::addColumn<int>("saveDialogs");
  QTest::addColumn<bool>("written");
  QTest::newRow("Yes then save") << true << true << 1 << true;
  QTest::newRow("Yes then cancel") << true << false << 1 << false;
  QTest::newRow("No") << false << true << 0 << false;
}

void MainWindowTest::graphDataOffer() {
  QFETCH(bool, answerYes);
  QFETCH(bool, confirmSave);
  QFETCH(int, saveDialogs);
  QFETCH(bool, written);

  QTemporaryDir dir;
  const fs::path gds = ToPath(dir.filePath(QStringLiteral("class40.gds")));
  Window w;
  if (confirmSave) w.Dialogs->GraphDataFile = gds;
  w.Run(Example("class40.txt"), answerYes);

  QCOMPARE(w.Dialogs->Questions, QStringList{"是否要儲存學生與試題雙向表"});
  QCOMPARE(w.Dialogs->QuestionDefaults, QList<bool>{true});
  QCOMPARE(w.Dialogs->Sources, std::vector<fs::path>(size_t(saveDialogs), Example("class40.txt")));
  QCOMPARE(w.Dialogs->GraphDataDialogs, saveDialogs);
  QCOMPARE(fs::exists(gds), written);
  if (written) QCOMPARE(ReadAll(gds), QByteArray::fromStdString(JoinCrLf(w.Main->GraphData())));
  QVERIFY(w.Dialogs->Messages.isEmpty());
  QVERIFY(w.Dialogs->Errors.isEmpty());
  QCOMPARE(StateOf(*w.Main), QStringLiteral("view shown full, bar hidden, commands on"));
}

// The partial report of a failed run stays, marked over the view; saving or
// printing it asks first, 否 the default, and 否 writes nothing.
void MainWindowTest::partialReportOfTheErrorPathCanBeSaved() {
  QTemporaryDir dir;
  Window w;
  w.Run(MakeDataFile(dir, QStringLiteral("badcontrol")));
  QCOMPARE(w.Dialogs->Errors.size(), 1);
  const QString reason = QStringLiteral("第 1 行第 1 至 3 欄的總題數不是整數");
  QVERIFY(w.Main->IncompleteNotice->isVisible());
  QCOMPARE(w.Main->IncompleteNotice->text(), QStringLiteral("分析未完成：") + reason);
  const QString question = QStringLiteral("這份報表不完整（分析未完成：%1）。\n仍要%2嗎？");

  const fs::path out = ToPath(dir.filePath(QStringLiteral("partial.out")));
  w.Dialogs->ReportFile = out;
  w.Dialogs->PdfFile = dir.filePath(QStringLiteral("partial.pdf"));
  w.Dialogs->AnswerYes = false;
  w.Trigger(kSaveResult);
  w.Trigger(kPrintResult);
  QVERIFY(!fs::exists(out));
  QVERIFY(w.Dialogs->PrintPresets.empty());
  QCOMPARE(w.Dialogs->Questions, (QStringList{question.arg(reason, QStringLiteral("儲存")),
                                              question.arg(reason, QStringLiteral("列印"))}));
  QCOMPARE(w.Dialogs->QuestionDefaults, (QList<bool>{false, false}));

  w.Dialogs->AnswerYes = true;
  w.Trigger(kSaveResult);
  w.Trigger(kPrintResult);
  QCOMPARE(w.Dialogs->PrintPresets.size(), size_t(1));
  const QByteArray saved = ReadAll(out);
  QCOMPARE(saved, QByteArray::fromStdString(JoinCrLf(w.Main->Report())));
  QCOMPARE(saved.count("\r\n"), 28);
  QVERIFY(saved.endsWith(Big5("總題數:abc").append("\r\n").c_str()));

  // A complete run takes the mark away and asks nothing.
  w.Run(Example("unit5.txt"));
  w.Dialogs->Questions.clear();
  QVERIFY(!w.Main->IncompleteNotice->isVisible());
  w.Trigger(kSaveResult);
  QCOMPARE(w.Dialogs->Questions, QStringList{});
  QCOMPARE(ReadAll(out), QByteArray::fromStdString(JoinCrLf(w.Main->Report())));
}

void MainWindowTest::savingTwiceReplacesTheFile() {
  QTemporaryDir dir;
  // The window writes the name the dialog gives, whatever it is.
  const fs::path out = ToPath(dir.filePath(QStringLiteral("結果 report")));
  Window w;
  w.Dialogs->ReportFile = out;
  w.Run(Example("class40.txt"));
  w.Trigger(kSaveResult);
  const QByteArray first = ReadAll(out);

  w.Run(Example("sp4.txt"));
  w.Trigger(kSaveResult);
  const QByteArray second = ReadAll(out);

  QVERIFY(first != second);
  QCOMPARE(second, QByteArray::fromStdString(JoinCrLf(w.Main->Report())));
  QCOMPARE(size_t(second.count("\r\n")), w.Main->Report().size());
  QCOMPARE(second.count('\n'), second.count("\r\n"));
  QVERIFY(w.Dialogs->Errors.isEmpty());
  QCOMPARE(Leftovers(ToPath(dir.path())), QStringList{});
}

void MainWindowTest::failedSaveLeavesTheOldFileWhole_data() {
  QTest::addColumn<QString>("failure");
  QTest::newRow("the write fails part way") << "file size limit";
  QTest::newRow("the folder is a regular file") << "parent is a file";
  QTest::newRow("file without write permission") << "read-only file";
}

void MainWindowTest::failedSaveLeavesTheOldFileWhole() {
  QFETCH(QString, failure);
  QTemporaryDir dir;
  const fs::path folder = ToPath(dir.path());
  fs::path out = folder / "report.out";
  const std::string old = "old report\r\n";
  WriteBytes(out, old);

  Window w;
  w.Run(Example("class40.txt"));
  w.Dialogs->ReportFile = out;

  if (failure == QLatin1String("file size limit")) {
    // Holds even for root: a write past the limit fails with EFBIG.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1024;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    w.Trigger(kSaveResult);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  } else if (failure == QLatin1String("parent is a file")) {
    w.Dialogs->ReportFile = out / "report.out";
    w.Trigger(kSaveResult);
  } else {
    // Its folder would take a new file, but the file is the user's to protect.
    if (geteuid() == 0) QSKIP("file permissions do not bind root");
    fs::permissions(out, fs::perms::owner_read);
    w.Trigger(kSaveResult);
    QVERIFY2(w.Dialogs->Errors.value(0).contains(QString::fromStdString(out.string())),
             qPrintable(w.Dialogs->Errors.value(0)));
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write);
  }

  QCOMPARE(w.Dialogs->Errors.size(), 1);
  QVERIFY(w.Dialogs->Errors.constFirst().startsWith(QStringLiteral("無法儲存結果檔")));
  QCOMPARE(ReadAll(folder / "report.out"), QByteArray::fromStdString(old));
  QCOMPARE(Leftovers(folder), QStringList{});
  QCOMPARE(StateOf(*w.Main), QStringLiteral("view shown full, bar hidden, commands on"));
}

void MainWindowTest::printsNumberedPagesToPdf_data() {
  QTest::addColumn<int>("from");  // 0: the preset range
  QTest::addColumn<int>("to");
  QTest::newRow("preset range") << 0 << 0;
  QTest::newRow("pages 2 to 3") << 2 << 3;
}

void MainWindowTest::printsNumberedPagesToPdf() {
  QFETCH(int, from);
  QFETCH(int, to);
  QTemporaryDir dir;
  Window w;
  w.Run(Example("class40.txt"));
  const Lines& report = w.Main->Report();
  w.Dialogs->PdfFile = dir.filePath(QStringLiteral("report.pdf"));
  if (from != 0) w.Dialogs->PrintPages = PageRange{from, to};
  w.Trigger(kPrintResult);

  QCOMPARE(w.Dialogs->PrintPresets.size(), size_t(1));
  QCOMPARE(w.Dialogs->PrintPresets[0].To, int(report.size() / 48 + 1));
  if (from == 0) {
    from = 1;
    to = static_cast<int>((report.size() + 47) / 48);  // no empty page at the end
  }

  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), w.Dialogs->PdfFile, QStringLiteral("-")});
  QVERIFY(pdftotext.waitForFinished(30000));
  QCOMPARE(pdftotext.exitCode(), 0);
  QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
  if (pages.constLast().trimmed().isEmpty()) pages.removeLast();
  QCOMPARE(pages.size(), to - from + 1);

  // Each page: its number, the rule, then its 48 report lines in order.
  for (int p = from; p <= to; ++p) {
    QStringList rows = pages[p - from].split(QLatin1Char('\n'));
    for (QString& row : rows) row = row.simplified();
    rows.removeAll(QString());
    QCOMPARE(rows.value(0), QStringLiteral("第%1頁").arg(p));
    QCOMPARE(rows.value(1), QString(79, QLatin1Char('-')));
    QStringList expected;
    for (size_t n = 48 * size_t(p - 1); n < std::min(report.size(), 48 * size_t(p)); ++n) {
      const QString line = QString::fromStdString(ToUtf8(report[n])).simplified();
      if (!line.isEmpty()) expected << line;
    }
    QCOMPARE(rows.mid(2), expected);
  }
}

void MainWindowTest::exportsTheFiguresOfABig5OrUtf8File() {
  QTemporaryDir dir;
  const fs::path utf8 = ToPath(dir.filePath(QStringLiteral("class40-utf8.txt")));
  WriteBytes(utf8, ToUtf8(ReadBytes(Example("class40.txt"))));

  Window w;
  QByteArray exported[2];
  Lines reports[2];
  const fs::path files[2] = {Example("class40.txt"), utf8};
  for (int i = 0; i < 2; ++i) {
    w.Run(files[i]);
    w.Dialogs->ExportFile = ToPath(dir.filePath(QStringLiteral("run%1.json").arg(i)));
    w.Trigger(kExportData);
    exported[i] = ReadAll(*w.Dialogs->ExportFile);
    reports[i] = w.Main->Report();
  }
  QCOMPARE(exported[1], exported[0]);
  QCOMPARE(Lines(reports[1].begin() + 2, reports[1].end()),
           Lines(reports[0].begin() + 2, reports[0].end()));  // but for file name and date
  const QJsonObject document = QJsonDocument::fromJson(exported[0]).object();
  QCOMPARE(document[QStringLiteral("outcome")].toString(), QStringLiteral("completed"));
  const QJsonArray students = document[QStringLiteral("students")].toArray();
  QCOMPARE(students.size(), 40);
  QCOMPARE(students[0].toObject()[QStringLiteral("id")].toString(), QStringLiteral("甲班01"));

  // The HTML report of the same run, dated as the report, opened in the browser.
  w.Dialogs->HtmlFile = ToPath(dir.filePath(QStringLiteral("run.html")));
  w.Trigger(kExportHtml);
  const QString page = QString::fromUtf8(ReadAll(*w.Dialogs->HtmlFile));
  QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
  QVERIFY(page.contains(QStringLiteral("國中數學第一次段考")));
  const QString date = QString::fromStdString(ToUtf8(reports[1][1])).mid(3);  // after "日期:"
  QVERIFY(page.contains(QStringLiteral("<th>日期</th><td>") + date + QStringLiteral("</td>")));
  QCOMPARE(w.Dialogs->Browsed, std::vector<fs::path>{*w.Dialogs->HtmlFile});

  // The students' sheets of the same run: one a student, dated as the report.
  w.Dialogs->SheetsFile = ToPath(dir.filePath(QStringLiteral("run-students.html")));
  w.Trigger(kExportSheets);
  const QString sheets = QString::fromUtf8(ReadAll(*w.Dialogs->SheetsFile));
  QCOMPARE(sheets.count(QStringLiteral("<article class=\"sheet\"")), 40);
  QVERIFY(sheets.contains(QStringLiteral("<dd class=\"id\">乙班20</dd>")));
  QVERIFY(sheets.contains(date));
  QCOMPARE(w.Dialogs->Browsed.back(), *w.Dialogs->SheetsFile);

  // A cancelled dialog shows nothing; after Leave run there is nothing to export.
  w.Dialogs->HtmlFile.reset();
  w.Trigger(kExportHtml);
  w.Dialogs->SheetsFile.reset();
  w.Trigger(kExportSheets);
  QCOMPARE(w.Dialogs->Browsed.size(), size_t{2});
  w.Dialogs->ExportFile.reset();
  w.Trigger(kExportData);
  QVERIFY(w.Dialogs->Errors.isEmpty());
  w.Trigger(kLeaveRun);
  QVERIFY(!w.Command(kExportData)->isEnabled());
  QVERIFY(!w.Command(kExportHtml)->isEnabled());
  QVERIFY(!w.Command(kExportSheets)->isEnabled());
}

// A file converted from UTF-8, or one that could be read either way, leaves a
// line in the status bar until the next run, in the window's words (the
// window has no option to name); a plain Big5 file none.
void MainWindowTest::statusBarTellsHowTheDataFileWasRead() {
  QTemporaryDir dir;
  const fs::path utf8 = ToPath(dir.filePath(QStringLiteral("utf8.txt")));
  WriteBytes(utf8, "005 0 9 04 N\r\n21341\r\n44444\r\n單元\r\n甲班0121341\r\n乙班0221140\r\n");
  // 禮 and 蘇 in Big5 are C2 A7 and C4 AC: well-formed UTF-8 as well.
  const fs::path lookalike = ToPath(dir.filePath(QStringLiteral("lookalike.txt")));
  WriteBytes(lookalike,
             "005 0 9 04 N\r\n21341\r\n44444\r\n\xC2\xA7\r\n\xC4\xAC"
             "0121341\r\n\xC2\xA7"
             "0221140\r\n");
  const struct {
    fs::path file;
    QString notice;
  } runs[] = {
      {Example("class40.txt"), ""},
      {utf8, "資料檔以 UTF-8 讀入並轉成 Big5"},
      {lookalike,
       "資料檔以 Big5 讀入（它也是有效的 UTF-8）；若它是 UTF-8，請存成含 BOM 的 UTF-8 再分析"},
      {Example("class40.txt"), ""},
  };
  Window w;
  for (const auto& run : runs) {
    w.Run(run.file);
    QCOMPARE(StateOf(*w.Main), QStringLiteral("view shown full, bar hidden, commands on"));
    const QString shown = w.Main->statusBar()->currentMessage();
    QCOMPARE(shown, run.notice);
  }
}

void MainWindowTest::reportFontIsTwoColumnsPerChineseCharacter() {
  Window w;
  const QFont font = w.Main->ReportView->font();
  QCOMPARE(QFontInfo(font).pixelSize(), 16);
  QVERIFY2(QStringList({"AR PL UMing TW MBE", "AR PL UMing TW", "Noto Sans Mono CJK TC"})
               .contains(QFontInfo(font).family()),
           qPrintable(QFontInfo(font).family()));
  const QFontMetrics metrics(font);
  const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
  QVERIFY(digit > 0);
  QCOMPARE(metrics.horizontalAdvance(QStringLiteral("中")), 2 * digit);
  // A banner line is 56 bytes of code page 950, three of its characters Chinese.
  const QString title = QString::fromStdString(ToUtf8(BannerLines()[1]));
  QCOMPARE(metrics.horizontalAdvance(title), 56 * digit);
}

void MainWindowTest::screenshotAfterARun() {
  Window w;
  w.Main->resize(1000, 700);
  w.Run(Example("class40.txt"));
  const QPixmap shot = w.Main->grab();
  const QString path = kOutput + QStringLiteral("/main_window_class40.png");
  QVERIFY(shot.save(path));
  const QImage image = shot.toImage();
  QCOMPARE(image.size(), w.Main->size() * image.devicePixelRatio());

  // The view shows the report from its first line, one report line to a row
  // of text, each drawn in the report face to its last character and no
  // further: ink reaches the width its text takes, within one character.
  const QPlainTextEdit& view = *w.Main->ReportView;
  const QImage shown = view.viewport()->grab().toImage();
  const double scale = shown.devicePixelRatio();
  const QRgb background = view.palette().color(QPalette::Base).rgb();
  const QFontMetrics metrics(view.font());
  const int character = metrics.horizontalAdvance(QStringLiteral("中"));
  const Lines& report = w.Main->Report();
  int rows = 0;
  for (int line = 0; line < static_cast<int>(report.size()); ++line) {
    const QRect at = view.cursorRect(QTextCursor(view.document()->findBlockByNumber(line)));
    if (at.bottom() >= view.viewport()->height()) break;
    QString text = QString::fromStdString(ToUtf8(report[line]));
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    const int width = metrics.horizontalAdvance(text);
    if (at.left() + width > view.viewport()->width()) continue;  // runs past the view
    int ink_end = at.left();  // past the rightmost drawn pixel of the row
    for (int y = qRound(at.top() * scale); y < qRound((at.bottom() + 1) * scale); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) != background) ink_end = std::max(ink_end, qRound((x + 1) / scale));
      }
    }
    QVERIFY2(ink_end <= at.left() + width + 1 && ink_end >= at.left() + width - character,
             qPrintable(QStringLiteral("line %1 \"%2\": ink to %3, text to %4")
                            .arg(line + 1)
                            .arg(text)
                            .arg(ink_end)
                            .arg(at.left() + width)));
    ++rows;
  }
  QVERIFY2(rows >= 20, qPrintable(QString::number(rows)));
}

void MainWindowTest::editorCommandsStartTheEditorWithThePathAsOneArgument() {
  const QByteArray visual = qgetenv("VISUAL");
  qputenv("VISUAL", "gedit --new-window");
  QTemporaryDir dir;
  QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("a folder"))));
  const fs::path odd = ToPath(dir.filePath(QStringLiteral("a folder/it's \"data\" $1.txt")));
  WriteBytes(odd, "003 0 9 02 N\r\n");
  Window w;
  w.Trigger(kNewFile);
  w.Trigger(kOpenFile);  // the dialog cancelled: nothing starts
  w.Dialogs->DataFile = odd;
  w.Trigger(kOpenFile);
  if (visual.isNull()) {
    qunsetenv("VISUAL");
  } else {
    qputenv("VISUAL", visual);
  }

  const std::vector<ProgramCall> expected = {
      {"gedit", {"--new-window"}},
      {"gedit", {"--new-window", odd.string()}},
  };
  QVERIFY(w.Starter->Calls == expected);
}

void MainWindowTest::aboutDialogAndOpenChart() {
  Window w;
  int charts = 0;
  w.Main->ShowChartWindow = [&] { ++charts; };
  w.Trigger(kAbout);
  w.Trigger(kOpenChart);
  w.Run(Example("sp4.txt"));
  w.Trigger(kOpenChart);
  QCOMPARE(charts, 2);

  // The About dialog as the user reads it, each line whole, and its button
  // closes it.
  QCOMPARE(w.Dialogs->ModalTitles, QStringList{"關於我們"});
  const QStringList about = {
      "VODEZA for WINDOWS 程式  2.0 版",  "聯絡電話: (02) 2700-0000",
      "聯絡信箱: contact@vodeza.example", "技術支援: (02) 2700-0001",
      "支援信箱: support@vodeza.example", "https://vodeza.example/",
      "2026 VODEZA 開發小組 版權所有",    "[關閉視窗]",
  };
  QCOMPARE(w.Dialogs->ModalLines, about);
  QCOMPARE(w.Dialogs->UnfitLines, QStringList{});
  QVERIFY(w.Dialogs->ModalClosed);
}

// The fault this guards against: a cancelled choice emptied the report while
// Save stayed on, and saving then wrote an empty file over an existing one.
void MainWindowTest::cancelledChoiceNeverSavesAnEmptyReport() {
  QTemporaryDir dir;
  const fs::path out = ToPath(dir.filePath(QStringLiteral("kept.out")));
  WriteBytes(out, "an earlier report\r\n");
  Window w;
  // Idle: nothing to save or print, even when the commands are called.
  QVERIFY(!w.Command(kSaveResult)->isEnabled() && !w.Command(kPrintResult)->isEnabled());
  w.Dialogs->ReportFile = out;
  w.Main->SaveResult();
  w.Main->PrintResult();
  QCOMPARE(ReadAll(out), QByteArray("an earlier report\r\n"));
  QVERIFY(w.Dialogs->PrintPresets.empty());

  w.Run(Example("unit5.txt"));
  const Lines report = w.Main->Report();
  w.Run(std::nullopt);
  QCOMPARE(w.Main->Report(), report);
  QCOMPARE(w.Main->ReportView->toPlainText(), ReportText(report));
  w.Trigger(kSaveResult);
  QCOMPARE(ReadAll(out), QByteArray::fromStdString(JoinCrLf(report)));

  w.Trigger(kLeaveRun);
  QVERIFY(!w.Command(kSaveResult)->isEnabled() && !w.Command(kPrintResult)->isEnabled());
}

void MainWindowTest::errorMessageGivesTheReason_data() {
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QString>("reason");
  QTest::addColumn<bool>("readable");  // false: the file cannot be read, the reason alone shows
  QTest::newRow("letter among the answers")
      << QByteArray(
             "004 0 9 06 N\r\n1234\r\n4444\r\nletters\r\nS000011234\r\n"
             "S000021a34\r\nS000031214\r\nS000044321\r\n")
      << QStringLiteral("第 6 行第 2 題的作答不是數字") << true;
  QTest::newRow("ID length not a number")
      << QByteArray("004 0 9 x6 N\r\n1234\r\n4444\r\nid\r\nS000011234\r\n")
      << QStringLiteral("第 1 行第 9 至 10 欄的身分代碼長度不是整數") << true;
  QTest::newRow("header lines missing")
      << QByteArray("004 0 9 06 N\r\n1234\r\n")
      << QStringLiteral("分析資料檔只有 2 行，缺少第 3 行") << true;
  QTest::newRow("UTF-8 character without a Big5 form")
      << QByteArray(
             "\xEF\xBB\xBF"
             "004 0 9 06 N\r\n1234\r\n4444\r\nemoji\r\nS0\xF0\x9F\x98\x80"
             "011234\r\n")
      << QStringLiteral("第 5 行第 3 個字 😀 (U+1F600) 沒有 Big5 字碼") << false;
}

void MainWindowTest::errorMessageGivesTheReason() {
  QFETCH(QByteArray, data);
  QFETCH(QString, reason);
  QFETCH(bool, readable);
  QTemporaryDir dir;
  const fs::path file = ToPath(dir.filePath(QStringLiteral("bad.txt")));
  WriteBytes(file, data.toStdString());
  Window w;
  w.Run(file);
  if (readable) {
    QCOMPARE(w.Dialogs->Errors, QStringList{QString::fromStdString(RunErrorMessage()) +
                                            QStringLiteral("\n\n原因:") + reason});
    QCOMPARE(StateOf(*w.Main), QStringLiteral("view shown full, bar hidden, commands on"));
  } else {
    QCOMPARE(w.Dialogs->Errors, QStringList{reason});
  }
}

void MainWindowTest::viewStaysPutWhileAMessageBoxIsOpen_data() {
  QTest::addColumn<QString>("file");
  QTest::newRow("save offer") << "class40.txt";
  QTest::newRow("completion message") << "examinees51";
}

void MainWindowTest::viewStaysPutWhileAMessageBoxIsOpen() {
  QFETCH(QString, file);
  QTemporaryDir dir;
  Window w;
  QVERIFY(w.exposed);
  // Tall enough for the header: the view then follows the growing report.
  w.Main->resize(900, 1400);
  QList<int> at_box;
  w.Dialogs->WhileBoxIsOpen = [&] {
    QApplication::processEvents();
    at_box << w.Main->ReportView->verticalScrollBar()->value();
  };
  w.Run(file.endsWith(QLatin1String(".txt")) ? Example(file.toUtf8().constData())
                                             : MakeDataFile(dir, file));
  QApplication::processEvents();
  QCOMPARE(at_box.size(), 1);
  QCOMPARE(at_box.constFirst(), w.Main->ReportView->verticalScrollBar()->value());
}

void MainWindowTest::ctrlHomeAndCtrlEndReachTheEnds() {
  Window w;
  w.Run(Example("class40.txt"));
  QScrollBar* bar = w.Main->ReportView->verticalScrollBar();
  QVERIFY(bar->maximum() > 0);
  QCOMPARE(bar->value(), 0);
  QTest::keyClick(w.Main->ReportView, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(bar->value(), bar->maximum());
  QTest::keyClick(w.Main->ReportView, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(bar->value(), 0);
}

void MainWindowTest::findsInTheReport() {
  // An examinee's ID from the data file, as the report shows it.
  const std::string data = ReadFileBytes(Example("class40.txt"));
  const Lines lines = SplitLines(data, 100);
  const QString id = QString::fromStdString(ToUtf8(lines[20].substr(0, 6)));

  Window w;
  w.Run(Example("class40.txt"));
  QTextCursor cursor;
  QList<int> found;  // the block of each match, in turn
  auto find = [&](QAction* action) {
    action->trigger();
    cursor = w.Main->ReportView->textCursor();
    found << (cursor.hasSelection() ? cursor.blockNumber() : -1);
  };
  w.Dialogs->FindText = id;
  find(w.Command(kFind));
  QCOMPARE(cursor.selectedText(), id);
  int matches = 0;
  for (const auto& line : w.Main->Report())
    matches += ToUtf8(line).find(id.toStdString()) != std::string::npos;
  QVERIFY(matches >= 2);
  for (int i = 1; i < matches; ++i) find(w.Command(kFindNext));
  for (int i = 1; i < matches; ++i) QVERIFY(found[i] > found[i - 1]);
  find(w.Command(kFindNext));  // from the top again
  QCOMPARE(found.constLast(), found.constFirst());
  QCOMPARE(w.Dialogs->FindOffers, QStringList{QString()});

  // Not found: the selection stays, the status bar says so.
  w.Dialogs->FindText = QStringLiteral("不在報表中");
  find(w.Command(kFind));
  QCOMPARE(cursor.selectedText(), id);
  QVERIFY(w.Main->statusBar()->currentMessage().contains(QStringLiteral("找不到「不在報表中」")));
  QCOMPARE(w.Dialogs->FindOffers.constLast(), id);

  // A cancelled find changes nothing; Ctrl+F and F3 are the keys.
  w.Dialogs->FindText.reset();
  find(w.Command(kFind));
  QCOMPARE(cursor.selectedText(), id);
  QCOMPARE(w.Command(kFind)->shortcut(), QKeySequence(QKeySequence::Find));
  QCOMPARE(w.Command(kFindNext)->shortcut(), QKeySequence(Qt::Key_F3));
}

void MainWindowTest::recentFilesRunAgainAndAreKept() {
  QTemporaryDir dir;
  Window w;
  w.Run(Example("unit5.txt"));
  w.Run(Example("sp4.txt"));
  QList<QAction*> recent = w.Command(kRecentFiles)->menu()->actions();
  QVERIFY(recent.size() >= 2);
  QVERIFY(recent[0]->text().endsWith(QStringLiteral("/sp4.txt")));
  QVERIFY(recent[1]->text().endsWith(QStringLiteral("/unit5.txt")));
  QVERIFY(recent[0]->text().startsWith(QStringLiteral("&1 ")));

  recent[1]->trigger();  // unit5.txt again, with no dialog
  w.Dialogs->DataFile.reset();
  QVERIFY(ToUtf8(w.Main->Report().front()).ends_with("/unit5.txt"));
  QVERIFY(
      w.Command(kRecentFiles)->menu()->actions()[0]->text().endsWith(QStringLiteral("/unit5.txt")));

  // A window opened later offers the same files.
  Window later;
  QCOMPARE(later.Command(kRecentFiles)->menu()->actions().size(),
           w.Command(kRecentFiles)->menu()->actions().size());
  QCOMPARE(later.Command(kRecentFiles)->menu()->actions()[1]->text(),
           w.Command(kRecentFiles)->menu()->actions()[1]->text());
}

void MainWindowTest::recentFileList_data() {
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("after");
  QTest::newRow("first") << QStringList{} << "/a" << QStringList{"/a"};
  QTest::newRow("new first") << QStringList{"/a", "/b"} << "/c" << QStringList{"/c", "/a", "/b"};
  QTest::newRow("again moves up") << QStringList{"/a", "/b", "/c"} << "/c"
                                  << QStringList{"/c", "/a", "/b"};
  QTest::newRow("eight kept, oldest dropped")
      << QStringList{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"} << "/9"
      << QStringList{"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"};
}

void MainWindowTest::recentFileList() {
  QFETCH(QStringList, before);
  QFETCH(QString, file);
  QFETCH(QStringList, after);
  QCOMPARE(WithRecentFile(before, file), after);
}

void MainWindowTest::fileDialogsStartInTheFolderLastUsed() {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("data folder"));
  QVERIFY(QDir().mkpath(folder));
  RememberFolderOf(folder + QStringLiteral("/class.txt"));
  QCOMPARE(LastFolder(), folder);
  // Every file dialog of the window starts there.
  QWidget parent;
  QtDialogs dialogs(&parent);
  QStringList started;
  auto look_and_cancel = [&] {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      started << dialog->directory().absolutePath();
      dialog->reject();
    });
  };
  look_and_cancel();
  QVERIFY(!dialogs.ChooseDataFile());
  look_and_cancel();
  QVERIFY(!dialogs.ChooseReportFile({}));
  QCOMPARE(started, QStringList({folder, folder}));
  QVERIFY(QDir(folder).removeRecursively());
  QCOMPARE(LastFolder(), QDir::currentPath());  // a folder that is gone
}

void MainWindowTest::droppedDataFileRuns() {
  Window w;
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Main.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Main.get(), &dropped);
    QApplication::processEvents();
    return true;
  };
  QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/class40.txt"))}));
  QVERIFY(!drop({QUrl::fromLocalFile(kExamples)}));  // a folder
  QVERIFY(w.Main->Report().empty());
  QVERIFY(drop({QUrl::fromLocalFile(kExamples + QStringLiteral("/unit5.txt"))}));
  QVERIFY(ToUtf8(w.Main->Report().front()).ends_with("/unit5.txt"));
  QCOMPARE(StateOf(*w.Main), QStringLiteral("view shown full, bar hidden, commands on"));
}

void MainWindowTest::printJobCarriesTheDataFileName() {
  QTemporaryDir dir;
  Window w;
  w.Run(Example("unit5.txt"));
  w.Dialogs->PdfFile = dir.filePath(QStringLiteral("report.pdf"));
  w.Trigger(kPrintResult);
  QCOMPARE(w.Dialogs->PrintTitles, QStringList{"unit5.txt"});
  QProcess pdfinfo;
  pdfinfo.start(QStringLiteral("pdfinfo"), {w.Dialogs->PdfFile});
  QVERIFY(pdfinfo.waitForFinished(30000));
  QVERIFY(QString::fromUtf8(pdfinfo.readAllStandardOutput())
              .contains(QRegularExpression(QStringLiteral("^Title: +unit5.txt$"),
                                           QRegularExpression::MultilineOption)));
}

void MainWindowTest::statusBarSaysWhereTheFileWent() {
  QTemporaryDir dir;
  Window w;
  w.Run(Example("unit5.txt"));
  QVERIFY(w.Main->statusBar()->currentMessage().isEmpty());
  const fs::path out = ToPath(dir.filePath(QStringLiteral("結果.out")));
  w.Dialogs->ReportFile = out;
  w.Trigger(kSaveResult);
  QCOMPARE(w.Main->statusBar()->currentMessage(), QStringLiteral("結果已儲存至 ") + ToQString(out));
  // A failed save says nothing there.
  w.Main->statusBar()->clearMessage();
  w.Dialogs->ReportFile = out / "no" / "such.out";
  w.Trigger(kSaveResult);
  QVERIFY(w.Main->statusBar()->currentMessage().isEmpty());
}

// The real save dialog: it suggests the data file's name, completes a typed
// name with its filter's extension and, with Qt's own question, asks before
// it replaces a file of the completed name.
void MainWindowTest::saveDialogCompletesTheNameAndAsksBeforeReplacing_data() {
  QTest::addColumn<QString>("typed");  // "": the name suggested
  QTest::addColumn<int>("filter");
  QTest::addColumn<bool>("exists");
  QTest::addColumn<bool>("replace");
  QTest::addColumn<QString>("saved");  // "": nothing chosen
  QTest::newRow("suggested") << "" << 0 << false << false << "class40.out";
  QTest::newRow("no extension") << "term 1" << 0 << false << false << "term 1.out";
  QTest::newRow("a text file") << "term 1.txt" << 0 << false << false << "term 1.txt";
  QTest::newRow("all files") << "term 1" << 1 << false << false << "term 1";
  QTest::newRow("existing, replaced") << "class40" << 0 << true << true << "class40.out";
  QTest::newRow("existing, kept") << "class40" << 0 << true << false << "";
}

void MainWindowTest::saveDialogCompletesTheNameAndAsksBeforeReplacing() {
  QFETCH(QString, typed);
  QFETCH(int, filter);
  QFETCH(bool, exists);
  QFETCH(bool, replace);
  QFETCH(QString, saved);
  QTemporaryDir dir;
  const fs::path source = ToPath(dir.filePath(QStringLiteral("class40.txt")));
  if (exists) WriteBytes(ToPath(dir.filePath(QStringLiteral("class40.out"))), "old\r\n");
  QWidget parent;
  QtDialogs dialogs(&parent);
  QString suggested, question, asker;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    suggested = name->text();
    if (filter != 0) dialog->selectNameFilter(dialog->nameFilters().value(filter));
    if (!typed.isEmpty()) name->setText(typed);
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      question = box->text();
      asker = box->windowTitle();
      box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible()) dialog->reject();
  });
  const auto chosen = dialogs.ChooseReportFile(source);
  QCOMPARE(suggested, QStringLiteral("class40.out"));
  // Qt's own question, in Chinese where Qt's translations are installed.
  const QString own =
      QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
  QCOMPARE(question, exists ? own.arg(QStringLiteral("class40.out")) : QString());
  // Asked by the dialog itself, which stays open on 否.
  QCOMPARE(asker, exists ? QStringLiteral("儲存結果") : QString());
  QCOMPARE(chosen ? ToQString(chosen->filename()) : QString(), saved);
  if (chosen) QCOMPARE(ToQString(chosen->parent_path()), dir.path());
}

// Every box the window shows carries the window's caption and Chinese
// buttons; Enter gives the answer the question names as its default.
void MainWindowTest::boxesCarryTheCaptionAndChineseButtons_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QStringList>("buttons");  // sorted
  QTest::addColumn<QString>("enter");        // the button Enter presses
  QTest::newRow("message") << "message" << QStringList{"確定"} << "確定";
  QTest::newRow("error") << "error" << QStringList{"確定"} << "確定";
  QTest::newRow("question, Yes the default")
      << "yes" << QStringList{"否(&N)", "是(&Y)"} << "是(&Y)";
  QTest::newRow("question, No the default") << "no" << QStringList{"否(&N)", "是(&Y)"} << "否(&N)";
}

void MainWindowTest::boxesCarryTheCaptionAndChineseButtons() {
  QFETCH(QString, kind);
  QFETCH(QStringList, buttons);
  QFETCH(QString, enter);
  QWidget parent;
  QtDialogs dialogs(&parent);
  QString caption;
  QStringList shown;
  QString pressed;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    caption = box->windowTitle();
    for (QAbstractButton* button : box->buttons()) shown << button->text();
    if (box->defaultButton() != nullptr) pressed = box->defaultButton()->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  bool answer = false;
  if (kind == QLatin1String("message")) {
    dialogs.ShowMessage(QStringLiteral("計算完畢，請按鍵後離開"));
  } else if (kind == QLatin1String("error")) {
    dialogs.ShowError(QStringLiteral("無法儲存結果檔"));
  } else {
    answer = dialogs.AskYesNo(QStringLiteral("是否要儲存學生與試題雙向表"), kind == "yes");
  }
  shown.sort();
  QCOMPARE(caption, QStringLiteral("VODEZA for WINDOWS程式2.0版"));
  QCOMPARE(shown, buttons);
  QCOMPARE(pressed, enter);
  QCOMPARE(answer, kind == QLatin1String("yes"));
}

// A data file that cannot be read, chosen or from the recent list, is told
// in Chinese with its name and changes nothing; a file that is gone leaves
// the recent list.
void MainWindowTest::aFileThatCannotBeReadKeepsTheReport() {
  QTemporaryDir dir;
  const fs::path later = ToPath(dir.filePath(QStringLiteral("later.txt")));
  WriteBytes(later, ReadBytes(Example("sp4.txt")));
  Window w;
  w.Run(later);
  w.Run(Example("class40.txt"));
  const Lines report = w.Main->Report();
  const QString state = StateOf(*w.Main);
  const auto recent = [&] {
    QStringList files;
    for (const QAction* action : w.Command(kRecentFiles)->menu()->actions())
      files << action->text();
    return files.join(QLatin1Char('\n'));
  };
  QVERIFY(recent().contains(QStringLiteral("/later.txt")));

  fs::remove(later);
  QAction* entry = nullptr;
  for (QAction* action : w.Command(kRecentFiles)->menu()->actions()) {
    if (action->text().endsWith(QStringLiteral("/later.txt"))) entry = action;
  }
  QVERIFY(entry != nullptr);
  entry->trigger();
  QCOMPARE(w.Dialogs->Errors, QStringList{QStringLiteral("找不到分析資料檔\n") + ToQString(later)});
  QCOMPARE(w.Main->Report(), report);
  QCOMPARE(w.Main->ReportView->toPlainText(), ReportText(report));
  QCOMPARE(StateOf(*w.Main), state);
  QVERIFY(!recent().contains(QStringLiteral("/later.txt")));
  QVERIFY(recent().contains(QStringLiteral("/class40.txt")));

  // A folder is no data file: told, and kept on no list.
  w.Dialogs->Errors.clear();
  w.Run(ToPath(dir.path()));
  QCOMPARE(
      w.Dialogs->Errors,
      QStringList{
          QStringLiteral("無法讀取分析資料檔\n%1\n原因：這是資料夾，不是檔案").arg(dir.path())});
  QCOMPARE(w.Main->Report(), report);
  const fs::path out = ToPath(dir.filePath(QStringLiteral("kept.out")));
  w.Dialogs->ReportFile = out;
  w.Trigger(kSaveResult);
  QCOMPARE(ReadAll(out), QByteArray::fromStdString(JoinCrLf(report)));
}

void MainWindowTest::printingWithoutAPrinterOffersAPdfFile_data() {
  QTest::addColumn<bool>("answerYes");
  QTest::addColumn<bool>("chooseFile");
  QTest::newRow("PDF file") << true << true;
  QTest::newRow("declined") << false << true;
  QTest::newRow("file dialog cancelled") << true << false;
}

void MainWindowTest::printingWithoutAPrinterOffersAPdfFile() {
  QFETCH(bool, answerYes);
  QFETCH(bool, chooseFile);
  QTemporaryDir dir;
  const fs::path pdf = ToPath(dir.filePath(QStringLiteral("unit5.pdf")));
  Window w;
  w.Run(Example("unit5.txt"));
  w.Dialogs->Questions.clear();
  w.Dialogs->Printer = false;
  w.Dialogs->AnswerYes = answerYes;
  if (chooseFile) w.Dialogs->PdfFileChosen = pdf;
  w.Trigger(kPrintResult);
  QCOMPARE(w.Dialogs->Questions, QStringList{"沒有可用的印表機。\n要把報表列印成 PDF 檔嗎？"});
  // Nor is there a printer to set up.
  w.Trigger(QStringLiteral("列印設定(&S)"));
  QCOMPARE(w.Dialogs->Messages,
           QStringList{"沒有可用的印表機。\n列印結果時可以改為列印成 PDF 檔。"});
  QVERIFY(w.Dialogs->PrintPresets.empty());
  const bool printed = answerYes && chooseFile;
  QCOMPARE(fs::exists(pdf), printed);
  if (!printed) return;
  QCOMPARE(w.Dialogs->Sources, std::vector<fs::path>{Example("unit5.txt")});
  QCOMPARE(w.Main->statusBar()->currentMessage(),
           QStringLiteral("報表已列印成 PDF 檔 ") + ToQString(pdf));
  QProcess pdftotext;
  pdftotext.start(QStringLiteral("pdftotext"), {ToQString(pdf), QStringLiteral("-")});
  QVERIFY(pdftotext.waitForFinished(30000));
  const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
  QVERIFY2(text.contains(QStringLiteral("第1頁")), qPrintable(text));

  // A printer found later is printed on again, not the file.
  w.Dialogs->Printer = true;
  w.Dialogs->CancelPrint = true;
  w.Trigger(kPrintResult);
  QCOMPARE(w.Dialogs->PrintPresets.size(), size_t(1));
}

// 匯出資料 writes the JSON document or either CSV table with the bytes
// vodeza-cli analyze writes for the same data file.
void MainWindowTest::exportsMatchTheCommandLine_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("cliFile");
  QTest::newRow("JSON") << int(ExportFormat::kJson) << "run.json";
  QTest::newRow("students") << int(ExportFormat::kStudentsCsv) << "csv/students.csv";
  QTest::newRow("items") << int(ExportFormat::kItemsCsv) << "csv/items.csv";
}

void MainWindowTest::exportsMatchTheCommandLine() {
  QFETCH(int, format);
  QFETCH(QString, cliFile);
  QTemporaryDir dir;
  AnalyzeOptions options;
  options.DataFile = Example("class40.txt");
  options.ReportFile = ToPath(dir.filePath(QStringLiteral("run.out")));
  options.JsonFile = ToPath(dir.filePath(QStringLiteral("run.json")));
  options.CsvFolder = ToPath(dir.filePath(QStringLiteral("csv")));
  std::ostringstream errors;
  AnalyzeFile(options, "2026/1/1 8:00:00", errors);

  Window w;
  w.Run(Example("class40.txt"));
  w.Dialogs->ExportFile = ToPath(dir.filePath(QStringLiteral("window.export")));
  w.Dialogs->ExportAs = static_cast<ExportFormat>(format);
  w.Trigger(kExportData);
  QCOMPARE(w.Dialogs->Sources, std::vector<fs::path>{Example("class40.txt")});
  QCOMPARE(ReadAll(*w.Dialogs->ExportFile), ReadAll(ToPath(dir.filePath(cliFile))));
  QCOMPARE(w.Main->statusBar()->currentMessage(),
           QStringLiteral("資料已匯出至 ") + ToQString(*w.Dialogs->ExportFile));
}

// 匯出資料's workbook holds every sheet of the one vodeza-cli analyze --xlsx
// writes, cell for cell (the two differ in their creation time alone).
void MainWindowTest::exportedWorkbookHoldsTheCommandLinesSheets() {
  QTemporaryDir dir;
  AnalyzeOptions options;
  options.DataFile = Example("class40.txt");
  options.ReportFile = ToPath(dir.filePath(QStringLiteral("run.out")));
  options.XlsxFile = ToPath(dir.filePath(QStringLiteral("run.xlsx")));
  std::ostringstream errors;
  AnalyzeFile(options, "2026/1/1 8:00:00", errors);

  Window w;
  w.Run(Example("class40.txt"));
  w.Dialogs->ExportFile = ToPath(dir.filePath(QStringLiteral("window.xlsx")));
  w.Dialogs->ExportAs = ExportFormat::kWorkbook;
  w.Trigger(kExportData);
  const std::string window = ReadBytes(*w.Dialogs->ExportFile);
  const std::string command_line = ReadBytes(*options.XlsxFile);
  QVERIFY(LooksLikeWorkbook(window));
  const auto cells = [](const std::string& bytes, const char* sheet) {
    const Table table = ReadWorkbook(bytes, sheet);
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : table.Rows) {
      rows.emplace_back();
      for (const auto& cell : row) rows.back().push_back(CellUtf8(table, cell));
    }
    return rows;
  };
  for (const char* sheet : {"摘要", "學生", "試題", "選項", "Rasch 試題", "Rasch 學生", "S-P 表",
                            "非預期作答", "說明"}) {
    const auto rows = cells(command_line, sheet);
    QVERIFY2(rows.size() > 1, sheet);
    QVERIFY2(cells(window, sheet) == rows, sheet);
  }
}

// 設定細目表 takes the blueprint for the data file of the report shown (or one
// chosen first when there is none), runs that file again with it and keeps it
// for the file while the window is open: the HTML export holds the section of
// learning objectives, also after the file is run again, and another file has
// none. A table with a fault is told with its row; one that does not fit the
// data file is told by the run and not kept.
void MainWindowTest::blueprintIsKeptForItsDataFile() {
  QTemporaryDir dir;
  Window w;
  const auto page = [&] {
    w.Dialogs->HtmlFile = ToPath(dir.filePath(QStringLiteral("page.html")));
    w.Trigger(kExportHtml);
    return ReadAll(*w.Dialogs->HtmlFile);
  };
  const auto has_objectives = [&] { return page().contains("id=\"objectives\""); };
  w.Dialogs->DataFile = Example("class40.txt");
  w.Dialogs->BlueprintFile = Example("class40-blueprint.csv");
  w.Trigger(kSetBlueprint);
  QCOMPARE(w.Main->statusBar()->currentMessage(),
           QStringLiteral("細目表 class40-blueprint.csv 已設定給 class40.txt"));
  QVERIFY(has_objectives());
  w.Run(Example("class40.txt"));
  QVERIFY(has_objectives());
  w.Run(Example("unit5.txt"));
  QVERIFY(!has_objectives());
  QVERIFY(w.Dialogs->Errors.isEmpty());

  const struct {
    const char* table;
    QString error;
  } faults[] = {
      {"題號,單元\n1,A\n1,B\n", QStringLiteral("細目表第 3 列：第 1 題重複了 (第 2 列也有)")},
      {"題號,單元\n1,A\n31,B\n",
       QStringLiteral("細目表與分析資料檔不合\n細目表第 3 列：第 31 題不在測驗之內 (測驗是第 1 至 "
                      "30 題)")},
  };
  w.Run(Example("class40.txt"));
  for (const auto& fault : faults) {
    const fs::path table = ToPath(dir.filePath(QStringLiteral("fault.csv")));
    std::ofstream(table, std::ios::binary) << fault.table;
    w.Dialogs->BlueprintFile = table;
    w.Trigger(kSetBlueprint);
    QVERIFY(!w.Dialogs->Errors.isEmpty());
    QCOMPARE(w.Dialogs->Errors.constLast(), fault.error);
  }
  w.Run(Example("class40.txt"));
  QVERIFY(has_objectives());  // the blueprint set first
}

// The empty window says what to do first, until there is a report, and again
// after 離開執行.
void MainWindowTest::idleWindowSaysWhatToDoFirst() {
  Window w;
  const QString hint = QStringLiteral(
      "請從「執行 > 選擇檔案」選擇分析資料檔，或從「檔案 > 匯入試題作答表」匯入，"
      "也可以直接把資料檔拖進這個視窗。");
  QVERIFY(w.Main->IdleHint->isVisible());
  QCOMPARE(w.Main->IdleHint->text(), hint);
  QVERIFY(!w.Main->IncompleteNotice->isVisible());
  w.Run(Example("unit5.txt"));
  QVERIFY(!w.Main->IdleHint->isVisible());
  w.Trigger(kLeaveRun);
  QVERIFY(w.Main->IdleHint->isVisible());
}

// Without an editor to name, 開啟新檔 makes the new file where the user says
// and hands it to the desktop's opener; with neither, both commands say so.
void MainWindowTest::editorWhereThereIsNone_data() {
  QTest::addColumn<QStringList>("onPath");
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("started");  // the program and its arguments; "" for none
  QTest::addColumn<QString>("error");
  const QString none = QStringLiteral(
      "找不到文字編輯器。\n請安裝文字編輯器（例如 gedit、Kate 或 Mousepad），"
      "或把環境變數 VISUAL 設為編輯器的名稱。");
  QTest::newRow("new file, a windowed editor")
      << QStringList{"mousepad", "xdg-open"} << kNewFile << "mousepad"
      << "";
  QTest::newRow("new file, the desktop's opener")
      << QStringList{"xdg-open"} << kNewFile << "xdg-open NEW"
      << "";
  QTest::newRow("new file, nothing") << QStringList{} << kNewFile << "" << none;
  QTest::newRow("data file, the desktop's opener")
      << QStringList{"xdg-open"} << kOpenFile << "xdg-open DATA"
      << "";
  QTest::newRow("data file, nothing") << QStringList{} << kOpenFile << "" << none;
}

void MainWindowTest::editorWhereThereIsNone() {
  QFETCH(QStringList, onPath);
  QFETCH(QString, command);
  QFETCH(QString, started);
  QFETCH(QString, error);
  QTemporaryDir dir;
  const QString bin = dir.filePath(QStringLiteral("bin"));
  QVERIFY(QDir().mkpath(bin));
  for (const QString& program : onPath) {
    QFile tool(bin + QLatin1Char('/') + program);
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
  }
  const fs::path data = ToPath(dir.filePath(QStringLiteral("class.txt")));
  WriteBytes(data, "003 0 9 02 N\r\n");
  const fs::path made = ToPath(dir.filePath(QStringLiteral("新資料檔.txt")));
  const QByteArray path = qgetenv("PATH"), visual = qgetenv("VISUAL"), editor = qgetenv("EDITOR");
  qputenv("PATH", bin.toLocal8Bit());
  qunsetenv("VISUAL");
  qunsetenv("EDITOR");
  Window w;
  w.Dialogs->DataFile = data;
  w.Dialogs->NewDataFile = made;
  w.Trigger(command);
  qputenv("PATH", path);
  if (!visual.isNull()) qputenv("VISUAL", visual);
  if (!editor.isNull()) qputenv("EDITOR", editor);

  QStringList calls;
  for (const ProgramCall& call : w.Starter->Calls) {
    QStringList words{QString::fromStdString(call.Program)};
    for (const auto& argument : call.Arguments) {
      words << (fs::path(argument) == made   ? QStringLiteral("NEW")
                : fs::path(argument) == data ? QStringLiteral("DATA")
                                             : QString::fromStdString(argument));
    }
    calls << words.join(QLatin1Char(' '));
  }
  QCOMPARE(calls, started.isEmpty() ? QStringList{} : QStringList{started});
  QCOMPARE(w.Dialogs->Errors, error.isEmpty() ? QStringList{} : QStringList{error});
  // The new file is made, empty, only for the desktop's opener.
  QCOMPARE(fs::exists(made), started == QLatin1String("xdg-open NEW"));
  if (fs::exists(made)) QCOMPARE(fs::file_size(made), uintmax_t{0});
}

// 開啟舊檔 on a Big5 data file gives the editor its UTF-8 copy and says so.
void MainWindowTest::aBig5FileIsEditedAsItsUtf8Copy() {
  QTemporaryDir dir;
  const fs::path data = ToPath(dir.filePath(QStringLiteral("class40.txt")));
  WriteBytes(data, ReadBytes(Example("class40.txt")));
  const fs::path copy = ToPath(dir.filePath(QStringLiteral("class40-UTF8.txt")));
  const QByteArray visual = qgetenv("VISUAL");
  qputenv("VISUAL", "gedit");
  Window w;
  w.Dialogs->DataFile = data;
  w.Trigger(kOpenFile);
  if (visual.isNull()) {
    qunsetenv("VISUAL");
  } else {
    qputenv("VISUAL", visual);
  }
  const std::vector<ProgramCall> expected = {{"gedit", {copy.string()}}};
  QVERIFY(w.Starter->Calls == expected);
  QCOMPARE(w.Dialogs->Messages.size(), 1);
  QVERIFY2(w.Dialogs->Messages[0].startsWith(
               QStringLiteral("「class40.txt」是 Big5 編碼，一般的文字編輯器會把中文顯示成亂碼，"
                              "所以開啟的是它的 UTF-8 複本：\n") +
               ToQString(copy)),
           qPrintable(w.Dialogs->Messages[0]));
  // The copy is analysed as the file itself.
  w.Run(data);
  const Lines original = w.Main->Report();
  w.Run(copy);
  QCOMPARE(Lines(w.Main->Report().begin() + 2, w.Main->Report().end()),
           Lines(original.begin() + 2, original.end()));
  QCOMPARE(w.Main->statusBar()->currentMessage(), QStringLiteral("資料檔以 UTF-8 讀入並轉成 Big5"));
}

// What Qt's file dialogs show that its Traditional Chinese leaves in English.
void MainWindowTest::qtTextsLeftInEnglishAreCompleted() {
  QTranslator* texts = NewQtTextsInChinese(nullptr);
  QCoreApplication::installTranslator(texts);
  const QString folder =
      QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
  const QString bytes = QCoreApplication::translate("QLocale", "%n byte(s)", "", 512);
  const QString other = QCoreApplication::translate("QFileDialog", "Not one of them");
  QCoreApplication::removeTranslator(texts);
  delete texts;
  QCOMPARE(folder, QStringLiteral("資料夾"));
  QCOMPARE(bytes, QStringLiteral("512 位元組"));
  QCOMPARE(other, QStringLiteral("Not one of them"));
}

void MainWindowTest::noLanguageChosen_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<bool>("none");
  QTest::newRow("unset") << "" << true;
  QTest::newRow("C") << "C" << true;
  QTest::newRow("C.UTF-8") << "C.UTF-8" << true;
  QTest::newRow("POSIX") << "POSIX" << true;
  QTest::newRow("Taiwan") << "zh_TW.UTF-8" << false;
  QTest::newRow("English") << "en_US.UTF-8" << false;
}

void MainWindowTest::noLanguageChosen() {
  QFETCH(QString, locale);
  QFETCH(bool, none);
  QCOMPARE(ChoosesNoLanguage(locale.toStdString()), none);
}

void MainWindowTest::qtTranslationForTheLocale_data() {
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("file");
  QTest::newRow("Taiwan") << QLocale(QStringLiteral("zh_TW")) << "qtbase_zh_TW.qm";
  QTest::newRow("Japan") << QLocale(QStringLiteral("ja_JP")) << "qtbase_ja.qm";
  QTest::newRow("C locale") << QLocale::c() << "qtbase_zh_TW.qm";
  QTest::newRow("no translation") << QLocale(QLocale::Zulu, QLocale::SouthAfrica)
                                  << "qtbase_zh_TW.qm";
}

void MainWindowTest::qtTranslationForTheLocale() {
  QFETCH(QLocale, locale);
  QFETCH(QString, file);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_zh_TW.qm"))) {
    QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
  }
  QCOMPARE(QFileInfo(QtTranslationFile(locale, folder)).fileName(), file);
  QCOMPARE(QtTranslationFile(locale, QStringLiteral("/nonexistent")), QString());
}

}  // namespace vodeza

int main(int argc, char* argv[]) {
  // The recent files and the last folder go to a settings file of this run.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  vodeza::InstallFontSubstitutes();
  QApplication application(argc, argv);
  vodeza::InstallQtTranslations(application);
  vodeza::MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
