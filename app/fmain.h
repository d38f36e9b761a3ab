// The main window: the menus from which every command is reached, the report
// view and the progress bar of the analysis run.
//
// The window states, as the user sees them:
//   idle             view hidden and empty, bar hidden, Save/Print/Export/Leave off
//   running          view shown and filling, bar shown and moving
//   report shown     view holds the report, bar hidden, Save/Print/Export/Leave on
//   stopped by limit view holds the header, bar shown at 1, menu as before
// A data file is chosen before anything changes: a cancelled choice leaves the
// report and the menu as they were. Save and Print are never on while the
// report is empty. A run starts from Select file, from a recent file or from a
// data file dropped on the window.
// The handlers stay thin: the run is `RunAnalysis`, the paging is
// `PrintReport`, the file write is `WriteOutputFile`; the dialogs and the
// editor start go through `Dialogs` and `ProgramStarter`, which tests script.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/dialogs.h"
#include "app/editor_command.h"
#include "engine/engine.h"
#include "input/data_file.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;

namespace vodeza {

class TForm2;

// Maps the report face "細明體" to the installed faces in which a Chinese
// character is exactly two digits wide. Call once before the application
// starts.
void InstallFontSubstitutes();

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // Without arguments the window shows the platform's dialogs and starts
  // programs detached; tests pass scripted ones.
  explicit TForm1(std::unique_ptr<Dialogs> dialogs = nullptr,
                  std::unique_ptr<ProgramStarter> starter = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  // The report, in code page 950: the lines the view shows, saves and prints.
  const Lines& Report() const { return report_; }
  // The graph data lines of the last run (the two-way table).
  const Lines& Gdata() const { return gdata_; }

  // Runs the analysis of `file`, as Select file does once the file is chosen.
  // Does nothing while a run is under way.
  void RunFile(const std::filesystem::path& file);

  // Opens the chart window. The chart window (TForm3) is wired here at
  // start-up; until then Open chart does nothing.
  std::function<void()> ShowChartWindow;

  QPlainTextEdit* Eview;
  QProgressBar* ProgressBar1;
  TForm2* Form2;

  QMenu* Mfile;
  QAction* Mnew;
  QAction* Mopen;
  QAction* N3;
  QAction* Msetup;
  QAction* N1;
  QAction* Mexit;
  QMenu* Mcalc;
  QAction* Mspselect;
  QMenu* Mrecent;  // 開啟最近的檔案: the data files run last
  QAction* Mspsave;
  QAction* Mspprint;
  QAction* Mspexport;
  QAction* Msphtml;  // 匯出報告 (HTML): the page with plots, opened in the browser
  QAction* Mspgraph;
  QAction* Mspexit;
  QAction* FindSeparator;  // before the find commands
  QAction* Mfind;
  QAction* Mfindnext;
  QMenu* T1;
  QAction* Mabout;

 public slots:
  void MnewClick();
  void MopenClick();
  void MsetupClick();
  void MexitClick();
  void MspselectClick();
  void MspsaveClick();
  void MspprintClick();
  void MspexportClick();
  void MsphtmlClick();
  void MspgraphClick();
  void MspexitClick();
  void MfindClick();
  void MfindnextClick();
  void MaboutClick();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  class Host;

  void UpdateRecentMenu();
  // Selects the next match of find_text_ after the cursor, from the top
  // again at the end; says so on the status bar when there is none.
  void FindNext();

  void BuildMenu();
  void EnableReportCommands(bool enabled);
  // Brings the view up to date with the report: the run appends to the
  // report, the view follows at each progress point and message.
  void ShowReportSoFar();
  void StartEditor(const std::optional<std::filesystem::path>& file);

  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<ProgramStarter> starter_;
  std::unique_ptr<QPrinter> printer_;
  Lines report_;
  Lines gdata_;
  RunResult last_run_;               // its context, for Export data
  std::filesystem::path data_file_;  // of the report shown: the print job's title
  QString find_text_;
  bool running_ = false;
  std::size_t shown_lines_ = 0;
};

}  // namespace vodeza
