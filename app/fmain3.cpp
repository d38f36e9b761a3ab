#include "app/fmain3.h"

#include <QAction>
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
#include <exception>

#include "base/numeric.h"
#include "engine/run.h"
#include "chart/chart_drawing.h"
#include "app/chart_image.h"
#include "app/chart_svg.h"

namespace vodeza {
namespace {

std::optional<std::filesystem::path> ToPath(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  return std::filesystem::path(name.toStdString());
}

class QtChartWindowDialogs : public ChartWindowDialogs {
 public:
  std::optional<std::filesystem::path> ChooseGraphDataFile(QWidget* parent) override {
    return ToPath(QFileDialog::getOpenFileName(parent, QString(), ".", "圖形檔 (*.gds)"));
  }
  std::optional<PictureFileChoice> ChoosePictureFile(QWidget* parent) override {
    QStringList filters;
    for (const PictureFilter& filter : kPictureFilters) filters << QString::fromUtf8(filter.Filter);
    QString chosen = filters.front();
    // An existing file is replaced without asking, and the name keeps no
    // added extension.
    const auto path = ToPath(QFileDialog::getSaveFileName(
        parent, QString(), ".", filters.join(";;"), &chosen, QFileDialog::DontConfirmOverwrite));
    if (!path) return std::nullopt;
    return PictureFileChoice{*path, chosen};
  }
  void ShowError(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, "錯誤", text, QMessageBox::Ok);
  }
};

}  // namespace

PictureFormat FormatOfFilter(const QString& filter) {
  for (const PictureFilter& known : kPictureFilters) {
    if (filter == QString::fromUtf8(known.Filter)) return known.Format;
  }
  return PictureFormat::kBmp;
}

std::unique_ptr<ChartWindowDialogs> NewQtChartWindowDialogs() {
  return std::make_unique<QtChartWindowDialogs>();
}

TForm3::TForm3(QWidget* parent) : TForm3(NewQtChartWindowDialogs(), parent) {}

TForm3::TForm3(std::unique_ptr<ChartWindowDialogs> dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(std::move(dialogs)) {
  setWindowTitle("繪圖程式");
  setWindowState(Qt::WindowMaximized);

  ImageArea = new QScrollArea(this);
  ImageArea->setAlignment(Qt::AlignCenter);
  ImageArea->setBackgroundRole(QPalette::Dark);
  Image1 = new QLabel;
  Image1->setScaledContents(false);
  ImageArea->setWidget(Image1);

  MainMenu1 = new QMenuBar(this);
  Mfile = MainMenu1->addMenu("S-P表繪圖");
  Mopen = Mfile->addAction("開啟圖檔");
  Msave = Mfile->addAction("儲存圖檔");
  Mexit = Mfile->addAction("離開圖檔");
  connect(Mopen, &QAction::triggered, this, &TForm3::MopenClick);
  connect(Msave, &QAction::triggered, this, &TForm3::MsaveClick);
  connect(Mexit, &QAction::triggered, this, &TForm3::MexitClick);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(ImageArea);
}

TForm3::~TForm3() = default;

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

void TForm3::FormShow() {
  if (picture_.isNull()) {
    EnsurePicture();
  } else {
    ImageCanvas(picture_).FillWhite();
  }
  holds_chart_ = false;
  ShowPicture();
}

void TForm3::MopenClick() {
  const auto path = dialogs_->ChooseGraphDataFile(this);
  if (!path) return;
  EnsurePicture();
  holds_chart_ = true;
  try {
    ImageCanvas canvas(picture_);
    DrawChartFile(*path, Gdata, canvas);
  } catch (const std::exception&) {
    ShowPicture();
    dialogs_->ShowError(this, QString::fromStdString(RunErrorMessage()));
    return;
  }
  ShowPicture();
}

void TForm3::MsaveClick() {
  const auto choice = dialogs_->ChoosePictureFile(this);
  if (!choice) return;
  EnsurePicture();
  try {
    switch (FormatOfFilter(choice->Filter)) {
      case PictureFormat::kBmp:
        SavePicture(picture_, choice->Path, "BMP");
        break;
      case PictureFormat::kPng:
        SavePicture(picture_, choice->Path, "PNG");
        break;
      case PictureFormat::kSvg:
        SaveSvg(choice->Path);
        break;
    }
  } catch (const std::exception&) {
    dialogs_->ShowError(this, QString::fromStdString(RunErrorMessage()));
  }
}

void TForm3::MexitClick() { close(); }

// The document is drawn again from Gdata: the same drawing, up to the same
// failure, gives the same picture as vectors.
void TForm3::SaveSvg(const std::filesystem::path& path) {
  SvgCanvas canvas(picture_.size());
  if (holds_chart_) {
    try {
      DrawChart(Gdata, canvas);
    } catch (const RunError&) {
      // The picture stopped here too.
    }
  }
  SaveSvgPicture(canvas, path);
}

// The picture is as large as the image area when the window first shows,
// and never smaller than the frame of the chart.
void TForm3::EnsurePicture() {
  if (!picture_.isNull()) return;
  picture_ =
      NewChartPicture(ImageArea->viewport()->size().expandedTo(QSize(kFrameRight, kFrameBottom)));
}

void TForm3::ShowPicture() {
  Image1->setPixmap(QPixmap::fromImage(picture_));
  Image1->resize(picture_.size());
}

}  // namespace vodeza
