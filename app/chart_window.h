// The chart window (執行 > 開啟圖檔): opens a graph data file, draws its S-P chart on
// the window's picture and saves the picture as a BMP or PNG bitmap or as an
// SVG document, by the name's extension (the filter chosen adds its own to a
// name without one the window writes).
//
// The window is modal and maximised, and offers its open dialog as soon as it
// is shown; its caption names the file opened, and Esc does not close it. The
// picture holds the whole chart of the file opened, and is at least the
// frame's 800 x 600; each showing paints it white again and keeps its size.
// The window shows it in a scroll area at 100 %, fitted to the window, or
// zoomed in and out (Ctrl + wheel, Ctrl +/-); what is saved is always the
// picture itself, at 100 %, and the status bar says where it went. A failure
// while opening or drawing shows the run's error message, a failed save names
// the file and the reason; whatever was drawn stays.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "chart/chart_picture.h"
#include "input/data_file.h"

class QAction;
class QEvent;
class QKeyEvent;
class QLabel;
class QStatusBar;
class QScrollArea;
class QShowEvent;

namespace vodeza {

// The filters of the dialog that saves the picture, the first shown first
// and chosen by default, and the format each saves under its extension.
struct PictureFilter {
  const char* Filter;     // UTF-8
  const char* Extension;  // without the dot
  PictureFormat Format;
};
inline constexpr PictureFilter kPictureFilters[] = {
    {"圖形檔 (*.bmp)", "bmp", PictureFormat::kBmp},
    {"PNG 圖形檔 (*.png)", "png", PictureFormat::kPng},
    {"SVG 向量圖形檔 (*.svg)", "svg", PictureFormat::kSvg},
};

// What that dialog returns: the name and the filter chosen.
struct PictureFileChoice {
  std::filesystem::path Path;
  QString Filter;
};

// The file a choice saves and its format: a name whose extension is one of
// kPictureFilters' keeps it and takes its format; any other gets the chosen
// filter's extension (BMP's for a filter not among them).
struct PictureFile {
  std::filesystem::path Path;
  PictureFormat Format;
};
PictureFile PictureFileOf(const PictureFileChoice& choice);

// The zoom steps of the chart view: each step in or out scales by this factor,
// within these bounds.
inline constexpr double kZoomStep = 1.25;
inline constexpr double kMinZoom = 0.1;
inline constexpr double kMaxZoom = 8.0;

// `zoom` moved by `steps` zoom steps (negative: out), kept within the bounds.
double StepZoom(double zoom, int steps);

// The zoom at which `picture` fits whole into `area`.
double FitZoom(QSize picture, QSize area);

// The dialogs of the chart window, behind a seam so that tests can script them.
class ChartWindowDialogs {
 public:
  virtual ~ChartWindowDialogs() = default;
  // A graph data file to open ("圖形檔 (*.gds)"); nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseGraphDataFile(QWidget* parent) = 0;
  // Where and how to save the picture, offering kPictureFilters and a name
  // from `source` (the graph data file; none before one is opened); nothing
  // when cancelled. A real dialog has asked before it replaces a file.
  virtual std::optional<PictureFileChoice> ChoosePictureFile(
      QWidget* parent, const std::filesystem::path& source) = 0;
  // An error dialog with the error icon and one OK button.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The windows' file dialogs and the error box captioned as the main window's.
std::unique_ptr<ChartWindowDialogs> NewQtChartWindowDialogs();

class ChartWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ChartWindow(QWidget* parent = nullptr);
  explicit ChartWindow(std::unique_ptr<ChartWindowDialogs> dialogs, QWidget* parent = nullptr);
  ~ChartWindow() override;

  // Shows the window maximised and modal over the application, its open
  // dialog at once; returns when the user leaves it.
  void ShowModal();

  // The picture; null before the first showing.
  const QImage& Picture() const { return picture_; }
  // The lines of the last graph data file opened.
  const Lines& GraphData() const { return graph_data_; }
  // The scale at which the picture is shown; 1 at 100 %.
  double Zoom() const;
  bool FitsWindow() const { return fit_; }

  QScrollArea* PictureArea = nullptr;  // scroll bars when the picture is larger
  QLabel* PictureView = nullptr;       // the picture at the zoom shown, centred
  QStatusBar* StatusBar = nullptr;     // where a saved picture went

 public slots:
  // S-P表繪圖
  void OpenGraphDataFile();  // 開啟圖檔: its chart drawn on a picture made for it
  void SavePicture();        // 儲存圖檔: the picture as BMP, PNG or SVG
  void Leave();              // 離開圖檔
  // 顯示
  void FitToWindow();     // 符合視窗
  void ShowActualSize();  // 實際大小 (100 %)
  void ZoomIn();          // 放大
  void ZoomOut();         // 縮小

 protected:
  void showEvent(QShowEvent* event) override;
  // Esc leaves the window open: 離開圖檔 and the title bar close it.
  void keyPressEvent(QKeyEvent* event) override;
  // Ctrl + wheel over the picture zooms; a fitted picture follows the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A showing of the window: the picture, made at the frame's size the first
  // time, is painted white.
  void ClearPicture();
  void EnsurePicture();
  void ShowPicture();
  void ZoomBy(int steps);

  std::unique_ptr<ChartWindowDialogs> dialogs_;
  QAction* fit_action_ = nullptr;
  QImage picture_;
  Lines graph_data_;
  std::filesystem::path graph_data_file_;  // the file opened last; empty before one
  // The picture holds the chart of graph_data_, as far as it could be drawn;
  // a showing paints it white and keeps graph_data_.
  bool holds_chart_ = false;
  double zoom_ = 1.0;  // when not fitted
  bool fit_ = false;
};

}  // namespace vodeza
