// The main window: the menus from which every command is reached, the report
// view and the progress bar of the analysis run.
//
// The window states, as the user sees them:
//   idle             view hidden and empty, bar hidden, Save/Print/Export/Leave off
//   running          view shown and filling, bar shown and moving
//   report shown     view holds the report, bar hidden, Save/Print/Export/Leave on
//   stopped by limit view holds the header, bar shown at 1, menu as before
// The handlers stay thin: the run is `RunAnalysis`, the paging is
// `PrintReport`, the file write is `WriteOutputFile`; the dialogs and the
// editor start go through `Dialogs` and `ProgramStarter`, which tests script.
#pragma once

#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "input/data_file.h"
#include "engine/run.h"
#include "app/dialogs.h"
#include "app/editor_command.h"

class QAction;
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
  QAction* Mspsave;
  QAction* Mspprint;
  QAction* Mspexport;
  QAction* Mspgraph;
  QAction* Mspexit;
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
  void MspgraphClick();
  void MspexitClick();
  void MaboutClick();

 private:
  class Host;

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
  RunResult last_run_;  // its context, for Export data
  std::size_t shown_lines_ = 0;
};

}  // namespace vodeza
