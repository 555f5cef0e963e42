// SPDX-License-Identifier: GPL-3.0-or-later

// The manager's windows under load, on whatever display Qt is given (bench/run.sh starts a private X server):
//   memory  - a memory download of many records: all of them listed and written to DATA.TXT byte for byte, how
//             long after the 2 s silence the list is on screen, list repaints during the transfer, peak memory;
//   live    - a burst of live lines at full pty speed: all shown in order, how long after the last byte, and the
//             longest the event loop was kept from answering meanwhile;
//   idle    - CPU used while connected and waiting, in the main window and in the live data window.
// Prints one "key=value" line per part. Figures are reported, never judged; a wrong result exits non-zero.
//
// Usage: manager_bench [--records N] [--live-lines N] [--idle-seconds S]

#include "loopprobe.h"
#include "managerwindow.h"
#include "messagebox.h"
#include "scannersimulator.h"
#include "serialport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

QPushButton *buttonIn(const QWidget &window, const QString &caption)
{
    const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == caption)
            return b;
    }
    return nullptr;
}

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Waits in the event loop without waking up meanwhile (QTest::qWait polls every few milliseconds, which would
// count as our own CPU).
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts one kind of event of a widget, and remembers when the first one after a condition came.
class EventWatch : public QObject
{
public:
    EventWatch(QWidget *widget, QEvent::Type type, const QElapsedTimer &clock, std::function<bool()> condition)
        : m_type(type), m_clock(clock), m_condition(std::move(condition))
    {
        widget->installEventFilter(this);
    }
    qint64 countBefore = 0;
    qint64 firstAfterMs = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type && firstAfterMs < 0) {
            if (m_condition())
                firstAfterMs = m_clock.elapsed();
            else
                ++countBefore;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    const QElapsedTimer &m_clock;
    std::function<bool()> m_condition;
};

class Bench
{
public:
    bool setUp(const QStringList &scannerOptions)
    {
        m_window.reset();
        if (!m_scanner.start(scannerOptions))
            return false;
        qputenv("SPP_PORTS_DIR", QFile::encodeName(m_scanner.portsDir()));
        m_window = std::make_unique<ManagerWindow>();
        m_window->show();
        m_window->findChild<QComboBox *>(QStringLiteral("Combo1"))->setCurrentIndex(0);
        buttonIn(*m_window, QStringLiteral("Connect"))->click();
        m_port = m_window->findChild<SerialPort *>();
        return m_port && m_port->isOpen();
    }

    // Opens a receiving window and runs steps in it; the window is closed afterwards.
    void inWindow(const QString &caption, const std::function<void(QDialog &)> &steps)
    {
        QTimer::singleShot(0, m_window.get(), [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                steps(*dialog);
                dialog->close();
            }
        });
        buttonIn(*m_window, caption)->click();
    }

    ScannerSimulator m_scanner;
    std::unique_ptr<ManagerWindow> m_window;
    SerialPort *m_port = nullptr;
};

QByteArray benchRecord(int i)
{
    return QByteArrayLiteral("R") + QByteArray::number(i).rightJustified(7, '0') +
           QByteArray(4 + i % 13, char('A' + i % 26));
}

qint64 rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Record by record, so the check itself adds no copy of the whole list to the figures.
bool listHoldsTheRecords(const QPlainTextEdit &list, int records)
{
    const QTextDocument *document = list.document();
    if (document->blockCount() != records + 1)
        return false;
    QTextBlock block = document->begin();
    for (int i = 0; i < records; ++i, block = block.next()) {
        if (block.text() != QLatin1String(benchRecord(i)))
            return false;
    }
    return block.text().isEmpty();
}

bool dataFileHoldsTheRecords(int records)
{
    QFile data(QStringLiteral("DATA.TXT"));
    if (!data.open(QIODevice::ReadOnly))
        return false;
    for (int i = 0; i < records; ++i) {
        const QByteArray end = i + 1 < records ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r\r\n");
        if (data.readLine(64) != benchRecord(i) + end)
            return false;
    }
    return data.atEnd();
}

