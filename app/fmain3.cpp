/*
 * Shows a graph data file's chart as a picture in a scroll area that can zoom, and saves the chart
 * as a picture file. Opening loads `Gdata` and draws it into `picture_`; `ShowPicture` then scales
 * `picture_` by `Zoom()` into `Image1`. The zoom is either fitted to the viewport (`fit_`) or the
 * stored `zoom_`, and each menu or Ctrl+wheel change ends in `ShowPicture`. `holds_chart_` decides
 * whether Save draws `Gdata` or an empty chart, and every non-spontaneous showing resets it. File
 * choices and errors go through `ChartWindowDialogs`, which the Qt version fills from file dialogs
 * that start in the last folder used.
 */
#include "app/fmain3.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScrollArea>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

#include "app/chart_image.h"
#include "app/window_settings.h"
#include "base/files.h"
#include "base/numeric.h"
#include "chart/chart_drawing.h"
#include "chart/chart_picture.h"
#include "chart/graph_data_file.h"
#include "engine/engine.h"

namespace vodeza {
namespace {

// An empty name is a cancelled dialog and gives nothing. Any other name also becomes the folder
// the next dialog starts in.
std::optional<std::filesystem::path> ToPath(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  RememberFolderOf(name);
  return std::filesystem::path(name.toStdString());
}

class QtChartWindowDialogs : public ChartWindowDialogs {
 public:
  std::optional<std::filesystem::path> ChooseGraphDataFile(QWidget* parent) override {
    return ToPath(QFileDialog::getOpenFileName(parent, QString(), LastFolder(), "圖形檔 (*.gds)"));
  }
  std::optional<PictureFileChoice> ChoosePictureFile(QWidget* parent) override {
    QStringList filters;
    for (const PictureFilter& filter : kPictureFilters) filters << QString::fromUtf8(filter.Filter);
    // The first filter is preselected; `getSaveFileName` writes the filter the user ends on back
    // into `chosen`, and `FormatOfFilter` later maps it to a format.
    QString chosen = filters.front();
    // An existing file is replaced without asking, and the name keeps no
    // added extension.
    const auto path =
        ToPath(QFileDialog::getSaveFileName(parent, QString(), LastFolder(), filters.join(";;"),
                                            &chosen, QFileDialog::DontConfirmOverwrite));
    if (!path) return std::nullopt;
    return PictureFileChoice{*path, chosen};
  }
  void ShowError(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QCoreApplication::applicationName(), text, QMessageBox::Ok);
  }
};

}  // namespace

// The filter text must match a known filter exactly; any other text falls back to BMP.
PictureFormat FormatOfFilter(const QString& filter) {
  for (const PictureFilter& known : kPictureFilters) {
    if (filter == QString::fromUtf8(known.Filter)) return known.Format;
  }
  return PictureFormat::kBmp;
}

