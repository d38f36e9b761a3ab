// The chart window (執行 > 開啟圖檔): opens a graph data file, draws its S-P chart on
// the window's picture and saves the picture as a BMP or PNG bitmap or as an
// SVG document, by the filter chosen in the save dialog.
//
// The window is modal and maximised. The picture holds the whole chart of the
// file opened, and is at least the frame's 800 x 600; each showing paints it
// white again and keeps its size. The window shows it in a scroll area at 100 %,
// fitted to the window, or zoomed in and out (Ctrl + wheel, Ctrl +/-); what is
// saved is always the picture itself, at 100 %. A failure while opening or
// drawing shows the run's error message, a failed save says the picture could
// not be saved; whatever was drawn stays.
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
class QLabel;
class QScrollArea;
class QShowEvent;

namespace vodeza {

// The filters of the dialog that saves the picture, the first shown first
// and chosen by default, and the format each saves.
struct PictureFilter {
  const char* Filter;  // UTF-8
  PictureFormat Format;
};
inline constexpr PictureFilter kPictureFilters[] = {
    {"圖形檔 (*.bmp)", PictureFormat::kBmp},
    {"PNG 圖形檔 (*.png)", PictureFormat::kPng},
    {"SVG 向量圖形檔 (*.svg)", PictureFormat::kSvg},
};

// The format of a filter of kPictureFilters; BMP for any other.
PictureFormat FormatOfFilter(const QString& filter);

// What that dialog returns: the name as typed, without an added extension,
// and the filter chosen, which alone decides the format.
struct PictureFileChoice {
  std::filesystem::path Path;
  QString Filter;
};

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
  // Where and how to save the picture, offering kPictureFilters;
  // nothing when cancelled.
  virtual std::optional<PictureFileChoice> ChoosePictureFile(QWidget* parent) = 0;
  // An error dialog with the error icon and one OK button.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The Qt file dialogs, starting in the folder a file dialog last used, and the
// message box, captioned as the main window's are.
std::unique_ptr<ChartWindowDialogs> NewQtChartWindowDialogs();

class ChartWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ChartWindow(QWidget* parent = nullptr);
  explicit ChartWindow(std::unique_ptr<ChartWindowDialogs> dialogs, QWidget* parent = nullptr);
  ~ChartWindow() override;

  // Shows the window maximised and modal over the application; returns when
  // the user leaves it.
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
  // The picture holds the chart of graph_data_, as far as it could be drawn;
  // a showing paints it white and keeps graph_data_.
  bool holds_chart_ = false;
  double zoom_ = 1.0;  // when not fitted
  bool fit_ = false;
};

}  // namespace vodeza
