// The chart window under the offscreen platform, its dialogs scripted.
#include "app/chart_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <filesystem>

#include "app/chart_image.h"
#include "base/files.h"
#include "engine/engine.h"
#include "input/data_file.h"
#include "testdata/graph_lines.h"
#include "tests/support/menu_command.h"
#include "tests/support/recording_canvas.h"
#include "tests/support/svg_reading.h"

namespace vodeza {
namespace {

namespace fs = std::filesystem;

class ScriptedDialogs : public ChartWindowDialogs {
 public:
  std::deque<std::optional<fs::path>> Opens;  // answers of the open dialog, in turn
  std::deque<std::optional<fs::path>> Saves;  // answers of the save dialog
  std::deque<QString> SaveFilters;            // the filter chosen with each; the default when none
  QStringList Errors;
  int OpenDialogs = 0;
  std::vector<fs::path> Sources;  // what each save dialog named the picture after

  std::optional<fs::path> ChooseGraphDataFile(QWidget*) override {
    ++OpenDialogs;
    return Next(Opens);
  }
  std::optional<PictureFileChoice> ChoosePictureFile(QWidget*, const fs::path& source) override {
    Sources.push_back(source);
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

// Whether any pixel of the picture is `colour`.
bool HasColour(const QImage& image, ChartColour colour) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      if (rgb.pixel(x, y) == Rgb(colour)) return true;
    }
  }
  return false;
}

// Whether the picture shows `text` (UTF-8) with the top-left corner of its
// cell at (x, y), in `colour`, whole and exactly as the chart's face draws it
// alone: every pixel of the box its strokes take as on a picture holding
// nothing else.
bool ShowsText(const QImage& picture, int x, int y, std::string_view text, ChartColour colour) {
  QImage alone = NewChartPicture(QSize(std::max(picture.width(), x + 12 * int(text.size())),
                                       std::max(picture.height(), y + 24)));
  {
    ImageCanvas canvas(alone);
    canvas.Text(x, y, text, colour, kChartFace);
  }
  QRect strokes;
  for (int row = 0; row < alone.height(); ++row) {
    for (int column = 0; column < alone.width(); ++column) {
      if (alone.pixel(column, row) != qRgb(255, 255, 255)) strokes |= QRect(column, row, 1, 1);
    }
  }
  if (strokes.isEmpty() || !picture.rect().contains(strokes)) return false;
  const QImage shown = picture.convertToFormat(QImage::Format_RGB32);
  for (int row = strokes.top(); row <= strokes.bottom(); ++row) {
    for (int column = strokes.left(); column <= strokes.right(); ++column) {
      if (shown.pixel(column, row) != alone.pixel(column, row)) return false;
    }
  }
  return true;
}

}  // namespace

class ChartWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  ScriptedDialogs* dialogs_ = nullptr;
  std::unique_ptr<ChartWindow> form_;

  fs::path Write(const char* name, const Lines& lines) {
    const fs::path path = fs::path(dir_.path().toStdString()) / name;
    WriteOutputFile(path, JoinCrLf(lines));
    return path;
  }
  void Open(const fs::path& path) {
    dialogs_->Opens.push_back(path);
    form_->OpenGraphDataFile();
  }
  QAction* Command(const char* caption) const {
    return testing::MenuCommand(*form_, QString::fromUtf8(caption));
  }
  void Trigger(const char* caption) const { Command(caption)->trigger(); }

 private slots:
  void init() {
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs_ = dialogs.get();
    form_ = std::make_unique<ChartWindow>(std::move(dialogs));
    form_->show();
  }
  void cleanup() { form_.reset(); }

  void windowAndMenu() {
    QCOMPARE(form_->windowTitle(), QString("繪圖程式"));
    QVERIFY(form_->windowState() & Qt::WindowMaximized);
    const QStringList menu = {
        "S-P表繪圖(&S)",  "  開啟圖檔(&O)",         "  儲存圖檔(&S)", "  離開圖檔(&X)", "顯示(&V)",
        "  符合視窗(&F)", "  實際大小 (100 %)(&A)", "  放大(&I)",     "  縮小(&U)",
    };
    QCOMPARE(testing::MenuOutline(*form_), menu);
    QCOMPARE(Command("開啟圖檔(&O)")->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(Command("儲存圖檔(&S)")->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(Command("實際大小 (100 %)(&A)")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    QCOMPARE(Command("放大(&I)")->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    QCOMPARE(Command("縮小(&U)")->shortcut(), QKeySequence(QKeySequence::ZoomOut));
  }

  void firstShowingMakesAWhitePictureShownAtItsSize() {
    const QImage& picture = form_->Picture();
    QCOMPARE(picture.size(), QSize(kFrameRight, kFrameBottom));
    QVERIFY(AllWhite(picture));
    QCOMPARE(form_->PictureView->size(), picture.size());
    QCOMPARE(form_->PictureArea->widget(), form_->PictureView);
  }

  // Worked example: frame at y = 36, 84 and x = 52, 100; S and P curves.
  void workedExampleColours() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    QVERIFY(dialogs_->Errors.isEmpty());
    const QImage picture = form_->Picture().convertToFormat(QImage::Format_RGB32);
    struct Point {
      int x, y;
      ChartColour colour;
    };
    const Point points[] = {
        {400, 36, kChartGreen},   // top frame line, right of the chart
        {400, 84, kChartGreen},   // bottom frame line
        {52, 300, kChartGreen},   // left frame line, below the chart
        {100, 500, kChartGreen},  // right frame line
        {100, 42, kChartRed},     // first examinee's S step (100, 36)-(100, 48)
        {64, 78, kChartRed},      // last examinee's S step (64, 72)-(64, 84)
        {58, 72, kChartOlive},    // first item's P step (52, 72)-(64, 72)
        {82, 60, kChartOlive},    // third item's P step over the S curve's join
        {700, 300, kChartWhite},
    };
    for (const Point& p : points) {
      QVERIFY2(picture.pixel(p.x, p.y) == Rgb(p.colour),
               qPrintable(QString("(%1, %2) is #%3")
                              .arg(p.x)
                              .arg(p.y)
                              .arg(picture.pixel(p.x, p.y) & 0xFFFFFF, 6, 16, QChar('0'))));
    }
    // Texts, one cell of 6 pixels per byte: the item numbers in red over
    // their columns on two rows, the first examinee's ID and the captions in
    // blue.
    const struct {
      int x, y;
      const char* text;
      ChartColour colour;
    } texts[] = {
        {58, 12, "2", kChartRed},
        {70, 24, "4", kChartRed},
        {82, 12, "1", kChartRed},
        {94, 24, "3", kChartRed},
        {16, 36, "S", kChartBlue},
        {22, 36, "0", kChartBlue},
        {46, 36, "1", kChartBlue},
        {54, 0, "試題號碼", kChartBlue},
        {102, 24, "總分 答對率 指標 類別", kChartBlue},
    };
    for (const auto& t : texts) QVERIFY2(ShowsText(picture, t.x, t.y, t.text, t.colour), t.text);
    // Another number, or the right one in another colour, is not what shows.
    QVERIFY(!ShowsText(picture, 58, 12, "3", kChartRed));
    QVERIFY(!ShowsText(picture, 58, 12, "2", kChartBlue));
  }

  void cancellingOpenLeavesThePicture() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const QImage before = form_->Picture().copy();
    const Lines gdata = form_->GraphData();
    dialogs_->Opens.push_back(std::nullopt);
    form_->OpenGraphDataFile();
    QCOMPARE(form_->Picture(), before);
    QCOMPARE(form_->GraphData(), gdata);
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
        QCOMPARE(picture.pixel(400, 84), Rgb(kChartGreen));
        QCOMPARE(picture.pixel(100, 42), Rgb(kChartRed));
        QVERIFY(!HasColour(picture, kChartOlive));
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
    QCOMPARE(form_->GraphData(), testing::WorkedExampleLines());
  }

  // N = 10, K = 20, L = 8: item numbers of odd items at 12 and of even items
  // at 24, bottom frame at 156, right frame at 304, numbers right of odd
  // items at 158 and of even items at 170.
  void positionsOfALargerChart() {
    std::vector<int> scores;
    for (int i = 0; i < 10; ++i) scores.push_back(20 - 2 * i);
    Open(Write("large.gds", testing::GraphLines(20, 8, scores)));
    const QImage picture = form_->Picture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(picture.pixel(700, 156), Rgb(kChartGreen));
    QCOMPARE(picture.pixel(304, 400), Rgb(kChartGreen));
    // Items 1 and 2 were answered right by all ten examinees; the other row
    // over and under each holds no text (the frame runs down the left of
    // item 1).
    const int item1 = 6 * (2 + 8) + 4;
    const int item2 = 6 * (4 + 8) + 4;
    const int item19 = 6 * (38 + 8) + 4;
    QVERIFY(ShowsText(picture, item1 + 6, 12, "1", kChartRed));
    QVERIFY(!HasColour(picture.copy(item1, 24, 12, 12), kChartRed));
    QVERIFY(ShowsText(picture, item2 + 6, 24, "2", kChartRed));
    QVERIFY(!HasColour(picture.copy(item2, 12, 12, 12), kChartRed));
    QVERIFY(ShowsText(picture, item19, 12, "1", kChartRed));
    QVERIFY(ShowsText(picture, item19 + 6, 12, "9", kChartRed));
    QVERIFY(ShowsText(picture, item19 + 12, 24, "2", kChartRed));
    QVERIFY(ShowsText(picture, item19 + 18, 24, "0", kChartRed));
    QVERIFY(ShowsText(picture, item1, 158, "10", kChartBlue));
    QVERIFY(!HasColour(picture.copy(item1, 170, 12, 12), kChartBlue));
    QVERIFY(ShowsText(picture, item2, 170, "10", kChartBlue));
    QVERIFY(!HasColour(picture.copy(item2, 158, 12, 12), kChartBlue));
  }

  // 49 and 50 examinees: the picture holds the whole chart, down to the
  // bottom frame, the numbers right and 答對人數 under them, as vodeza-cli
  // chart draws it.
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
      // The last line of the file, its numbers from the first to the lowest,
      // and 答對人數 under them are shown whole.
      testing::RecordingCanvas recording;
      DrawChart(lines, recording);
      const auto number_right = [&](int item) {
        return recording.TextCalls[recording.TextCalls.size() - 3 - c.items + item - 1];
      };
      const testing::TextCall first = number_right(1), lowest = number_right(2);
      QCOMPARE(first.Y, 12 * c.examinees + 38);
      QCOMPARE(lowest.Y, 12 * c.examinees + 50);
      QVERIFY(ShowsText(picture, first.X, first.Y, first.Text, first.Colour));
      QVERIFY(ShowsText(picture, lowest.X, lowest.Y, lowest.Text, lowest.Colour));
      QVERIFY(ShowsText(picture, 6 * 6 + 18, 12 * c.examinees + 62, "答對人數", kChartBlue));
    }
  }

  // The view zooms; the picture and what is saved stay at 100 %.
  void zoomShowsThePictureScaledAndSavesItWhole() {
    std::vector<int> scores;
    for (int i = 0; i < 50; ++i) scores.push_back(50 - i);
    Open(Write("class.gds", testing::GraphLines(50, 6, scores)));
    const QImage picture = form_->Picture().copy();
    QCOMPARE(form_->Zoom(), 1.0);
    QCOMPARE(form_->PictureView->size(), picture.size());

    Trigger("放大(&I)");
    QCOMPARE(form_->Zoom(), kZoomStep);
    QCOMPARE(form_->PictureView->size(), picture.size() * kZoomStep);
    Trigger("縮小(&U)");
    Trigger("縮小(&U)");
    QCOMPARE(form_->PictureView->size(), picture.size() / kZoomStep);

    // Ctrl + wheel zooms; the wheel alone scrolls.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
      QWidget* viewport = form_->PictureArea->viewport();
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
    Trigger("符合視窗(&F)");
    QVERIFY(form_->FitsWindow());
    const QSize area = form_->PictureArea->maximumViewportSize();
    QVERIFY(form_->PictureView->width() <= area.width() &&
            form_->PictureView->height() <= area.height());
    QVERIFY(form_->PictureView->width() == area.width() ||
            form_->PictureView->height() == area.height());

    const fs::path saved = fs::path(dir_.path().toStdString()) / "zoomed.png";
    dialogs_->Saves.push_back(saved);
    dialogs_->SaveFilters.push_back(QString::fromUtf8(kPictureFilters[1].Filter));
    form_->SavePicture();
    QImage written;
    QVERIFY(written.load(QString::fromStdString(saved.string()), "PNG"));
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
             picture.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(form_->Picture(), picture);

    Trigger("實際大小 (100 %)(&A)");
    QVERIFY(!form_->FitsWindow());
    QCOMPARE(form_->PictureView->size(), picture.size());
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

  // A name without an extension the window writes gets the filter's.
  void savingABitmapNamedAfterTheFile() {
    const fs::path gds = Write("class40.gds", testing::WorkedExampleLines());
    Open(gds);
    const fs::path name = fs::path(dir_.path().toStdString()) / "chart";
    dialogs_->Saves.push_back(name);
    form_->SavePicture();
    QVERIFY(dialogs_->Errors.isEmpty());
    QCOMPARE(dialogs_->Sources, std::vector<fs::path>{gds});
    const fs::path saved = name.string() + ".bmp";
    QVERIFY(!fs::exists(name));
    const std::string bytes = ReadFileBytes(saved);
    QCOMPARE(bytes.substr(0, 2), std::string("BM"));
    const auto le32 = [&](size_t at) {
      uint32_t v = 0;
      for (size_t i = 4; i-- > 0;) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
      return v;
    };
    QCOMPARE(le32(2), static_cast<uint32_t>(bytes.size()));
    QCOMPARE(static_cast<int>(le32(18)), form_->Picture().width());
    QCOMPARE(static_cast<int>(le32(22)), form_->Picture().height());
    QImage shown;
    QVERIFY(shown.load(QString::fromStdString(saved.string()), "BMP"));
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
             form_->Picture().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(form_->StatusBar->currentMessage(),
             QStringLiteral("圖檔已儲存至 ") + QString::fromStdString(saved.string()));
  }

  // The name's extension decides the format when it is one the window
  // writes; otherwise the chosen filter's extension is added.
  void savingByTheNameOrTheFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");  // of kPictureFilters
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("format");
    QTest::newRow("PNG name, BMP filter") << "chart.png" << 0 << "chart.png"
                                          << "png";
    QTest::newRow("BMP name, SVG filter") << "chart.bmp" << 2 << "chart.bmp"
                                          << "bmp";
    QTest::newRow("upper case") << "CHART.SVG" << 0 << "CHART.SVG"
                                << "svg";
    QTest::newRow("no extension, PNG filter") << "class40chart" << 1 << "class40chart.png"
                                              << "png";
    QTest::newRow("another extension") << "chart.jpg" << 2 << "chart.jpg.svg"
                                       << "svg";
  }

  void savingByTheNameOrTheFilter() {
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, saved);
    QFETCH(QString, format);
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const fs::path folder =
        fs::path(dir_.path().toStdString()) / "pictures" / QTest::currentDataTag();
    fs::create_directories(folder);
    dialogs_->Saves.push_back(folder / typed.toStdString());
    dialogs_->SaveFilters.push_back(QString::fromUtf8(kPictureFilters[filter].Filter));
    form_->SavePicture();
    QVERIFY(dialogs_->Errors.isEmpty());
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) {
      written.push_back(entry.path().filename().string());
    }
    QCOMPARE(written, std::vector<std::string>{saved.toStdString()});
    const std::string bytes = ReadFileBytes(folder / saved.toStdString());
    if (format == QLatin1String("svg")) {
      const auto document = testing::expat_svg::ReadSvgDocument(bytes);
      QCOMPARE(document.Error, std::string());
      testing::RecordingCanvas canvas;
      DrawChart(testing::WorkedExampleLines(), canvas);
      QVERIFY(document.Lines == testing::expat_svg::SvgLinesOf(canvas));
    } else {
      QImage image;
      QVERIFY(image.loadFromData(QByteArray::fromStdString(bytes),
                                 format == QLatin1String("png") ? "PNG" : "BMP"));
      QCOMPARE(bytes.substr(0, 2),
               format == QLatin1String("png") ? std::string("\x89P") : std::string("BM"));
      QCOMPARE(image.convertToFormat(QImage::Format_RGB32),
               form_->Picture().convertToFormat(QImage::Format_RGB32));
    }
  }

  // A showing paints the picture white: so is the document saved after it.
  void savingAfterAShowingSavesAWhitePicture() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    form_->hide();
    form_->show();
    const fs::path svg = fs::path(dir_.path().toStdString()) / "white.svg";
    dialogs_->Saves.push_back(svg);
    form_->SavePicture();
    const testing::expat_svg::SvgDocument cleared =
        testing::expat_svg::ReadSvgDocument(ReadFileBytes(svg));
    QCOMPARE(cleared.Error, std::string());
    QVERIFY(cleared.Lines.empty() && cleared.Texts.empty());
  }

  // A failed save is not a fault of the data file: the box says so.
  void savingFailureSaysThePictureWasNotSaved() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const QImage before = form_->Picture().copy();
    dialogs_->Saves.push_back(fs::path(dir_.path().toStdString()) / "no such folder" / "chart.bmp");
    form_->SavePicture();
    QCOMPARE(dialogs_->Errors.size(), 1);
    QCOMPARE(
        dialogs_->Errors[0],
        QStringLiteral("無法儲存圖檔\n%1/no such folder/chart.bmp\n原因：找不到這個檔案或資料夾")
            .arg(dir_.path()));
    QVERIFY(form_->StatusBar->currentMessage().isEmpty());
    QCOMPARE(form_->Picture(), before);
  }

  // The error box is captioned as the main window's boxes are.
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
    QCOMPARE(caption, QStringLiteral("VODEZA for WINDOWS程式2.0版"));
    QCOMPARE(text, QString("無法儲存圖檔"));
  }

  // The caption names the file opened; Esc leaves the window open, 離開圖檔
  // closes it.
  void captionEscapeAndExit() {
    const fs::path gds = Write("class40.gds", testing::WorkedExampleLines());
    Open(gds);
    QCOMPARE(form_->windowTitle(), QStringLiteral("繪圖程式 - class40.gds"));
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    QVERIFY(form_->isVisible());
    Trigger("離開圖檔(&X)");
    QVERIFY(!form_->isVisible());
    form_->show();
    QCOMPARE(form_->windowTitle(), QStringLiteral("繪圖程式"));
  }

  // Shown from the main window, the window offers its open dialog at once.
  void showingItOffersTheOpenDialog() {
    form_->hide();
    dialogs_->Opens.push_back(Write("example.gds", testing::WorkedExampleLines()));
    QTimer::singleShot(200, form_.get(), &ChartWindow::Leave);
    form_->ShowModal();
    QCOMPARE(dialogs_->OpenDialogs, 1);
    QCOMPARE(form_->GraphData(), testing::WorkedExampleLines());
  }
};

}  // namespace vodeza

QTEST_MAIN(vodeza::ChartWindowTest)
#include "chart_window_test.moc"
