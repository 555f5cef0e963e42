// SPDX-License-Identifier: GPL-3.0-or-later

#include "downloadcycle.h"
#include "outputfilewriter.h"
#include "recorddownload.h"
#include "recordformatter.h"
#include "scannersimulator.h"
#include "serialport.h"
#include "shorttiming.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records what the download shows, and when, instead of a window.
class RecordingView : public DownloadView
{
public:
    // The empty overrides ignore everything except the record text and the progress bar.
    void showLinkState(LinkState) override {}
    void showStep(Step) override {}
    void showVersion(const QByteArray &) override {}
    void clearVersion() override {}
    void setTotal(const QByteArray &) override {}
    // Keeps the last record shown and the milliseconds since the clock started.
    void setRecord(const QByteArray &text) override
    {
        record = text;
        recordShownAt = clock.elapsed();
    }
    void showPortCaption(int) override {}
    void showOutputFileCaption(const QString &) override {}
    void showProgress(int value, int) override
    {
        bar = value;
        barShownAt = clock.elapsed();
    }
    void reportBusyFile(const QString &, const QString &) override {}

    // Started just before the loop is built in download(), so each stored time counts from the
    // start of the download.
    QElapsedTimer clock;
    QByteArray record;
    int bar = 0;
    // -1 means nothing has been shown yet.
    qint64 recordShownAt = -1;
    qint64 barShownAt = -1;
};

} // namespace

// The record download loop without a window, against the simulator: its bounds and its display.
class TestRecordDownload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void bounds_data();
    void bounds();
    void progressShownBeforeTheSilence();

private:
    // Runs one plain download of what the simulator holds; false when the simulator or the port failed.
    bool download(const QStringList &simulatorOptions, int announced, DownloadLimits limits,
                  CycleTiming timing = shortTiming());

    // Lives for the whole test case, because initTestCase points UucpLock at this folder once.
    QTemporaryDir m_locks;
    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingView m_view;
    CycleResult m_result;
    QByteArray m_raw;
    qint64 m_returnedAt = -1;
};

void TestRecordDownload::initTestCase()
{
    QVERIFY(m_locks.isValid());
    UucpLock::useFolderForTests(m_locks.path());
}

void TestRecordDownload::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Resets the view, including its clock and its times, for every data row.
    m_view = RecordingView();
    m_result = CycleResult();
    m_raw.clear();
}

bool TestRecordDownload::download(const QStringList &simulatorOptions, int announced, DownloadLimits limits,
                                  CycleTiming timing)
{
    ScannerSimulator sim;
    if (!sim.start(simulatorOptions))
        return false;
    // Publishes the simulator's port folder in the environment before the port is opened.
    qputenv("SPP_PORTS_DIR", QFile::encodeName(sim.portsDir()));
    SerialPort port;
    if (!port.openPort())
        return false;
    DownloadConfig config = DownloadConfig::downloadFallback();
    config.OutputFile = QFile::encodeName(m_dir->filePath(QStringLiteral("OUTPUT.POL")));
    // The end message is off, so the file holds record lines only.
    config.EndMessageEnabled = "0";
    const std::optional<RecordFormatter> formatter = RecordFormatter::prepareSeparators(config);
    OutputFileWriter writer(config);
    StopFlag stop;
    CycleSteps steps(port, stop);
    // The announced total goes into the result before the loop starts, and progress is reported
    // against it.
    m_result.recordTotal = announced;
    m_view.clock.start();
    // The loop works on the formatter, writer, view, steps and result declared here, all of which
    // outlive run().
    RecordDownload loop(*formatter, writer, m_view, steps, m_result, limits, timing);
    // Returns true only when the loop ended in silence; any other end counts as a failed download
    // for the caller.
    const bool silence = loop.run(false) == RecordDownload::End::Silence;
    m_returnedAt = m_view.clock.elapsed();
    // raw() is read after run(), once reading has stopped.
    m_raw = loop.raw();
    return silence;
}

