#include "app/chart_window.h"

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

PictureFormat FormatOfFilter(const QString& filter) {
  for (const PictureFilter& known : kPictureFilters) {
    if (filter == QString::fromUtf8(known.Filter)) return known.Format;
  }
  return PictureFormat::kBmp;
}

double StepZoom(double zoom, int steps) {
  for (; steps > 0; --steps) zoom *= kZoomStep;
  for (; steps < 0; ++steps) zoom /= kZoomStep;
  // Steps from 100 % come back to exactly 100 %.
  if (std::abs(zoom - 1.0) < 1e-9) zoom = 1.0;
  return std::clamp(zoom, kMinZoom, kMaxZoom);
}

double FitZoom(QSize picture, QSize area) {
  if (picture.isEmpty() || area.isEmpty()) return 1.0;
  return std::clamp(std::min(static_cast<double>(area.width()) / picture.width(),
                             static_cast<double>(area.height()) / picture.height()),
                    kMinZoom, kMaxZoom);
}

std::unique_ptr<ChartWindowDialogs> NewQtChartWindowDialogs() {
  return std::make_unique<QtChartWindowDialogs>();
}

ChartWindow::ChartWindow(QWidget* parent) : ChartWindow(NewQtChartWindowDialogs(), parent) {}

ChartWindow::ChartWindow(std::unique_ptr<ChartWindowDialogs> dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(std::move(dialogs)) {
  setWindowTitle("繪圖程式");
  setWindowState(Qt::WindowMaximized);

  PictureArea = new QScrollArea(this);
  PictureArea->setAlignment(Qt::AlignCenter);
  PictureArea->setBackgroundRole(QPalette::Dark);
  PictureView = new QLabel;
  PictureView->setScaledContents(false);
  PictureArea->setWidget(PictureView);

  auto* menu_bar = new QMenuBar(this);
  QMenu* chart = menu_bar->addMenu("S-P表繪圖");
  QAction* open = chart->addAction("開啟圖檔");
  QAction* save = chart->addAction("儲存圖檔");
  QAction* leave = chart->addAction("離開圖檔");
  open->setShortcut(QKeySequence::Open);
  save->setShortcut(QKeySequence::Save);
  connect(open, &QAction::triggered, this, &ChartWindow::OpenGraphDataFile);
  connect(save, &QAction::triggered, this, &ChartWindow::SavePicture);
  connect(leave, &QAction::triggered, this, &ChartWindow::Leave);

  QMenu* view = menu_bar->addMenu("顯示");
  fit_action_ = view->addAction("符合視窗");
  QAction* actual = view->addAction("實際大小 (100 %)");
  QAction* zoom_in = view->addAction("放大");
  QAction* zoom_out = view->addAction("縮小");
  fit_action_->setCheckable(true);
  actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  zoom_in->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  zoom_out->setShortcut(QKeySequence::ZoomOut);
  for (QAction* action : {fit_action_, actual, zoom_in, zoom_out}) addAction(action);
  connect(fit_action_, &QAction::triggered, this, &ChartWindow::FitToWindow);
  connect(actual, &QAction::triggered, this, &ChartWindow::ShowActualSize);
  connect(zoom_in, &QAction::triggered, this, &ChartWindow::ZoomIn);
  connect(zoom_out, &QAction::triggered, this, &ChartWindow::ZoomOut);
  PictureArea->viewport()->installEventFilter(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(menu_bar);
  layout->addWidget(PictureArea);
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  setWindowState(windowState() | Qt::WindowMaximized);
  exec();
}

void ChartWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a showing of the window, not its return from being minimised.
  if (!event->spontaneous()) ClearPicture();
}

void ChartWindow::ClearPicture() {
  if (picture_.isNull()) {
    EnsurePicture();
  } else {
    ImageCanvas(picture_).FillWhite();
  }
  holds_chart_ = false;
  ShowPicture();
}

void ChartWindow::OpenGraphDataFile() {
  const auto path = dialogs_->ChooseGraphDataFile(this);
  if (!path) return;
  holds_chart_ = true;
  graph_data_.clear();
  bool drawn = false;
  try {
    graph_data_ = LoadGraphDataFile(*path);
    // The picture is made for the whole chart of this file.
    picture_ = NewChartPicture(ChartPictureQSize(graph_data_));
    ImageCanvas canvas(picture_);
    DrawChart(graph_data_, canvas);
    drawn = true;
  } catch (const std::exception&) {
    if (graph_data_.empty()) picture_ = NewChartPicture(ChartPictureQSize(graph_data_));
  }
  ShowPicture();
  if (!drawn) dialogs_->ShowError(this, QString::fromStdString(RunErrorMessage()));
}

// The file is written by the same writers as the command line's chart, from
// the graph data lines, whatever the zoom: the whole chart at 100 %, up to
// the same failure.
void ChartWindow::SavePicture() {
  const auto choice = dialogs_->ChoosePictureFile(this);
  if (!choice) return;
  try {
    const PictureFormat format = FormatOfFilter(choice->Filter);
    FoundChartFont font;
    if (format != PictureFormat::kSvg) font = FindChartFont();
    const ChartPicture picture =
        DrawChartPicture(holds_chart_ ? graph_data_ : Lines{}, format, font.Font.get());
    WriteOutputFile(choice->Path, picture.Bytes);
  } catch (const std::system_error& e) {
    dialogs_->ShowError(this, QStringLiteral("無法儲存圖檔\n") + QString::fromLocal8Bit(e.what()));
  } catch (const std::exception& e) {
    dialogs_->ShowError(this, QStringLiteral("無法儲存圖檔\n") + QString::fromUtf8(e.what()));
  }
}

void ChartWindow::Leave() { close(); }

void ChartWindow::FitToWindow() {
  fit_ = true;
  ShowPicture();
}

void ChartWindow::ShowActualSize() {
  fit_ = false;
  zoom_ = 1.0;
  ShowPicture();
}

void ChartWindow::ZoomIn() { ZoomBy(1); }

void ChartWindow::ZoomOut() { ZoomBy(-1); }

double ChartWindow::Zoom() const {
  return fit_ ? FitZoom(picture_.size(), PictureArea->maximumViewportSize()) : zoom_;
}

// Zooming leaves the fit and steps from the scale shown.
void ChartWindow::ZoomBy(int steps) {
  zoom_ = StepZoom(Zoom(), steps);
  fit_ = false;
  ShowPicture();
}

bool ChartWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PictureArea->viewport()) {
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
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
void ChartWindow::EnsurePicture() {
  if (!picture_.isNull()) return;
  picture_ = NewChartPicture(ChartPictureQSize(Lines{}));
}

void ChartWindow::ShowPicture() {
  const double zoom = Zoom();
  fit_action_->setChecked(fit_);
  QPixmap pixmap = QPixmap::fromImage(picture_);
  if (zoom != 1.0 && !picture_.isNull()) {
    // Smaller, the grid's thin lines blend rather than vanish; larger, each
    // pixel stays a sharp block.
    pixmap = pixmap.scaled(std::max(1, qRound(picture_.width() * zoom)),
                           std::max(1, qRound(picture_.height() * zoom)), Qt::IgnoreAspectRatio,
                           zoom < 1.0 ? Qt::SmoothTransformation : Qt::FastTransformation);
  }
  PictureView->setPixmap(pixmap);
  PictureView->resize(pixmap.size());
}

}  // namespace vodeza
