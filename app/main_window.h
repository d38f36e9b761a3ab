// The main window: the menus from which every command is reached, the report
// view and the progress bar of the analysis run.
//
// The window states, as the user sees them:
//   idle             view hidden and empty, a line saying what to do first,
//                    bar hidden, Save/Print/Export/Leave off
//   running          view shown and filling, bar shown and moving
//   report shown     view holds the report, bar hidden, Save/Print/Export/Leave on
//   stopped by limit view holds the header, bar shown at 1, menu as before
// A report the run did not finish (an error, a limit, text without a Big5
// form) keeps a line over it, 分析未完成 and the reason, and Save and Print
// ask first, 否 the default. A data file is chosen and read before anything
// changes: a cancelled choice or a file that cannot be read leaves the report
// and the menu as they were, and a file that is gone leaves the recent list.
// Save and Print are never on while the report is empty. A run starts from
// Select file, from a recent file or from a data file dropped on the window.
// The commands stay thin: the run is `RunAnalysis`, the paging is
// `PrintReport`, the files are written by `WriteOutputFile`; the dialogs and
// the editor start go through `Dialogs` and `ProgramStarter`, which tests
// script. The status bar says where each saved or printed file went.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/dialogs.h"
#include "app/editor_command.h"
#include "engine/engine.h"
#include "input/blueprint.h"
#include "input/data_file.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;

namespace vodeza {

class AboutDialog;

// Maps the report face "細明體" to the installed faces in which a Chinese
// character is exactly two digits wide. Call once before the application
// starts.
void InstallFontSubstitutes();

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Without arguments the window shows the platform's dialogs and starts
  // programs detached; tests pass scripted ones.
  explicit MainWindow(std::unique_ptr<Dialogs> dialogs = nullptr,
                      std::unique_ptr<ProgramStarter> starter = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The report, in code page 950: the lines the view shows, saves and prints.
  const Lines& Report() const { return report_; }
  // The graph data lines of the last run (the two-way table).
  const Lines& GraphData() const { return graph_data_; }

  // Runs the analysis of `file`, as Select file does once the file is chosen.
  // Does nothing while a run is under way.
  void RunFile(const std::filesystem::path& file);

  // Opens the chart window. The chart window is wired here at start-up; until
  // then Open chart does nothing.
  std::function<void()> ShowChartWindow;

  QLabel* IdleHint;            // what to do first, while there is no report
  QLabel* IncompleteNotice;    // 分析未完成 and the reason, over an incomplete report
  QPlainTextEdit* ReportView;  // the report, unwrapped, in the report face
  QProgressBar* ProgressBar;   // the run's progress, 0 to 100

 public slots:
  // 檔案 (File)
  void EditNewFile();   // 開啟新檔: the text editor on a new file
  void EditDataFile();  // 開啟舊檔: the text editor on a data file chosen
  void ImportTable();   // 匯入試題作答表: a table of answers saved as a data file, then run
  void SetUpPrinter();  // 列印設定
  void Quit();          // 離開系統
  // 執行 (Run)
  void SelectFile();      // 選擇檔案: a data file chosen and run
  void AnalyseClasses();  // 批次分析: many classes into one folder
  // 設定細目表: the blueprint of the data file of the report shown (or of
  // one chosen first), kept for that file while the window is open; the
  // file is run again with it.
  void SetBlueprint();
  void SaveResult();           // 儲存結果: the report as a file
  void PrintResult();          // 列印結果: the report on the printer, or as a PDF file
  void ExportData();           // 匯出資料: every figure as JSON, CSV or a workbook
  void ExportHtmlReport();     // 匯出報告 (HTML): the page with plots, opened in the browser
  void ExportStudentSheets();  // 匯出學生診斷單: one printed sheet a student, in the browser
  void OpenChart();            // 開啟圖檔: the chart window, its open dialog at once
  void LeaveRun();             // 離開執行: back to idle
  void Find();                 // 尋找: asks the text, then finds it
  void FindNext();             // 找下一個: the next match, or asks the text first
  // 其他 (Other)
  void ShowAbout();  // 關於我們

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Host;

  void BuildMenu();
  void UpdateRecentMenu();
  void EnableReportCommands(bool enabled);
  // Shows the line over the report, or the hint of the idle window, as the
  // report and its run stand.
  void ShowNotices();
  // Brings the view up to date with the report: the run appends to the
  // report, the view follows at each progress point and message.
  void ShowReportSoFar();
  // The environment the editor is chosen in.
  EditorEnvironment EditorSettings() const;
  // Starts `call`; says so when there is no editor or it cannot start.
  bool StartEditor(const std::optional<ProgramCall>& call);
  // Selects the next match of find_text_ after the cursor, from the top
  // again at the end; says so on the status bar when there is none.
  void SelectNextMatch();
  // True when the report is whole, or the user confirms doing `doing`
  // ("儲存", "列印") with an incomplete one.
  bool ConfirmIncomplete(std::string_view doing);
  // The steps every saved file takes: the bytes `contents` gives are written
  // to `file` (chosen, nothing when the dialog was cancelled) and the status
  // bar says `saved_to` and the file; a failed write shows `cannot_save`, the
  // file and the reason, and leaves an existing file whole. True when written.
  bool SaveFile(const std::optional<std::filesystem::path>& file, const QString& saved_to,
                std::string_view cannot_save, const std::function<std::string()>& contents);

  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<ProgramStarter> starter_;
  std::unique_ptr<QPrinter> printer_;
  AboutDialog* about_;

  QAction* save_result_action_;
  QAction* print_result_action_;
  QAction* export_data_action_;
  QAction* export_html_action_;
  QAction* export_sheets_action_;
  QAction* leave_run_action_;
  QAction* find_action_;
  QAction* find_next_action_;
  QMenu* recent_menu_;  // 開啟最近的檔案: the data files run last

  Lines report_;
  Lines graph_data_;
  RunResult last_run_;               // its context, for Export data
  std::filesystem::path data_file_;  // of the report shown: the print job's title, saved names
  // The blueprints set in this session, by data file.
  std::map<std::filesystem::path, std::shared_ptr<const Blueprint>> blueprints_;
  std::string incomplete_reason_;  // why the report shown is incomplete; empty when whole
  QString find_text_;
  bool running_ = false;
  std::size_t shown_lines_ = 0;
};

}  // namespace vodeza