void TestRecordDownload::bounds_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<qsizetype>("maxRecord");
    QTest::addColumn<qsizetype>("maxRaw");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("overlong");
    QTest::addColumn<bool>("overflow");
    const QString longRecord = QString(300, u'X');
    // A 300-character record against a bound of 100 is missing from the file and counts once as
    // overlong, while A1 and B2 on either side of it are written.
    QTest::addRow("record longer than the bound kept whole")
        << QStringList{QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), longRecord,
                       QStringLiteral("--record"), QStringLiteral("B2")}
        << qsizetype(100) << qsizetype(1 << 20) << QByteArray("A1|\r\nB2|\r\n") << 1 << false;
    // A long last record that never gets its CR is not written; only A1 is.
    QTest::addRow("record that never gets its CR grows without end")
        << QStringList{QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), longRecord,
                       QStringLiteral("--unterminated-last")}
        << qsizetype(100) << qsizetype(1 << 20) << QByteArray("A1|\r\n") << 1 << false;
    // Exactly 100 characters stays within the bound and is written whole.
    QTest::addRow("record at the bound cut") << QStringList{QStringLiteral("--record"), QString(100, u'Y')}
                                             << qsizetype(100) << qsizetype(1 << 20) << QByteArray(100, 'Y') + "|\r\n"
                                             << 0 << false;
    // 2000 generated records against a raw bound of 4096 bytes fill the raw buffer before any
    // silence.
    QTest::addRow("link that never falls silent fills the memory")
        << QStringList{QStringLiteral("--generate"), QStringLiteral("2000")} << qsizetype(100) << qsizetype(4096)
        << QByteArray() << 0 << true;
}

void TestRecordDownload::bounds()
{
    QFETCH(QStringList, options);
    QFETCH(qsizetype, maxRecord);
    QFETCH(qsizetype, maxRaw);
    QFETCH(QByteArray, file);
    QFETCH(int, overlong);
    QFETCH(bool, overflow);
    // Three records are announced in every row.
    QVERIFY(download(options, 3, DownloadLimits{maxRecord, maxRaw}));
    QCOMPARE(m_result.overlongRecords, overlong);
    QCOMPARE(m_result.rawOverflow, overflow);
    // The raw copy never exceeds its bound, whatever the row.
    QVERIFY(m_raw.size() <= maxRaw);
    const QByteArray written = TestFiles::read(m_dir->filePath(QStringLiteral("OUTPUT.POL")));
    if (overflow) {
        // Reading stopped at the bound: only whole lines of what fitted are in the file.
        QCOMPARE(m_raw.size(), maxRaw);
        // Fewer lines than the simulator sent, because reading stopped at the bound.
        QVERIFY(m_result.linesWritten < 2000);
        QVERIFY(written.endsWith("|\r\n"));
    } else {
        QCOMPARE(written, file);
        QVERIFY(!m_result.cutOffRecord);
    }
}

void TestRecordDownload::progressShownBeforeTheSilence()
{
    // The whole burst waits in the buffer when reading starts and is read at once; then the program's own 2 s of
    // silence follow, long enough to tell a display made at once from one made at the end.
    const CycleTiming real;
    QVERIFY(
        download({QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), QStringLiteral("B2")},
                 2, DownloadLimits{}, real));
    QCOMPARE(m_view.bar, 2);
    QCOMPARE(m_view.record, QByteArray("B2"));
    // Shown when the records were read, not when the silence had already ended the download.
    QVERIFY2(m_returnedAt - m_view.barShownAt >= real.DownloadSilenceMs / 2,
             qPrintable(QStringLiteral("bar shown %1 ms before the end").arg(m_returnedAt - m_view.barShownAt)));
    QVERIFY(m_returnedAt - m_view.recordShownAt >= real.DownloadSilenceMs / 2);
}

QTEST_GUILESS_MAIN(TestRecordDownload)
#include "tst_recorddownload.moc"
