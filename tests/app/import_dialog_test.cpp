// The import dialog on the README's form export: the detected columns
// highlighted, changed from the preview's selection, the key from a row, an
// error shown in the dialog with nothing written, and the saved data file;
// on the example grade's workbook: a sheet chosen, and the grade saved as one
// data file per class.
#include "app/import_dialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/main_window.h"
#include "base/text.h"
#include "input/class_split.h"
#include "input/table_reader.h"
#include "tests/support/menu_command.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace vodeza {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

const fs::path kForm = fs::path(VODEZA_EXAMPLES) / "form.csv";
const fs::path kGrade = fs::path(VODEZA_EXAMPLES) / "grade.xlsx";

QColor Background(const ImportDialog& dialog, int row, int column) {
  const QTableWidgetItem* item = dialog.Preview->item(row, column);
  return item ? item->background().color() : QColor();
}

}  // namespace

class ImportDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void FileMenuOffersTheImport() {
    MainWindow window;
    QAction* import = testing::MenuCommand(window, QStringLiteral("匯入試題作答表(&I)"));
    QVERIFY(testing::MenuCommand(window, QStringLiteral("檔案(&F)"))
                ->menu()
                ->actions()
                .contains(import));
  }

  void PreviewHighlightsWhatTheImportReads() {
    ImportDialog dialog;
    QVERIFY(dialog.LoadTable(kForm));
    QCOMPARE(dialog.Preview->rowCount(), 7);
    QCOMPARE(dialog.Preview->columnCount(), 10);
    // Row 2: the name (D) is the ID, E-I the answers; the e-mail (B) is not read.
    const QColor id = Background(dialog, 1, 3);
    const QColor answers = Background(dialog, 1, 4);
    QVERIFY(id.isValid() && answers.isValid() && id != answers);
    QCOMPARE(Background(dialog, 1, 8), answers);
    QVERIFY(Background(dialog, 1, 1) != id && Background(dialog, 1, 1) != answers);
    QVERIFY(Background(dialog, 0, 4) != answers);  // the heading row
    QVERIFY(dialog.Status->text().contains(QStringLiteral("學號欄 D；作答欄 E-I")));

    // The e-mail column chosen from the selection becomes the ID.
    dialog.Preview->setRangeSelected(QTableWidgetSelectionRange(0, 1, 6, 1), true);
    dialog.UseAsId->click();
    QCOMPARE(dialog.IdColumns->text(), QStringLiteral("B"));
    QCOMPARE(Background(dialog, 1, 1), id);
    QVERIFY(Background(dialog, 1, 3) != id);
    dialog.Preview->clearSelection();
    dialog.Preview->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 2), true);
    dialog.UseAsCriterion->click();
    QCOMPARE(dialog.CriterionColumn->text(), QStringLiteral("C"));
    dialog.Preview->clearSelection();
    dialog.Preview->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 0), true);
    dialog.UseRowAsKey->click();
    QCOMPARE(dialog.Key->text(), QStringLiteral("row:3"));
    QVERIFY(dialog.Status->text().contains(QStringLiteral("答案在第 3 列")));

    dialog.resize(900, 640);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.grab().save(QStringLiteral(VODEZA_APP_TEST_OUTPUT "/import_dialog.png"));
  }

  // Why a table cannot be read or imported, in the teacher's words with the
  // row and the column, naming no option of the command line.
  void SaysWhyInChinese() {
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const struct {
      const char* file;
      const char* table;
      bool read;
      QString status;
    } cases[] = {
        {"quote.csv", "ID,Q1\nS1,\"A\"B\n", false,
         QStringLiteral("無法讀取表格: 第 2 列有引號沒有正確括住欄位：欄位中的引號要寫成兩個，"
                        "整個欄位再用引號括住")},
        {"comments.csv", "Name,Comment\nS1,hello there\nS2,what now\n", true,
         QStringLiteral("找不到作答的欄：請指定作答欄")},
        {"digits.csv", "1,2,3\nA,B,C\nB,C,D\n", true,
         QStringLiteral("找不到學號的欄：請指定學號欄")},
    };
    for (const auto& c : cases) {
      std::ofstream(folder / c.file, std::ios::binary) << c.table;
      ImportDialog dialog;
      QCOMPARE(dialog.LoadTable(folder / c.file), c.read);
      QCOMPARE(dialog.Status->text(), c.status);
    }
    ImportDialog dialog;
    QVERIFY(dialog.LoadTable(kForm));
    dialog.Key->setText(QStringLiteral("ACBDA"));
    dialog.CriterionColumn->setText(QStringLiteral("B"));
    dialog.Save->click();
    QCOMPARE(dialog.Status->text(), QStringLiteral("第 2 列 B 欄：效標「lin@school.tw」不是數字"));
  }

  void SavesTheDataFileAndOffersTheRun() {
    QTemporaryDir dir;
    const fs::path out = fs::path(dir.path().toStdString()) / "form.txt";
    ImportDialog dialog;
    dialog.AskDataFile = [&]() -> std::optional<fs::path> { return out; };
    int asked = 0;
    dialog.AskAnalyse = [&] { return ++asked == 1; };
    QVERIFY(dialog.LoadTable(kForm));
    dialog.Key->setText(QStringLiteral("AB"));
    dialog.Save->click();
    // The teacher's words, naming no option of the command line.
    QCOMPARE(dialog.Status->text(), QStringLiteral("答案有 2 題，作答欄卻有 5 欄"));
    QVERIFY(!fs::exists(out));
    QCOMPARE(asked, 0);

    dialog.Key->setText(QStringLiteral("ACBDA"));
    dialog.OptionsDigits->setText(QStringLiteral("4"));
    dialog.CriterionColumn->setText(QStringLiteral("C"));
    dialog.Label->setText(QStringLiteral("地理小考"));
    dialog.Save->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(asked, 1);
    QVERIFY(dialog.FileToAnalyse() == out);
    QCOMPARE(
        QByteArray::fromStdString(ReadBytes(out)),
        QByteArray::fromStdString(Big5("005 0 9 06 Y\r\n13241\r\n44444\r\n地理小考\r\n"
                                       "林小華13241 5\r\n陳一  12243 3\r\n王小明23141 3\r\n"
                                       "黃明  10311 2\r\n李四  13221 4\r\n張三豐31442 1\r\n")));
  }

  // A workbook's sheet is chosen by its name or number; one it does not have
  // is told with the sheets it has, and the table read again once corrected.
  void ReadsTheSheetChosen() {
    ImportDialog dialog;
    QVERIFY(dialog.LoadTable(kGrade));
    QVERIFY(dialog.Sheet->isEnabled());
    QCOMPARE(dialog.Preview->rowCount(), 30);
    dialog.Sheet->setText(QStringLiteral("2"));
    emit dialog.Sheet->editingFinished();
    QCOMPARE(dialog.Preview->rowCount(), 0);
    QVERIFY(dialog.Status->text().startsWith(QStringLiteral("無法讀取表格")));
    QVERIFY(dialog.Status->text().contains(QStringLiteral("七年級數學")));
    QVERIFY(!dialog.Save->isEnabled());
    dialog.Sheet->setText(QStringLiteral("七年級數學"));
    emit dialog.Sheet->editingFinished();
    QCOMPARE(dialog.Preview->rowCount(), 30);
    QVERIFY(dialog.Save->isEnabled());
    // A CSV file has no sheets.
    QVERIFY(dialog.LoadTable(kForm));
    QVERIFY(!dialog.Sheet->isEnabled());
  }

  // The grade's workbook split by its class column: the column coloured, the
  // classes told, each class's data file written into the folder chosen as
  // the grade's import writes it, a file already there replaced only when
  // the teacher agrees, and the classes handed on to the batch.
  void SavesAGradeAsOneDataFilePerClass() {
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    ImportDialog dialog;
    QVERIFY(dialog.LoadTable(kGrade));
    dialog.Key->setText(QStringLiteral("row:2"));
    dialog.CriterionColumn->setText(QStringLiteral("N"));
    dialog.ClassColumn->setText(QStringLiteral("A"));
    QVERIFY2(dialog.Status->text().endsWith(QStringLiteral(
                 "；班級：A 欄（班級）；選項數：4；3 班：701（12 位）、702（12 位）、703（12 位），"
                 "共 36 位學生")),
             qPrintable(dialog.Status->text()));
    const QColor class_colour = Background(dialog, 2, 0);
    QVERIFY(class_colour.isValid());
    QVERIFY(class_colour != Background(dialog, 2, 2) && class_colour != Background(dialog, 2, 3));
    QCOMPARE(dialog.Save->text(), QStringLiteral("分班儲存並批次分析(&S)..."));

    dialog.AskFolder = [&]() -> std::optional<fs::path> { return folder; };
    QString asked;
    bool replace = false;
    dialog.AskReplace = [&](const QString& names) {
      asked = names;
      return replace;
    };
    WriteBytes(folder / "702.txt", "kept");
    dialog.Save->click();
    QCOMPARE(asked, QStringLiteral("702.txt"));
    QCOMPARE(ReadBytes(folder / "702.txt"), std::string("kept"));
    QVERIFY(!fs::exists(folder / "701.txt"));
    QVERIFY(!dialog.ClassesToAnalyse());

    replace = true;
    dialog.Save->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const auto classes = dialog.ClassesToAnalyse();
    QVERIFY(classes && classes->OutputFolder == folder);
    QCOMPARE(classes->DataFiles,
             (std::vector<fs::path>{folder / "701.txt", folder / "702.txt", folder / "703.txt"}));
    ImportOptions options;
    options.Key = "row:2";
    options.CriterionColumn = "N";
    options.ClassColumn = "A";
    options.Label = "grade";
    const GradeImport grade =
        ImportGrade(ReadTable(ReadBytes(kGrade), InputEncoding::kAuto), options);
    QVERIFY(!grade.Error && grade.Classes.size() == 3);
    for (size_t i = 0; i < 3; ++i) {
      QCOMPARE(ReadBytes(classes->DataFiles[i]), grade.Classes[i].Import.Data.Bytes);
    }
  }

  // A split that cannot be made is told with nothing written; rows naming no
  // class are told and left out.
  void TellsWhatTheSplitLeavesOut() {
    QTemporaryDir dir;
    const fs::path folder(dir.path().toStdString());
    const struct {
      const char* table;
      QString status;
      bool saved;
    } cases[] = {
        {"ID,Class,Q1,Q2\nKEY,,1,2\nS1,7/1,1,2\nS2,7:1,2,1\n",
         QStringLiteral("班級「7/1」（第 3 列）與「7:1」（第 4 列）的資料檔同名 (7_1.txt)："
                        "請先改正班級欄"),
         false},
        {"ID,Class,Q1,Q2\nKEY,,1,2\nS1,701,1,2\nS2,,2,1\nS3,702,2,2\n",
         QStringLiteral(
             "學號：A 欄（ID）；作答：C-D 欄，2 題；答案：第 2 列；班級：B 欄（Class）；"
             "選項數：2；2 班：701（1 位）、702（1 位），共 2 位學生；1 列沒有班級，不匯入"),
         true},
    };
    for (const auto& c : cases) {
      WriteBytes(folder / "grade.csv", c.table);
      const fs::path out = folder / "out";
      fs::create_directory(out);
      ImportDialog dialog;
      dialog.AskFolder = [&]() -> std::optional<fs::path> { return out; };
      QVERIFY(dialog.LoadTable(folder / "grade.csv"));
      dialog.Key->setText(QStringLiteral("row:2"));
      dialog.ClassColumn->setText(QStringLiteral("B"));
      QCOMPARE(dialog.Status->text(), c.status);
      dialog.Save->click();
      QCOMPARE(fs::is_empty(out), !c.saved);
      fs::remove_all(out);
    }
  }
};

}  // namespace vodeza

QTEST_MAIN(vodeza::ImportDialogTest)
#include "import_dialog_test.moc"
