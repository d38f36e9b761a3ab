// The chart window under the offscreen platform, its dialogs scripted.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <filesystem>

#include "app/chart_image.h"
#include "app/fmain3.h"
#include "base/files.h"
#include "engine/engine.h"
#include "input/data_file.h"
#include "testdata/graph_lines.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/svg_reading.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

class ScriptedDialogs : public ChartWindowDialogs {
 public:
  std::deque<std::optional<fs::path>> Opens;  // answers of OpenDialog1, in turn
  std::deque<std::optional<fs::path>> Saves;  // answers of SaveDialog1
  std::deque<QString> SaveFilters;            // the filter chosen with each; the default when none
  QStringList Errors;

  std::optional<fs::path> ChooseGraphDataFile(QWidget*) override { return Next(Opens); }
  std::optional<PictureFileChoice> ChoosePictureFile(QWidget*) override {
    const auto path = Next(Saves);
    QString filter = QString::fromUtf8(kPictureFilters[0].Filter);
    if (!SaveFilters.empty()) {
      filter = SaveFilters.front();
      SaveFilters.pop_front();
    }
    if (!path) return std::nullopt;
    return PictureFileChoice{*path, filter};
  }
  void ShowError(QWidget*, const QString& text) override { Errors << text; }

 private:
  static std::optional<fs::path> Next(std::deque<std::optional<fs::path>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

QRgb Rgb(ChartColour c) { return qRgb(c.Red, c.Green, c.Blue); }

bool AllWhite(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      if (rgb.pixel(x, y) != qRgb(255, 255, 255)) return false;
    }
  }
  return true;
}

// How many pixels of `colour` lie in the rectangle.
int Count(const QImage& image, QRect area, ChartColour colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == Rgb(colour);
  }
  return count;
}

}  // namespace

class ChartWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  ScriptedDialogs* dialogs_ = nullptr;
  std::unique_ptr<TForm3> form_;

  fs::path Write(const char* name, const Lines& lines) {
    const fs::path path = fs::path(dir_.path().toStdString()) / name;
    WriteOutputFile(path, JoinCrLf(lines));
    return path;
  }
  void Open(const fs::path& path) {
    dialogs_->Opens.push_back(path);
    form_->MopenClick();
  }

 private slots:
  void init() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs_ = dialogs.get();
    form_ = std::make_unique<TForm3>(std::move(dialogs));
    form_->show();
  }
  void cleanup() { form_.reset(); }

  void windowAndMenu() {
    QCOMPARE(form_->windowTitle(), QString("繪圖程式"));
    QVERIFY(form_->windowState() & Qt::WindowMaximized);
    QCOMPARE(form_->Mfile->title(), QString("S-P表繪圖"));
    QCOMPARE(form_->Mfile->actions(), (QList<QAction*>{form_->Mopen, form_->Msave, form_->Mexit}));
    QCOMPARE(form_->Mopen->text(), QString("開啟圖檔"));
    QCOMPARE(form_->Msave->text(), QString("儲存圖檔"));
    QCOMPARE(form_->Mexit->text(), QString("離開圖檔"));
    QCOMPARE(form_->Mopen->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(form_->Msave->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(form_->Mview->title(), QString("顯示"));
    QCOMPARE(form_->Mview->actions(),
             (QList<QAction*>{form_->Mfit, form_->Mactual, form_->Mzoomin, form_->Mzoomout}));
    QCOMPARE(form_->Mzoomin->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    QCOMPARE(form_->Mzoomout->shortcut(), QKeySequence(QKeySequence::ZoomOut));
  }

  void firstShowingMakesAWhitePictureShownAtItsSize() {
    const QImage& picture = form_->Picture();
    QCOMPARE(picture.size(), QSize(kFrameRight, kFrameBottom));
    QVERIFY(AllWhite(picture));
    QCOMPARE(form_->Image1->size(), picture.size());
    QCOMPARE(form_->ImageArea->widget(), form_->Image1);
  }

  // Worked example: frame at y = 22, 70 and x = 52, 100; S and P curves.
  void workedExampleColours() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    QVERIFY(dialogs_->Errors.isEmpty());
    const QImage picture = form_->Picture().convertToFormat(QImage::Format_RGB32);
    struct Point {
      int x, y;
      ChartColour colour;
    };
    const Point points[] = {
        {400, 22, kChartGreen},   // top frame line, right of the chart
        {400, 70, kChartGreen},   // bottom frame line
        {52, 300, kChartGreen},   // left frame line, below the chart
        {100, 500, kChartGreen},  // right frame line
        {100, 28, kChartRed},     // first examinee's S step (100, 22)-(100, 34)
        {64, 64, kChartRed},      // last examinee's S step (64, 58)-(64, 70)
        {58, 58, kChartOlive},    // first item's P step (52, 58)-(64, 58)
        {82, 46, kChartOlive},    // third item's P step over the S curve's join
        {700, 300, kChartWhite},
    };
    for (const Point& p : points) {
      QVERIFY2(picture.pixel(p.x, p.y) == Rgb(p.colour),
               qPrintable(QString("(%1, %2) is #%3")
                              .arg(p.x)
                              .arg(p.y)
                              .arg(picture.pixel(p.x, p.y) & 0xFFFFFF, 6, 16, QChar('0'))));
    }
    // Texts: red item numbers in the first row, blue captions and examinees.
    QVERIFY(Count(picture, QRect(52, 10, 48, 11), kChartRed) > 0);
    QVERIFY(Count(picture, QRect(54, 0, 48, 10), kChartBlue) > 0);   // 試題號碼
    QVERIFY(Count(picture, QRect(16, 23, 36, 10), kChartBlue) > 0);  // S00001
    QCOMPARE(Count(picture, QRect(16, 23, 36, 10), kChartRed), 0);
  }

  void cancellingOpenLeavesThePicture() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const QImage before = form_->Picture().copy();
    const Lines gdata = form_->Gdata;
    dialogs_->Opens.push_back(std::nullopt);
    form_->MopenClick();
    QCOMPARE(form_->Picture(), before);
    QCOMPARE(form_->Gdata, gdata);
    QVERIFY(dialogs_->Errors.isEmpty());
  }

  void failuresShowTheErrorAndKeepWhatWasDrawn() {
    Lines bad_score = testing::WorkedExampleLines();
    bad_score[4].replace(14, 3, "  x");
    struct Case {
      const char* why;
      std::optional<Lines> lines;  // nothing: a file that cannot be opened
      bool white;                  // nothing drawn before the failure
    };
    const Case cases[] = {
        {"empty file", Lines{}, true},
        {"missing file", std::nullopt, true},
        {"bad score of the third examinee", bad_score, false},
    };
    for (const Case& c : cases) {
      Open(Write("example.gds", testing::WorkedExampleLines()));
      dialogs_->Errors.clear();
      Open(c.lines ? Write("bad.gds", *c.lines) : fs::path(dir_.path().toStdString()) / "none.gds");
      QVERIFY2(dialogs_->Errors == QStringList{QString::fromStdString(RunErrorMessage())}, c.why);
      QVERIFY2(form_->isVisible(), c.why);
      const QImage picture = form_->Picture().convertToFormat(QImage::Format_RGB32);
      QVERIFY2(AllWhite(picture) == c.white, c.why);
      if (!c.white) {
        // Grid, frame and the first two S steps stayed; no P curve was reached.
        QCOMPARE(picture.pixel(400, 70), Rgb(kChartGreen));
        QCOMPARE(picture.pixel(100, 28), Rgb(kChartRed));
        QCOMPARE(Count(picture, picture.rect(), kChartOlive), 0);
      }
    }
  }

  void secondFileErasesTheFirst() {
    std::vector<int> scores;
    for (int i = 0; i < 10; ++i) scores.push_back(20 - 2 * i);
    Open(Write("large.gds", testing::GraphLines(20, 8, scores)));
    Open(Write("example.gds", testing::WorkedExampleLines()));
    QVERIFY(dialogs_->Errors.isEmpty());

    QImage expected = NewChartPicture(form_->Picture().size());
    {
      ImageCanvas canvas(expected);
      DrawChart(testing::WorkedExampleLines(), canvas);
    }
    QCOMPARE(form_->Picture().convertToFormat(QImage::Format_RGB32), expected);
    QCOMPARE(form_->Gdata, testing::WorkedExampleLines());
  }

  // N = 10, K = 20, L = 8: bottom frame at 142, right frame at 304, numbers
  // right of odd items at 144 and of even items at 156.
  void positionsOfALargerChart() {
    std::vector<int> scores;
    for (int i = 0; i < 10; ++i) scores.push_back(20 - 2 * i);
    Open(Write("large.gds", testing::GraphLines(20, 8, scores)));
    const QImage picture = form_->Picture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.pixel(700, 142), Rgb(kChartGreen));
    QCOMPARE(picture.pixel(304, 400), Rgb(kChartGreen));
    QVERIFY(Count(picture, QRect(6 * (2 + 8) + 4, 144, 12, 11), kChartBlue) > 0);  // item 1
    QCOMPARE(Count(picture, QRect(6 * (2 + 8) + 4, 156, 12, 11), kChartBlue), 0);
    QVERIFY(Count(picture, QRect(6 * (4 + 8) + 4, 156, 12, 11), kChartBlue) > 0);  // item 2
    QCOMPARE(Count(picture, QRect(6 * (4 + 8) + 4, 144, 12, 11), kChartBlue), 0);
  }

  // 49 and 50 examinees: the picture holds the whole chart, down to the
  // bottom frame and the 答對人數 line, as vodeza-cli chart draws it.
  void largeClassesFitWhole() {
    struct Case {
      int items, examinees;
    };
    for (const Case c : {Case{10, 49}, Case{50, 50}, Case{50, 10}}) {
      std::vector<int> scores;
      for (int i = 0; i < c.examinees; ++i) scores.push_back(c.items - i * c.items / c.examinees);
      const Lines lines = testing::GraphLines(c.items, 6, scores);
      Open(Write("class.gds", lines));
      QVERIFY(dialogs_->Errors.isEmpty());
      const ChartExtent extent = MeasureChart(lines);
      const QImage& picture = form_->Picture();
      QCOMPARE(picture.size(),
               QSize(std::max(extent.Width, kFrameRight), std::max(extent.Height, kFrameBottom)));
      QImage expected = NewChartPicture(picture.size());
      {
        ImageCanvas canvas(expected);
        DrawChart(lines, canvas);
      }
      QCOMPARE(picture.convertToFormat(QImage::Format_RGB32), expected);
      // The last line of the file, 答對人數 and its numbers, is inside.
      testing::RecordingCanvas recording;
      DrawChart(lines, recording);
      int lowest = 0;
      for (const auto& text : recording.TextCalls) lowest = std::max(lowest, text.Y);
      QVERIFY(lowest + 11 <= picture.height());
      QVERIFY(Count(picture.convertToFormat(QImage::Format_RGB32),
                    QRect(0, lowest, picture.width(), 11), kChartBlue) > 0);
    }
  }

  // The view zooms; the picture and what is saved stay at 100 %.
  void zoomShowsThePictureScaledAndSavesItWhole() {
    std::vector<int> scores;
    for (int i = 0; i < 50; ++i) scores.push_back(50 - i);
    Open(Write("class.gds", testing::GraphLines(50, 6, scores)));
    const QImage picture = form_->Picture().copy();
    QCOMPARE(form_->Zoom(), 1.0);
    QCOMPARE(form_->Image1->size(), picture.size());

    form_->Mzoomin->trigger();
    QCOMPARE(form_->Zoom(), kZoomStep);
    QCOMPARE(form_->Image1->size(), picture.size() * kZoomStep);
    form_->Mzoomout->trigger();
    form_->Mzoomout->trigger();
    QCOMPARE(form_->Image1->size(), picture.size() / kZoomStep);

    // Ctrl + wheel zooms; the wheel alone scrolls.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
      QWidget* viewport = form_->ImageArea->viewport();
      const QPointF at(10, 10);
      QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                        modifiers, Qt::NoScrollPhase, false);
      QApplication::sendEvent(viewport, &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(form_->Zoom(), 1.0);
    wheel(-120, Qt::ControlModifier);
    QCOMPARE(form_->Zoom(), 1.0 / kZoomStep);
    wheel(-120, Qt::NoModifier);
    QCOMPARE(form_->Zoom(), 1.0 / kZoomStep);

    form_->resize(700, 500);
    form_->Mfit->trigger();
    QVERIFY(form_->FitsWindow());
    const QSize area = form_->ImageArea->maximumViewportSize();
    QVERIFY(form_->Image1->width() <= area.width() && form_->Image1->height() <= area.height());
    QVERIFY(form_->Image1->width() == area.width() || form_->Image1->height() == area.height());

    const fs::path saved = fs::path(dir_.path().toStdString()) / "zoomed.png";
    dialogs_->Saves.push_back(saved);
    dialogs_->SaveFilters.push_back(QString::fromUtf8(kPictureFilters[1].Filter));
    form_->MsaveClick();
    QImage written;
    QVERIFY(written.load(QString::fromStdString(saved.string()), "PNG"));
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
             picture.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(form_->Picture(), picture);

    form_->Mactual->trigger();
    QVERIFY(!form_->FitsWindow());
    QCOMPARE(form_->Image1->size(), picture.size());
  }

  void zoomSteps() {
    struct Case {
      double zoom;
      int steps;
      double expected;
    };
    const Case cases[] = {
        {1.0, 1, 1.25},   {1.0, -1, 0.8},     {1.25, -1, 1.0},      {0.8, 1, 1.0},
        {1.0, 2, 1.5625}, {7.0, 1, kMaxZoom}, {0.11, -1, kMinZoom}, {1.0, 0, 1.0},
    };
    for (const Case& c : cases) QCOMPARE(StepZoom(c.zoom, c.steps), c.expected);
    QCOMPARE(FitZoom(QSize(800, 1000), QSize(400, 400)), 0.4);
    QCOMPARE(FitZoom(QSize(800, 600), QSize(1600, 1800)), 2.0);
    QCOMPARE(FitZoom(QSize(800, 600), QSize()), 1.0);
  }

  void eachShowingClearsThePictureAndKeepsIt() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const QSize size = form_->Picture().size();
    form_->hide();
    QVERIFY(!AllWhite(form_->Picture()));
    form_->show();
    QCOMPARE(form_->Picture().size(), size);
    QVERIFY(AllWhite(form_->Picture()));
  }

  void savingWritesABitmapUnderExactlyTheNameTyped() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const fs::path name = fs::path(dir_.path().toStdString()) / "chart";
    dialogs_->Saves.push_back(name);
    form_->MsaveClick();
    QVERIFY(dialogs_->Errors.isEmpty());
    QVERIFY(fs::exists(name));
    QVERIFY(!fs::exists(name.string() + ".bmp"));
    const std::string bytes = ReadFileBytes(name);
    QCOMPARE(bytes.substr(0, 2), std::string("BM"));
    const auto le32 = [&](size_t at) {
      uint32_t v = 0;
      for (size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    QCOMPARE(le32(2), static_cast<uint32_t>(bytes.size()));
    QCOMPARE(static_cast<int>(le32(18)), form_->Picture().width());
    QCOMPARE(static_cast<int>(le32(22)), form_->Picture().height());
    QImage saved;
    QVERIFY(saved.load(QString::fromStdString(name.string()), "BMP"));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
             form_->Picture().convertToFormat(QImage::Format_RGB32));
  }

  // The filter chosen decides the format; the name stays exactly as typed.
  void savingPngAndSvgByTheFilterChosen() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const QString png_filter = QString::fromUtf8(kPictureFilters[1].Filter);
    const QString svg_filter = QString::fromUtf8(kPictureFilters[2].Filter);
    QVERIFY(png_filter.endsWith("(*.png)") && svg_filter.endsWith("(*.svg)"));

    const fs::path png = fs::path(dir_.path().toStdString()) / "chart";
    dialogs_->Saves.push_back(png);
    dialogs_->SaveFilters.push_back(png_filter);
    form_->MsaveClick();
    QCOMPARE(ReadFileBytes(png).substr(0, 4), std::string("\x89PNG"));
    QVERIFY(!fs::exists(png.string() + ".png"));
    QImage saved;
    QVERIFY(saved.load(QString::fromStdString(png.string()), "PNG"));
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32),
             form_->Picture().convertToFormat(QImage::Format_RGB32));

    const fs::path svg = fs::path(dir_.path().toStdString()) / "chart.bmp";
    dialogs_->Saves.push_back(svg);
    dialogs_->SaveFilters.push_back(svg_filter);
    form_->MsaveClick();
    QVERIFY(dialogs_->Errors.isEmpty());
    const std::string bytes = ReadFileBytes(svg);
    const testing::expat_svg::SvgDocument document = testing::expat_svg::ReadSvgDocument(bytes);
    QCOMPARE(document.Error, std::string());
    QCOMPARE(document.ViewBox, QString("0 0 %1 %2")
                                   .arg(form_->Picture().width())
                                   .arg(form_->Picture().height())
                                   .toStdString());
    testing::RecordingCanvas canvas;
    DrawChart(testing::WorkedExampleLines(), canvas);
    QVERIFY(document.Lines == testing::expat_svg::SvgLinesOf(canvas));
    QCOMPARE(document.Texts.size(), canvas.TextCalls.size());
    QCOMPARE(document.Texts.back().Text, std::string("答對人數"));

    // A showing paints the picture white: so is the document saved after it.
    form_->hide();
    form_->show();
    dialogs_->Saves.push_back(svg);
    dialogs_->SaveFilters.push_back(svg_filter);
    form_->MsaveClick();
    const std::string white = ReadFileBytes(svg);
    const testing::expat_svg::SvgDocument cleared = testing::expat_svg::ReadSvgDocument(white);
    QCOMPARE(cleared.Error, std::string());
    QVERIFY(cleared.Lines.empty() && cleared.Texts.empty());
  }

  // A failed save is not a fault of the data file: the box says so.
  void savingFailureSaysThePictureWasNotSaved() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const QImage before = form_->Picture().copy();
    dialogs_->Saves.push_back(fs::path(dir_.path().toStdString()) / "no such folder" / "chart.bmp");
    form_->MsaveClick();
    QCOMPARE(dialogs_->Errors.size(), 1);
    QVERIFY2(dialogs_->Errors[0].startsWith(QString("無法儲存圖檔\n")),
             qPrintable(dialogs_->Errors[0]));
    QVERIFY(dialogs_->Errors[0].contains("no such folder"));
    QCOMPARE(form_->Picture(), before);
  }

  // The error box is captioned with the program's name, as the main window's.
  void errorBoxCaption() {
    const auto dialogs = NewQtChartWindowDialogs();
    QString caption, text;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      caption = box->windowTitle();
      text = box->text();
      box->accept();
    });
    dialogs->ShowError(form_.get(), "無法儲存圖檔");
    QCOMPARE(caption, QCoreApplication::applicationName());
    QCOMPARE(text, QString("無法儲存圖檔"));
  }

  void exitClosesTheWindow() {
    form_->Mexit->trigger();
    QVERIFY(!form_->isVisible());
  }
};

}  // namespace vodeza

QTEST_MAIN(vodeza::ChartWindowTest)
#include "chart_window_test.moc"
