#include "dravonrun.h"
#include "mainwindow.h"

#include <QDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

// Runs where something goes wrong: the scanner's memory, the only other copy of the scans, must stay.
class TestDravonFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void memoryKeptWhenTheDownloadFallsShort_data();
    void memoryKeptWhenTheDownloadFallsShort();
    void lostLinkEndsInOrder();
    void unansweredCountIsNotNoData();
    void busyFileAtStartStopsBeforeDownloading();
};

void TestDravonFaults::memoryKeptWhenTheDownloadFallsShort_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("outputFile");
    QTest::addColumn<QByteArray>("useQuantity");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("reason");
    const QStringList two{QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"),
                          QStringLiteral("B2")};
    QTest::addRow("fewer records than announced")
        << (two + QStringList{QStringLiteral("--count"), QStringLiteral("5")}) << QByteArray("OUTPUT.TXT")
        << QByteArray("0") << QByteArray("A1|\r\nB2|\r\n<EOT>\r\n") << QStringLiteral("only 2 of 5 records arrived");
    QTest::addRow("last record cut off by the silence")
        << (two + QStringList{QStringLiteral("--unterminated-last"), QStringLiteral("--count"), QStringLiteral("1")})
        << QByteArray("OUTPUT.TXT") << QByteArray("0") << QByteArray("A1|\r\n<EOT>\r\n")
        << QStringLiteral("the last record was cut off");
    QTest::addRow("output folder missing") << two << QByteArray("gone/OUTPUT.TXT") << QByteArray("0") << QByteArray()
                                           << QStringLiteral("2 lines could not be written to the file");
    QTest::addRow("no download mode") << two << QByteArray("OUTPUT.TXT") << QByteArray("") << QByteArray("<EOT>\r\n")
                                      << QStringLiteral("no download mode is set");
}

void TestDravonFaults::memoryKeptWhenTheDownloadFallsShort()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, outputFile);
    QFETCH(QByteArray, useQuantity);
    QFETCH(QByteArray, expected);
    QFETCH(QString, reason);
    DravonRun run;
    run.config.OutputFile = outputFile;
    run.config.UseQuantity = useQuantity;
    QVERIFY(run.run(options));
    QCOMPARE(run.exitStatus, ExitStatus::RecordsKept);
    QVERIFY(!run.sent("BA 05 18"));
    QCOMPARE(run.outputBytes(), expected);
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages.first().title, QStringLiteral("Vantorel"));
    QVERIFY2(run.messageText().contains(QStringLiteral("kept on the scanner")), qPrintable(run.messageText()));
    QVERIFY2(run.messageText().contains(reason), qPrintable(run.messageText()));
    QVERIFY(QDir(run.backupDir()).isEmpty());
}

void TestDravonFaults::lostLinkEndsInOrder()
{
    DravonRun run;
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), QStringLiteral("B2"),
                     QStringLiteral("--record"), QStringLiteral("C3"), QStringLiteral("--cut-after"),
                     QStringLiteral("1")}));
    QCOMPARE(run.exitStatus, ExitStatus::LinkLost);
    // The line written before the link went stays; the file is not finished as if complete.
    QCOMPARE(run.outputBytes(), QByteArray("A1|\r\n"));
    QVERIFY(!run.sent("BA 05 18"));
    QCOMPARE(run.messages.size(), 1);
    QVERIFY2(run.messageText().contains(QStringLiteral("connection to the scanner was lost")),
             qPrintable(run.messageText()));
}

void TestDravonFaults::unansweredCountIsNotNoData()
{
    DravonRun run;
    QElapsedTimer clock;
    clock.start();
    // Esc once the scanner was seen twice without a count: the program never gives up by itself.
    run.watch = [&](MainWindow &window) {
        if (clock.elapsed() > 9500)
            QTest::keyClick(&window, Qt::Key_Escape);
    };
    QVERIFY(run.run({QStringLiteral("--no-count-reply"), QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::Stopped);
    QVERIFY(run.frames.count(QStringLiteral("BA 05 17")) >= 2);
    QVERIFY(run.sawOffLine);
    QVERIFY(!run.sent("BA 05 16"));
    QVERIFY(!run.sent("BA 05 18"));
    QVERIFY(!run.outputExists());
}

void TestDravonFaults::busyFileAtStartStopsBeforeDownloading()
{
    DravonRun run;
    const QString path = run.workDir() + QStringLiteral("/OUTPUT.TXT");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("OLD\r\n");
    old.close();
    // Another program holds the file with a write lock.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    QCOMPARE(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    ::close(fd);
    QCOMPARE(run.exitStatus, ExitStatus::FileBusy);
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages.first().title, QStringLiteral("VANTOREL"));
    QCOMPARE(run.messageText(), QStringLiteral("File is busy !! please close the other application and retry."));
    QCOMPARE(run.outputBytes(), QByteArray("OLD\r\n"));
    QVERIFY(!run.sent("BA 05 16"));
    QVERIFY(!run.sent("BA 05 18"));
}

QTEST_MAIN(TestDravonFaults)
#include "tst_dravonfaults.moc"