// Each positive step multiplies by `kZoomStep` and each negative one divides by it, so steps of +2
// give `zoom`·kZoomStep². The snap to 1.0 comes before the clamp to [kMinZoom, kMaxZoom].
double StepZoom(double zoom, int steps) {
  for (; steps > 0; --steps) zoom *= kZoomStep;
  for (; steps < 0; ++steps) zoom /= kZoomStep;
  // Steps from 100 % come back to exactly 100 %.
  if (std::abs(zoom - 1.0) < 1e-9) zoom = 1.0;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

// The smaller of the two ratios fits the whole picture: 800×600 in a 400×400 area gives min(0.5,
// 0.667) = 0.5. An empty size gives 100 %.
double FitZoom(QSize picture, QSize area) {
  if (picture.isEmpty() || area.isEmpty()) return 1.0;
  return std::clamp(std::min(static_cast<double>(area.width()) / picture.width(),
                             static_cast<double>(area.height()) / picture.height()),
                    kMinZoom, kMaxZoom);
}

std::unique_ptr<ChartWindowDialogs> NewQtChartWindowDialogs() {
  return std::make_unique<QtChartWindowDialogs>();
}

// Uses the file dialogs and message boxes of Qt; the other constructor takes scripted dialogs.
TForm3::TForm3(QWidget* parent) : TForm3(NewQtChartWindowDialogs(), parent) {}

TForm3::TForm3(std::unique_ptr<ChartWindowDialogs> dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(std::move(dialogs)) {
  setWindowTitle("繪圖程式");
  setWindowState(Qt::WindowMaximized);

  ImageArea = new QScrollArea(this);
  ImageArea->setAlignment(Qt::AlignCenter);
  ImageArea->setBackgroundRole(QPalette::Dark);
  // The scroll area takes ownership of the label. The label is not scaled itself: `ShowPicture`
  // scales the pixmap and sizes the label to it, so the scroll range follows the zoom.
  Image1 = new QLabel;
  Image1->setScaledContents(false);
  ImageArea->setWidget(Image1);

  MainMenu1 = new QMenuBar(this);
  Mfile = MainMenu1->addMenu("S-P表繪圖");
  Mopen = Mfile->addAction("開啟圖檔");
  Msave = Mfile->addAction("儲存圖檔");
  Mexit = Mfile->addAction("離開圖檔");
  Mopen->setShortcut(QKeySequence::Open);
  Msave->setShortcut(QKeySequence::Save);
  connect(Mopen, &QAction::triggered, this, &TForm3::MopenClick);
  connect(Msave, &QAction::triggered, this, &TForm3::MsaveClick);
  connect(Mexit, &QAction::triggered, this, &TForm3::MexitClick);

  Mview = MainMenu1->addMenu("顯示");
  Mfit = Mview->addAction("符合視窗");
  Mactual = Mview->addAction("實際大小 (100 %)");
  Mzoomin = Mview->addAction("放大");
  Mzoomout = Mview->addAction("縮小");
  Mfit->setCheckable(true);
  Mactual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  Mzoomin->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  Mzoomout->setShortcut(QKeySequence::ZoomOut);
  for (QAction* action : {Mfit, Mactual, Mzoomin, Mzoomout}) addAction(action);
  connect(Mfit, &QAction::triggered, this, &TForm3::MfitClick);
  connect(Mactual, &QAction::triggered, this, &TForm3::MactualClick);
  connect(Mzoomin, &QAction::triggered, this, &TForm3::MzoominClick);
  connect(Mzoomout, &QAction::triggered, this, &TForm3::MzoomoutClick);
  // The viewport's events are watched for Ctrl+wheel zooming and for resizes that change a fitted
  // zoom.
  ImageArea->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(ImageArea);
}

TForm3::~TForm3() = default;

// Blocks in `exec()` until the window closes.
void TForm3::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  setWindowState(windowState() | Qt::WindowMaximized);
  exec();
}

void TForm3::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a showing of the window, not its return from being minimised.
  if (!event->spontaneous()) FormShow();
}

// On the first showing `EnsurePicture` makes a frame-sized picture. Later showings blank the
// existing picture to white at its current size. Either way Save writes an empty chart until a
// file is opened.
void TForm3::FormShow() {
  if (picture_.isNull()) {
    EnsurePicture();
  } else {
    ImageCanvas(picture_).FillWhite();
  }
  holds_chart_ = false;
  ShowPicture();
}

// `Gdata` is cleared first, so a load that throws leaves it empty. The error box comes after
// `ShowPicture`, so the window behind it shows the picture as it now stands.
void TForm3::MopenClick() {
  const auto path = dialogs_->ChooseGraphDataFile(this);
  if (!path) return;
  holds_chart_ = true;
  Gdata.clear();
  bool drawn = false;
  try {
    Gdata = LoadGraphDataFile(*path);
    // The picture is made for the whole chart of this file.
    picture_ = NewChartPicture(ChartPictureQSize(Gdata));
    ImageCanvas canvas(picture_);
    DrawChart(Gdata, canvas);
    drawn = true;
  } catch (const std::exception&) {
    // Only a failed load leaves `Gdata` empty; the picture then goes back to the size of an empty
    // chart. A failure in drawing keeps the picture made for the file.
    if (Gdata.empty()) picture_ = NewChartPicture(ChartPictureQSize(Gdata));
  }
  ShowPicture();
  if (!drawn) dialogs_->ShowError(this, QString::fromStdString(RunErrorMessage()));
}

