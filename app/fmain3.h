// TForm3, the chart window: opens a graph data file, draws its S-P chart on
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
class QMenu;
class QMenuBar;
class QScrollArea;
class QShowEvent;

namespace vodeza {

// The filters of SaveDialog1, the first shown first and chosen by default, and
// the format each saves.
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

// What SaveDialog1 returns: the name as typed, without an added extension,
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
  // OpenDialog1: a graph data file ("圖形檔 (*.gds)"); nothing when cancelled.
  virtual std::optional<std::filesystem::path> ChooseGraphDataFile(QWidget* parent) = 0;
  // SaveDialog1: where and how to save the picture, offering kPictureFilters;
  // nothing when cancelled.
  virtual std::optional<PictureFileChoice> ChoosePictureFile(QWidget* parent) = 0;
  // An error dialog with the error icon and one OK button.
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
};

// The Qt file dialogs, starting in the folder a file dialog last used, and the
// message box, captioned as the main window's are.
std::unique_ptr<ChartWindowDialogs> NewQtChartWindowDialogs();

class TForm3 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);
  explicit TForm3(std::unique_ptr<ChartWindowDialogs> dialogs, QWidget* parent = nullptr);
  ~TForm3() override;

  // Shows the window maximised and modal over the application; returns when
  // the user leaves it.
  void ShowModal();

  // The picture; null before the first showing.
  const QImage& Picture() const { return picture_; }
  // The scale at which the picture is shown; 1 at 100 %.
  double Zoom() const;
  bool FitsWindow() const { return fit_; }

  // Components.
  QScrollArea* ImageArea = nullptr;  // scroll bars when the picture is larger
  QLabel* Image1 = nullptr;          // the picture at the zoom shown, centred
  Lines Gdata;                       // the lines of the last file opened
  QMenuBar* MainMenu1 = nullptr;
  QMenu* Mfile = nullptr;
  QAction* Mopen = nullptr;
  QAction* Msave = nullptr;
  QAction* Mexit = nullptr;
  QMenu* Mview = nullptr;
  QAction* Mfit = nullptr;
  QAction* Mactual = nullptr;
  QAction* Mzoomin = nullptr;
  QAction* Mzoomout = nullptr;

 public slots:
  void FormShow();
  void MopenClick();
  void MsaveClick();
  void MexitClick();
  void MfitClick();
  void MactualClick();
  void MzoominClick();
  void MzoomoutClick();

 protected:
  void showEvent(QShowEvent* event) override;
  // Ctrl + wheel over the picture zooms; a fitted picture follows the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EnsurePicture();
  void ShowPicture();
  void ZoomBy(int steps);

  std::unique_ptr<ChartWindowDialogs> dialogs_;
  QImage picture_;
  // The picture holds the chart of Gdata, as far as it could be drawn; a
  // showing paints it white and keeps Gdata.
  bool holds_chart_ = false;
  double zoom_ = 1.0;  // when not fitted
  bool fit_ = false;
};

}  // namespace vodeza
