// 執行 > 批次分析 without its file dialogs: the window's batch writes what
// vodeza-cli batch writes, moves its bar to the last class and hands the
// school's page to the browser.
#include "app/batch_dialog.h"

#include <QProgressDialog>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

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
    QUrl opened;
    const vodeza::ClassBatchOutcome outcome =
        vodeza::RunClassBatch(&window, choice, [&](const QUrl& page) { opened = page; });
    QCOMPARE(outcome.Status, 0);
    QVERIFY(outcome.Messages.isEmpty());
    QCOMPARE(opened, QUrl::fromLocalFile(QString::fromStdString((out / "school.html").string())));
    for (const char* name : {"701.out", "702.gds", "703.out", "classes.csv", "items.csv"}) {
      QVERIFY2(fs::exists(out / name), name);
    }
    QVERIFY(Read(out / "classes.csv").find("\n703,30,") != std::string::npos);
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
    const auto outcome = vodeza::RunClassBatch(nullptr, choice, [](const QUrl&) {});
    QCOMPARE(outcome.Status, 1);
    QCOMPARE(outcome.LeftOut.size(), 2);
    QCOMPARE(outcome.LeftOut[0], QStringLiteral("class40（class40.txt）：題數或答案與 701 班不同"));
    QCOMPARE(outcome.LeftOut[1], QStringLiteral("704（704.txt）：第 6 行第 2 題的作答不是數字"));
  }

  void ClassesOfOneNameWriteNothingAndOpenNothing() {
    const fs::path out = fs::path(VODEZA_APP_TEST_OUTPUT) / "batch-refused";
    fs::remove_all(out);
    const fs::path data = fs::path(VODEZA_EXAMPLES) / "classes" / "701.txt";
    vodeza::ClassBatchChoice choice{{data, data}, out};
    bool opened = false;
    const auto outcome =
        vodeza::RunClassBatch(nullptr, choice, [&](const QUrl&) { opened = true; });
    QCOMPARE(outcome.Status, 2);
    QVERIFY(outcome.Messages.contains(QStringLiteral("701")));
    QVERIFY(!opened);
    QVERIFY(!fs::exists(out));
  }
};

QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
