#include "app/chart_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>
#include <system_error>

#include "app/chart_image.h"
#include "app/file_dialogs.h"
#include "app/message_boxes.h"
#include "app/window_files.h"
#include "base/files.h"
#include "base/numeric.h"
#include "chart/chart_drawing.h"
#include "chart/chart_picture.h"
#include "chart/graph_data_file.h"
#include "engine/engine.h"

namespace vodeza {
namespace {

const QString kTitle = QStringLiteral("繪圖程式");

class QtChartWindowDialogs : public ChartWindowDialogs {
 public:
  std::optional<std::filesystem::path> ChooseGraphDataFile(QWidget* parent) override {
    return ChooseFileToOpen(parent, QStringLiteral("開啟圖檔"), QStringLiteral("圖形檔 (*.gds)"));
  }
  std::optional<PictureFileChoice> ChoosePictureFile(QWidget* parent,
                                                     const std::filesystem::path& source) override {
    std::vector<SaveFilter> filters;
    for (const PictureFilter& filter : kPictureFilters) {
      filters.push_back({QString::fromUtf8(filter.Filter), filter.Extension,
                         std::string(".") + filter.Extension});
    }
    SaveFileDialog dialog(parent, QStringLiteral("儲存圖檔"), std::move(filters));
    const auto choice = dialog.Choose(source);
    if (!choice) return std::nullopt;
    return PictureFileChoice{choice->File,
                             QString::fromUtf8(kPictureFilters[choice->Filter].Filter)};
  }
  void ShowError(QWidget* parent, const QString& text) override { ShowErrorBox(parent, text); }
};

}  // namespace

PictureFile PictureFileOf(const PictureFileChoice& choice) {
  const PictureFilter* chosen = &kPictureFilters[0];
  std::vector<std::string> known;
  for (const PictureFilter& filter : kPictureFilters) {
    known.emplace_back(filter.Extension);
    if (choice.Filter == QString::fromUtf8(filter.Filter)) chosen = &filter;
  }
  const std::filesystem::path path = WithExtension(choice.Path, chosen->Extension, known);
  const std::string extension = LowerExtension(path);
  for (const PictureFilter& filter : kPictureFilters) {
    if (extension == filter.Extension) return {path, filter.Format};
  }
  return {path, chosen->Format};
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
  setWindowTitle(kTitle);
  setWindowState(Qt::WindowMaximized);

  PictureArea = new QScrollArea(this);
  PictureArea->setAlignment(Qt::AlignCenter);
  PictureArea->setBackgroundRole(QPalette::Dark);
  PictureView = new QLabel;
  PictureView->setScaledContents(false);
  PictureArea->setWidget(PictureView);

  auto* menu_bar = new QMenuBar(this);
  QMenu* chart = menu_bar->addMenu("S-P表繪圖(&S)");
  QAction* open = chart->addAction("開啟圖檔(&O)");
  QAction* save = chart->addAction("儲存圖檔(&S)");
  QAction* leave = chart->addAction("離開圖檔(&X)");
  open->setShortcut(QKeySequence::Open);
  save->setShortcut(QKeySequence::Save);
  connect(open, &QAction::triggered, this, &ChartWindow::OpenGraphDataFile);
  connect(save, &QAction::triggered, this, &ChartWindow::SavePicture);
  connect(leave, &QAction::triggered, this, &ChartWindow::Leave);

  QMenu* view = menu_bar->addMenu("顯示(&V)");
  fit_action_ = view->addAction("符合視窗(&F)");
  QAction* actual = view->addAction("實際大小 (100 %)(&A)");
  QAction* zoom_in = view->addAction("放大(&I)");
  QAction* zoom_out = view->addAction("縮小(&U)");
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

  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menu_bar);
  layout->addWidget(PictureArea);
  layout->addWidget(StatusBar);
}

ChartWindow::~ChartWindow() = default;

void ChartWindow::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  setWindowState(windowState() | Qt::WindowMaximized);
  // Opening a file is what the window is for: its dialog comes at once.
  QMetaObject::invokeMethod(this, &ChartWindow::OpenGraphDataFile, Qt::QueuedConnection);
  exec();
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ChartWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a showing of the window, not its return from being minimised.
  if (!event->spontaneous()) {
    ClearPicture();
    setWindowTitle(kTitle);
    StatusBar->clearMessage();
  }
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
  graph_data_file_ = *path;
  setWindowTitle(kTitle + QStringLiteral(" - ") + ToQString(path->filename()));
  StatusBar->clearMessage();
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
  const auto choice = dialogs_->ChoosePictureFile(this, graph_data_file_);
  if (!choice) return;
  const PictureFile file = PictureFileOf(*choice);
  try {
    FoundChartFont font;
    if (file.Format != PictureFormat::kSvg) font = FindChartFont();
    const ChartPicture picture =
        DrawChartPicture(holds_chart_ ? graph_data_ : Lines{}, file.Format, font.Font.get());
    WriteOutputFile(file.Path, picture.Bytes);
  } catch (const std::system_error& e) {
    dialogs_->ShowError(
        this, QString::fromStdString(CannotSaveText("無法儲存圖檔", file.Path, e.code())));
    return;
  } catch (const std::exception& e) {
    dialogs_->ShowError(this, QStringLiteral("無法儲存圖檔\n") + QString::fromUtf8(e.what()));
    return;
  }
  StatusBar->showMessage(QStringLiteral("圖檔已儲存至 ") + ToQString(file.Path));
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
