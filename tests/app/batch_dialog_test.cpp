// 執行 > 批次分析 without its file dialogs: the window's batch writes what
// the command line's batch writes, moves its bar to the last class, and tells
// in Chinese where the files went, how many classes the school took, which
// were left out and why, or why nothing was written.
#include "app/batch_dialog.h"

#include <QProgressDialog>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

using vodeza::testing::ReadBytes;

}  // namespace

class BatchDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void WritesTheSchoolAndOpensItsPage() {
    const fs::path out = fs::path(VODEZA_APP_TEST_OUTPUT) / "batch";
    fs::remove_all(out);
    vodeza::ClassBatchChoice choice;
    for (const char* name : {"701.txt", "702.txt", "703.txt"}) {
      choice.DataFiles.push_back(fs::path(VODEZA_EXAMPLES) / "classes" / name);
    }
    choice.OutputFolder = out;
    QWidget window;
    window.show();
    // The bar's last value, read while it still shows.
    int shown = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
      if (auto* bar = window.findChild<QProgressDialog*>()) shown = std::max(shown, bar->value());
    });
    watch.start(1);
    const vodeza::BatchResult result = vodeza::RunClassBatch(&window, choice);
    QCOMPARE(result.ExitStatus, 0);
    QVERIFY(vodeza::WroteSchoolPage(result));
    QCOMPARE(vodeza::ClassBatchReport(result, out),
             QStringLiteral("批次分析完成：共 3 班，都列入全校統計。\n結果存放在 ") +
                 QString::fromStdString(out.string()));
    for (const char* name :
         {"701.out", "702.gds", "703.out", "classes.csv", "items.csv", "school.html"}) {
      QVERIFY2(fs::exists(out / name), name);
    }
    QVERIFY(ReadBytes(out / "classes.csv").find("\n703,30,") != std::string::npos);
    QVERIFY(shown >= 0);
  }

  void ClassesLeftOutAreToldWithTheirReasonsInChinese() {
    const fs::path out = fs::path(VODEZA_APP_TEST_OUTPUT) / "batch-left-out";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const fs::path broken = out / "data" / "704.txt";
    {
      std::ofstream file(broken, std::ios::binary);
      file << "003 0 9 01 N\r\n123\r\n444\r\nx\r\na123\r\nb1x3\r\nc321\r\n";
    }
    vodeza::ClassBatchChoice choice;
    choice.DataFiles = {fs::path(VODEZA_EXAMPLES) / "classes" / "701.txt",
                        fs::path(VODEZA_EXAMPLES) / "classes" / "702.txt",
                        fs::path(VODEZA_EXAMPLES) / "class40.txt", broken};
    choice.OutputFolder = out / "school";
    const vodeza::BatchResult result = vodeza::RunClassBatch(nullptr, choice);
    QCOMPARE(result.ExitStatus, 1);
    QVERIFY(vodeza::WroteSchoolPage(result));
    QCOMPARE(vodeza::ClassBatchReport(result, choice.OutputFolder),
             QStringLiteral("批次分析完成：共 4 班，2 班列入全校統計，2 班未列入。\n結果存放在 ") +
                 QString::fromStdString(choice.OutputFolder.string()) +
                 QStringLiteral("\n\n部分班級未列入全校統計：\n"
                                "class40（class40.txt）：題數或答案與 701 班不同\n"
                                "704（704.txt）：第 6 行第 2 題的作答不是數字"));
  }

  // A batch in which no class is in the school writes none of the school's
  // files, and says so without claiming the classes' files written.
  void ASchoolOfNoClassIsToldWithEachClassesReason() {
    const fs::path out = fs::path(VODEZA_APP_TEST_OUTPUT) / "batch-no-class";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    const fs::path broken = out / "data" / "704.txt";
    std::ofstream(broken, std::ios::binary)
        << "003 0 9 01 N\r\n123\r\n444\r\nx\r\na123\r\nb1x3\r\nc321\r\n";
    vodeza::ClassBatchChoice choice{{broken, out / "data" / "705.txt"}, out / "school"};
    const vodeza::BatchResult result = vodeza::RunClassBatch(nullptr, choice);
    QCOMPARE(result.ExitStatus, 1);
    QVERIFY(!vodeza::WroteSchoolPage(result));
    QCOMPARE(vodeza::ClassBatchReport(result, choice.OutputFolder),
             QStringLiteral("批次分析完成：共 2 班，0 班列入全校統計，2 班未列入。\n結果存放在 ") +
                 QString::fromStdString(choice.OutputFolder.string()) +
                 QStringLiteral("\n\n沒有一班列入全校統計，所以沒有寫出全校的統計檔\n\n"
                                "各班未列入的原因：\n"
                                "704（704.txt）：第 6 行第 2 題的作答不是數字\n"
                                "705（705.txt）：分析資料檔無法讀取"));
    QVERIFY(fs::exists(choice.OutputFolder / "704.out"));
    QVERIFY(!fs::exists(choice.OutputFolder / "school.html"));
  }

  // What the window tells of a batch that failed, in its own words: never
  // the command line's English, never an option of it, and the system's
  // reason in Chinese.
  void FailuresAreToldInChinese_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("told");  // the start of the message box's text
    QTest::addColumn<bool>("ran");      // the classes ran and wrote their files
    const QString data =
        QString::fromStdString((fs::path(VODEZA_EXAMPLES) / "classes" / "701.txt").string());
    QTest::newRow("two classes of one name")
        << "one name"
        << QStringLiteral("批次分析未執行\n701 班（%1）與 701 班（%1）同名，兩班的結果檔會互相覆蓋")
               .arg(data)
        << false;
    QTest::newRow("the folder cannot be made")
        << "folder is a file"
        << QStringLiteral("批次分析未執行\n無法建立存放結果的資料夾：%1（路徑中有一段不是資料夾）")
               .arg(QString::fromStdString(
                   (fs::path(VODEZA_APP_TEST_OUTPUT) / "batch-failed" / "file" / "school")
                       .string()))
        << false;
    QTest::newRow("the school's files cannot be written")
        << "school table is a folder"
        << QStringLiteral(
               "批次分析未執行\n無法寫入全校的統計檔：%1/classes.csv（這是資料夾，不是檔案）")
               .arg(QString::fromStdString(
                   (fs::path(VODEZA_APP_TEST_OUTPUT) / "batch-failed" / "school").string()))
        << false;
  }

  void FailuresAreToldInChinese() {
    QFETCH(QString, failure);
    QFETCH(QString, told);
    QFETCH(bool, ran);
    const fs::path base = fs::path(VODEZA_APP_TEST_OUTPUT) / "batch-failed";
    fs::remove_all(base);
    fs::create_directories(base);
    const fs::path data = fs::path(VODEZA_EXAMPLES) / "classes" / "701.txt";
    vodeza::ClassBatchChoice choice{{data}, base / "school"};
    if (failure == QLatin1String("one name")) {
      choice.DataFiles.push_back(data);
    } else if (failure == QLatin1String("folder is a file")) {
      std::ofstream(base / "file") << "not a folder\n";
      choice.OutputFolder = base / "file" / "school";
    } else {
      fs::create_directories(choice.OutputFolder / "classes.csv");
    }
    const vodeza::BatchResult result = vodeza::RunClassBatch(nullptr, choice);
    QCOMPARE(result.ExitStatus, 2);
    const QString report = vodeza::ClassBatchReport(result, choice.OutputFolder);
    QVERIFY2(report.startsWith(told), qPrintable(report));
    QVERIFY2(
        !report.contains(QStringLiteral("vodeza-cli")) && !report.contains(QStringLiteral("--")),
        qPrintable(report));
    QVERIFY(!vodeza::WroteSchoolPage(result));
    QCOMPARE(fs::exists(choice.OutputFolder / "701.out"), ran);
  }
};

QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
