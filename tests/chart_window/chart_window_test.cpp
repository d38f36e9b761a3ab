// The chart window under the offscreen platform, its dialogs scripted.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <filesystem>

#include "input/data_file.h"
#include "base/files.h"
#include "engine/run.h"
#include "chart/chart_image.h"
#include "chart/fmain3.h"
#include "tests/chart/graph_lines.h"
#include "tests/chart/recording_canvas.h"
#include "tests/chart/svg_document.h"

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
  }

  void firstShowingMakesAWhitePictureShownAtItsSize() {
    const QImage& picture = form_->Picture();
    QVERIFY(picture.width() >= kFrameRight && picture.height() >= kFrameBottom);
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

  // 50 examinees: the chart runs past the bottom of the picture and is cut there.
  void moreThan48ExamineesDrawOnClipped() {
    std::vector<int> scores;
    for (int i = 0; i < 50; ++i) scores.push_back(9 - i / 5);  // the last five score 0
    Open(Write("tall.gds", testing::GraphLines(10, 6, scores)));
    QVERIFY(dialogs_->Errors.isEmpty());
    const QImage picture = form_->Picture().convertToFormat(QImage::Format_RGB32);
    if (picture.height() >= 12 * 50 + 22) QSKIP("the picture holds the whole chart here");
    // The last examinees' S steps lie on the left frame line, x = 6 * 6 + 16.
    QCOMPARE(picture.pixel(52, picture.height() - 1), Rgb(kChartRed));
    QCOMPARE(picture.pixel(700, 599), Rgb(kChartWhite));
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
    const testing::SvgDocument document =
        testing::ReadSvgDocument(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QCOMPARE(document.Error, std::string());
    QCOMPARE(document.ViewBox, QString("0 0 %1 %2")
                                   .arg(form_->Picture().width())
                                   .arg(form_->Picture().height())
                                   .toStdString());
    testing::RecordingCanvas canvas;
    DrawChart(testing::WorkedExampleLines(), canvas);
    QVERIFY(document.Lines == testing::SvgLinesOf(canvas));
    QCOMPARE(document.Texts.size(), canvas.TextCalls.size());
    QCOMPARE(document.Texts.back().Text, std::string("答對人數"));

    // A showing paints the picture white: so is the document saved after it.
    form_->hide();
    form_->show();
    dialogs_->Saves.push_back(svg);
    dialogs_->SaveFilters.push_back(svg_filter);
    form_->MsaveClick();
    const std::string white = ReadFileBytes(svg);
    const testing::SvgDocument cleared =
        testing::ReadSvgDocument(QByteArray(white.data(), static_cast<qsizetype>(white.size())));
    QCOMPARE(cleared.Error, std::string());
    QVERIFY(cleared.Lines.empty() && cleared.Texts.empty());
  }

  void savingFailureShowsTheError() {
    Open(Write("example.gds", testing::WorkedExampleLines()));
    const QImage before = form_->Picture().copy();
    dialogs_->Saves.push_back(fs::path(dir_.path().toStdString()) / "no such folder" / "chart.bmp");
    form_->MsaveClick();
    QCOMPARE(dialogs_->Errors, QStringList{QString::fromStdString(RunErrorMessage())});
    QCOMPARE(form_->Picture(), before);
  }

  void exitClosesTheWindow() {
    form_->Mexit->trigger();
    QVERIFY(!form_->isVisible());
  }
};

}  // namespace vodeza

QTEST_MAIN(vodeza::ChartWindowTest)
#include "chart_window_test.moc"
