// The import dialog on the README's form export: the detected columns
// highlighted, changed from the preview's selection, the key from a row, an
// error shown in the dialog with nothing written, and the saved data file.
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
#include "tests/support/menu_command.h"

namespace fs = std::filesystem;

namespace vodeza {
namespace {

const fs::path kForm = fs::path(VODEZA_EXAMPLES) / "form.csv";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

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
    QVERIFY(dialog.Status->text().contains(QStringLiteral("the key has 2 answers")));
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
        QByteArray::fromStdString(Read(out)),
        QByteArray::fromStdString(Big5("005 0 9 06 Y\r\n13241\r\n44444\r\n地理小考\r\n"
                                       "林小華13241 5\r\n陳一  12243 3\r\n王小明23141 3\r\n"
                                       "黃明  10311 2\r\n李四  13221 4\r\n張三豐31442 1\r\n")));
  }
};

}  // namespace vodeza

QTEST_MAIN(vodeza::ImportDialogTest)
#include "import_dialog_test.moc"