// The file is written by the same writers as vodeza-cli chart, from Gdata,
// whatever the zoom: the whole chart at 100 %, up to the same failure.
void TForm3::MsaveClick() {
  const auto choice = dialogs_->ChoosePictureFile(this);
  if (!choice) return;
  try {
    const PictureFormat format = FormatOfFilter(choice->Filter);
    FoundChartFont font;
    // Only formats other than SVG look up a font; for SVG `font.Font.get()` stays null.
    if (format != PictureFormat::kSvg) font = FindChartFont();
    const ChartPicture picture =
        DrawChartPicture(holds_chart_ ? Gdata : Lines{}, format, font.Font.get());
    WriteOutputFile(choice->Path, picture.Bytes);
  } catch (const std::system_error& e) {
    dialogs_->ShowError(this, QStringLiteral("無法儲存圖檔\n") + QString::fromLocal8Bit(e.what()));
  } catch (const std::exception& e) {
    dialogs_->ShowError(this, QStringLiteral("無法儲存圖檔\n") + QString::fromUtf8(e.what()));
  }
}

void TForm3::MexitClick() { close(); }

void TForm3::MfitClick() {
  fit_ = true;
  ShowPicture();
}

void TForm3::MactualClick() {
  fit_ = false;
  zoom_ = 1.0;
  ShowPicture();
}

void TForm3::MzoominClick() { ZoomBy(1); }

void TForm3::MzoomoutClick() { ZoomBy(-1); }

// In fit mode the zoom is worked out again from the current viewport on each call.
double TForm3::Zoom() const {
  return fit_ ? FitZoom(picture_.size(), ImageArea->maximumViewportSize()) : zoom_;
}

// Zooming leaves the fit and steps from the scale shown.
void TForm3::ZoomBy(int steps) {
  // Starting from `Zoom()` rather than `zoom_` makes a step out of fit mode move from the fitted
  // scale shown.
  zoom_ = StepZoom(Zoom(), steps);
  fit_ = false;
  ShowPicture();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImageArea->viewport()) {
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Ctrl+wheel is always consumed, so the area does not scroll; each event is one step,
      // whatever its size. A plain wheel scrolls as usual.
      if (wheel->modifiers() & Qt::ControlModifier) {
        const int delta = wheel->angleDelta().y();
        if (delta != 0) ZoomBy(delta > 0 ? 1 : -1);
        return true;
      }
    } else if (event->type() == QEvent::Resize && fit_) {
      ShowPicture();
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Before any file is opened the picture is the frame's size.
void TForm3::EnsurePicture() {
  if (!picture_.isNull()) return;
  picture_ = NewChartPicture(ChartPictureQSize(Lines{}));
}

void TForm3::ShowPicture() {
  const double zoom = Zoom();
  Mfit->setChecked(fit_);
  QPixmap pixmap = QPixmap::fromImage(picture_);
  // At exactly 100 %, or with no picture, the pixmap is shown unscaled; `std::max(1, …)` keeps at
  // least one pixel at the smallest zoom.
  if (zoom != 1.0 && !picture_.isNull()) {
    // Smaller, the grid's thin lines blend rather than vanish; larger, each
    // pixel stays a sharp block.
    pixmap = pixmap.scaled(std::max(1, qRound(picture_.width() * zoom)),
                           std::max(1, qRound(picture_.height() * zoom)), Qt::IgnoreAspectRatio,
                           zoom < 1.0 ? Qt::SmoothTransformation : Qt::FastTransformation);
  }
  Image1->setPixmap(pixmap);
  Image1->resize(pixmap.size());
}

}  // namespace vodeza