bool memoryDownload(int records, const QString &work)
{
    const QString recordsPath = work + QStringLiteral("/records.txt");
    {
        QFile out(recordsPath);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        for (int i = 0; i < records; ++i)
            out.write(benchRecord(i) + '\n');
    }

    Bench bench;
    if (!bench.setUp({QStringLiteral("--records"), recordsPath}))
        return false;
    QElapsedTimer clock;
    qint64 firstByteMs = -1, lastByteMs = -1, hiddenMs = -1, shownMs = -1, paintsDuringTransfer = 0;
    qint64 baseKiB = 0, peakAfterKiB = 0;
    bool listed = false, written = false;
    LoopProbe probe;
    QObject::connect(bench.m_port, &SerialPort::readyRead, [&] {
        lastByteMs = clock.elapsed();
        if (firstByteMs < 0)
            firstByteMs = lastByteMs;
    });
    bench.inWindow(QStringLiteral("RX Memory data"), [&](QDialog &window) {
        auto *list = window.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
        auto *label = window.findChild<QLabel *>(QStringLiteral("Label1"));
        const QTextDocument *before = list->document();
        clock.start();
        EventWatch paints(list->viewport(), QEvent::Paint, clock, [&] { return list->document() != before; });
        EventWatch hides(label, QEvent::Hide, clock, [] { return true; });
        baseKiB = rssKiB();
        probe.start();
        buttonIn(window, QStringLiteral("Download data"))->click();
        if (!QTest::qWaitFor([&] { return paints.firstAfterMs >= 0; }, 600000))
            return;
        probe.stop();
        hiddenMs = hides.firstAfterMs;
        shownMs = paints.firstAfterMs;
        paintsDuringTransfer = paints.countBefore;
        peakAfterKiB = peakKiB();
        listed = listHoldsTheRecords(*list, records);
        QFile::remove(QStringLiteral("DATA.TXT"));
        buttonIn(window, QStringLiteral("Append to DATA.TXT"))->click();
        written = dataFileHoldsTheRecords(records);
    });
    std::printf("memory records=%d listed=%s data_txt_exact=%s transfer_s=%.3f shown_after_silence_ms=%lld "
                "swap_ms=%lld list_paints_during_transfer=%lld worst_event_wait_ms=%lld rss_before_mib=%.1f "
                "peak_mib=%.1f\n",
                records, listed ? "yes" : "no", written ? "yes" : "no", (lastByteMs - firstByteMs) / 1000.0,
                shownMs - lastByteMs - 2000, shownMs - hiddenMs, paintsDuringTransfer, probe.worstGapMs,
                baseKiB / 1024.0, peakAfterKiB / 1024.0);
    return listed && written;
}

bool liveBurst(int lines)
{
    Bench bench;
    if (!bench.setUp({QStringLiteral("--live-on-signal"), QStringLiteral("--live-burst"),
                      QStringLiteral("--live-generate"), QString::number(lines)}))
        return false;
    QString expected;
    for (int i = 0; i < lines; ++i)
        expected += QStringLiteral("LIVE%1\n").arg(i, 6, 10, QLatin1Char('0'));
    QElapsedTimer clock;
    qint64 lastByteMs = -1, shownMs = -1;
    bool inOrder = false;
    LoopProbe probe;
    QObject::connect(bench.m_port, &SerialPort::readyRead, [&] { lastByteMs = clock.elapsed(); });
    bench.inWindow(QStringLiteral("RX Data"), [&](QDialog &window) {
        auto *list = window.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
        // The receive loop starts 200 ms after opening.
        QTest::qWait(400);
        clock.start();
        EventWatch paints(list->viewport(), QEvent::Paint, clock,
                          [&] { return list->document()->blockCount() > lines; });
        probe.start();
        bench.m_scanner.startLiveLines();
        if (!QTest::qWaitFor([&] { return paints.firstAfterMs >= 0; }, 120000))
            return;
        probe.stop();
        shownMs = paints.firstAfterMs;
        inOrder = list->toPlainText() == expected;
    });
    std::printf("live lines=%d all_in_order=%s shown_after_last_byte_ms=%lld worst_event_wait_ms=%lld\n", lines,
                inOrder ? "yes" : "no", shownMs - lastByteMs, probe.worstGapMs);
    return inOrder;
}

bool idle(int seconds)
{
    Bench bench;
    if (!bench.setUp({}))
        return false;
    idleFor(500);
    const double before = cpuSeconds();
    idleFor(seconds * 1000);
    const double mainWindow = cpuSeconds() - before;
    double liveWindow = 0;
    bench.inWindow(QStringLiteral("RX Data"), [&](QDialog &) {
        idleFor(500);
        const double start = cpuSeconds();
        idleFor(seconds * 1000);
        liveWindow = cpuSeconds() - start;
    });
    std::printf("idle seconds=%d main_window_cpu_s=%.3f main_window_core_pct=%.2f live_window_cpu_s=%.3f "
                "live_window_core_pct=%.2f\n",
                seconds, mainWindow, 100.0 * mainWindow / seconds, liveWindow, 100.0 * liveWindow / seconds);
    return bench.m_port->isOpen();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int records = 100000, liveLines = 10000, idleSeconds = 10;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const int value = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--records"))
            records = value;
        else if (args.at(i) == QLatin1String("--live-lines"))
            liveLines = value;
        else if (args.at(i) == QLatin1String("--idle-seconds"))
            idleSeconds = value;
    }
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    MessageBox::answerForTests();
    // Memory first: its peak is the process's peak so far.
    const bool ok = memoryDownload(records, work.path()) && liveBurst(liveLines) && idle(idleSeconds);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
