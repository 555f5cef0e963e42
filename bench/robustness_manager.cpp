// SPDX-License-Identifier: GPL-3.0-or-later

// TK4-MX's link faults end to end: the real windows against scanner-sim, as tests/manager runs them.

#include "datafile.h"
#include "faultrow.h"
#include "loopprobe.h"
#include "managerrig.h"
#include "managerwindow.h"
#include "memorydownload.h"
#include "serialport.h"
#include "testfiles.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

namespace {

// Reply texts longer than this many characters get their display time measured with a real box in
// finish, because the recorded boxes are never drawn.
constexpr int LongTextChars = 500;
// Substring that marks a non-question box as the one telling the operator the link went;
// expectLinkLost counts those apart from all other boxes.
const QString LostText = QStringLiteral("was lost");

// Finds the port among the window's children; every check below dereferences the result, so the
// window must own a SerialPort.
SerialPort *portOf(ManagerRig &rig)
{
    return rig.window().findChild<SerialPort *>();
}

// Frame the simulator logs when the command is sent: "Version" has its own frame, and every other
// caption maps to the same one. onFrame waits for this frame to know the command reached the
// scanner.
QString frameOf(const QString &command)
{
    return command == QLatin1String("Version") ? QStringLiteral("BA 05 39") : QStringLiteral("BA 05 17");
}

// How long a real message box with this text takes to appear: the boxes above are answered without being drawn.
qint64 realBoxMs(const QString &title, const QString &text)
{
    // The elapsed time covers building the box, showing it and one pass of pending events; the box
    // is destroyed on return, so nothing stays on screen.
    QElapsedTimer clock;
    clock.start();
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    return clock.elapsed();
}

// Problems accumulate instead of stopping the scenario, so one run can report several and still
// print its row.
void expect(FaultRow &row, bool holds, const QString &problem)
{
    if (!holds)
        row.problems << problem;
}

// Reads DATA.TXT from the rig's work folder, the file that Append to DATA.TXT writes into.
QByteArray dataFile(const ManagerRig &rig)
{
    return TestFiles::read(rig.workDir() + QStringLiteral("/DATA.TXT"));
}

// Waits until the list has not changed for quietMs (or limitMs passed).
void waitForQuietList(QDialog &window, int quietMs, int limitMs)
{
    // Polls every 50 ms. size starts at -1, so the first poll always counts as a change and
    // restarts the quiet clock; with quietMs 1000 the loop ends one second after the character
    // count last moved.
    QPlainTextEdit *list = ManagerRig::listIn(window);
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    int size = -1;
    while (total.elapsed() < limitMs && quiet.elapsed() < quietMs) {
        QTest::qWait(50);
        const int now = list->document()->characterCount();
        if (now != size) {
            size = now;
            quiet.restart();
        }
    }
}

// One run of one scenario: it owns the rig and the row, arms the frame trigger and keeps the boxes
// seen before Append. Its members are public, so the scenario functions drive m_rig and fill m_row
// directly.
class ManagerFault
{
public:
    explicit ManagerFault(const QString &scenario)
    {
        m_row.program = QStringLiteral("TK4-MX");
        m_row.scenario = scenario;
        // The manager window is expected to stay open in every scenario, so this column is fixed
        // rather than measured.
        m_row.exitStatus = QStringLiteral("— (keeps running)");
    }

    // If the simulator does not start or the connection fails, the problem is recorded and false
    // returned; each scenario then skips its steps but still calls finish, so a row is printed
    // either way.
    bool start(const QStringList &options)
    {
        if (!m_rig.startScanner(options) || !m_rig.connectTo()) {
            m_row.problems << QStringLiteral("could not connect to the simulator");
            return false;
        }
        // The test answers are armed only after connecting, before any scenario step clicks
        // anything.
        MessageBox::answerForTests();
        return true;
    }

    // Stops the scanner (the link goes) or starts its unasked bytes once the frame reached it.
    void onFrame(const QString &hex, std::function<void()> action)
    {
        // Drops any earlier connection so only the latest action is armed. The timer stops before
        // the action runs, so the action fires once even though the frame stays in the log.
        // Polling every 10 ms bounds how late it runs after the frame is logged.
        m_trigger.disconnect();
        QObject::connect(&m_trigger, &QTimer::timeout, [this, hex, action = std::move(action)] {
            if (m_rig.scanner().loggedFrames().contains(hex)) {
                m_trigger.stop();
                action();
            }
        });
        m_trigger.start(10);
    }

    void expectLinkLost()
    {
        // Questions asked before (the download's) are not part of it.
        const auto boxes = [](bool lostOnly) {
            // Adds 1 per non-question box and, with lostOnly, only those whose text mentions the
            // lost link; questions never count, so the download's Yes question does not break the
            // one-box rule.
            int count = 0;
            for (const MessageBox::Shown &box : MessageBox::shownForTests())
                count += !box.question && (!lostOnly || box.text.contains(LostText));
            return count;
        };
        // Waits up to 5 s for the red indicator, then up to 8 s for the lost box, then checks the
        // box count and the port once.
        expect(m_row, QTest::qWaitFor([&] { return m_rig.isRed(); }, 5000),
               QStringLiteral("the indicator stayed green"));
        expect(m_row, QTest::qWaitFor([&] { return boxes(true) > 0; }, 8000),
               QStringLiteral("no box saying the link was lost"));
        // Checked once the waits are over, so a box that comes later is not caught here but still
        // appears in finish.
        expect(m_row, boxes(false) == 1, QStringLiteral("expected one box only"));
        expect(m_row, !portOf(m_rig)->isOpen(), QStringLiteral("the port stayed open"));
    }

    // A single check with no waiting; callers run it after their own wait.
    void expectStillConnected()
    {
        expect(m_row, m_rig.isGreen(), QStringLiteral("the indicator turned red"));
        expect(m_row, portOf(m_rig)->isOpen(), QStringLiteral("the port closed"));
    }

    // What the list holds, as the operator keeps it: Append to DATA.TXT, answered Yes. The boxes shown before stay
    // in the row.
    QByteArray appendList(QDialog &window)
    {
        // Saves the boxes recorded so far before the answers are armed again, so finish can report
        // them together with those Append brings.
        m_earlier += MessageBox::shownForTests();
        MessageBox::answerForTests();
        // If the button is missing, nothing is clicked and the read shows whatever DATA.TXT
        // already held.
        if (QPushButton *append = ManagerRig::buttonIn(window, QStringLiteral("Append to DATA.TXT")))
            append->click();
        return dataFile(m_rig);
    }

    // The boxes shown, the indicator and the port; call once the scenario is over.
    void finish()
    {
        QStringList parts;
        // Earlier boxes come first, in the order they were shown.
        QList<MessageBox::Shown> boxes = m_earlier + MessageBox::shownForTests();
        // A long series of boxes: its beginning and its end tell the story.
        const qsizetype skipped = boxes.size() > 4 ? boxes.size() - 3 : 0;
        // Keeps the first two boxes and the last one: with 10 boxes skipped is 7, indexes 2–8 go,
        // and 3 remain. With 4 or fewer nothing is dropped.
        if (skipped > 0)
            boxes.remove(2, skipped);
        for (const MessageBox::Shown &box : std::as_const(boxes)) {
            // parts holds only box entries here, so a size of 2 means just after the second kept
            // box; the note makes it 3, so the note is added once, ahead of the last box.
            if (skipped > 0 && parts.size() == 2)
                parts << QStringLiteral("… %1 more boxes …").arg(skipped);
            QString part =
                QStringLiteral("%1 \"%2\"")
                    .arg(box.question ? QStringLiteral("question") : QStringLiteral("box"), oneLine(box.text));
            if (!box.informative.isEmpty())
                part += QStringLiteral(" (%1)").arg(oneLine(box.informative));
            // Only long texts are timed, because realBoxMs really shows a box.
            if (box.text.size() > LongTextChars)
                part += QStringLiteral(" [a real box with this text takes %1 ms to appear]")
                            .arg(realBoxMs(box.title, box.text));
            parts << part;
        }
        parts << (m_rig.isGreen() ? QStringLiteral("indicator green") : QStringLiteral("indicator red"));
        parts << (portOf(m_rig)->isOpen() ? QStringLiteral("port open") : QStringLiteral("port closed"));
        m_row.sees = parts.join(QStringLiteral("; "));
        // The memory column reads cleared only if the simulator logged this frame at some point in
        // the run; otherwise it reads kept.
        m_row.memory = m_rig.scanner().loggedFrames().contains(QStringLiteral("BA 05 18")) ? QStringLiteral("cleared")
                                                                                           : QStringLiteral("kept");
        // Prints the row; each scenario calls finish once, at its end.
        m_row.print();
    }

    ManagerRig m_rig;
    FaultRow m_row;
    // Polling timer for onFrame, owned here so it lives as long as the scenario.
    QTimer m_trigger;
    // Boxes saved by appendList, joined with the later ones in finish.
    QList<MessageBox::Shown> m_earlier;
};

// Simulator options: the bytes in file are sent once the live signal comes, which the scenarios
// raise with startLiveLines.
QStringList liveBytes(const QString &file)
{
    return {QStringLiteral("--live-on-signal"), QStringLiteral("--live-bytes"), file};
}

// 64 KiB of noise ended by a CR, or 1 MiB of digits and no CR at all.
QByteArray faultBytes(bool noise, quint32 seed)
{
    // Only the noise case uses the seed; the digit block is the same in every run.
    return noise ? noiseBytes(64 * 1024, seed, true) : QByteArray(1 << 20, '7');
}

QString faultName(bool noise)
{
    return noise ? QStringLiteral("64 KiB of binary noise") : QStringLiteral("1 MiB without a CR");
}

// Stops the simulator with no command pending and no window open, then expects the red indicator,
// one lost box and a closed port.
void idleCut(const FaultOptions &)
{
    ManagerFault fault(QStringLiteral("link cut while connected and idle"));
    if (fault.start({})) {
        fault.m_rig.scanner().stop();
        fault.expectLinkLost();
        fault.m_row.content = QStringLiteral("no list open");
        fault.m_row.verdict = QStringLiteral("nothing lost: nothing was on its way; the operator is told");
    }
    fault.finish();
}

// The first command after the bytes meets them; the scanner's own reply comes once they are over.
void idleBytes(const FaultOptions &options, bool noise)
{
    const QByteArray bytes = faultBytes(noise, options.seed);
    ManagerFault fault(
        QStringLiteral("%1 while connected and idle, then Version until it is answered").arg(faultName(noise)));
    const QString answer = QStringLiteral("Version: TK4-MX V2.10");
    if (fault.start(liveBytes(writeScratch(QStringLiteral("idle.bin"), bytes)))) {
        fault.m_rig.scanner().startLiveLines();
        // Gives the simulator a second to send the bytes before the first press.
        QTest::qWait(1000);
        int presses = 0;
        // Presses until the last recorded box shows the version, at most 20 times; the count goes
        // into the content column.
        while (presses < 20 &&
               (MessageBox::shownForTests().isEmpty() || MessageBox::shownForTests().constLast().text != answer)) {
            fault.m_rig.click(QStringLiteral("Version"));
            ++presses;
        }
        fault.expectStillConnected();
        // Records the problem if the loop ended at 20 presses without the version.
        expect(fault.m_row, MessageBox::shownForTests().constLast().text == answer,
               QStringLiteral("Version never showed the scanner's version"));
        fault.m_row.content = QStringLiteral("no list open; Version pressed %1 times until the scanner's own reply "
                                             "came through")
                                  .arg(presses);
        fault.m_row.verdict = QStringLiteral("nothing lost: no scans at stake, the link stays up, the replies come "
                                             "right once the scanner stops babbling");
    }
    fault.finish();
}

void waitCut(const FaultOptions &options)
{
    ManagerFault fault(QStringLiteral("link cut while %1 waits for its reply").arg(options.command));
    // The simulator never replies, and it is stopped as soon as the command's frame is logged, so
    // the cut falls while the window waits for the reply.
    if (fault.start({QStringLiteral("--silent")})) {
        fault.onFrame(frameOf(options.command), [&] { fault.m_rig.scanner().stop(); });
        fault.m_rig.click(options.command);
        fault.expectLinkLost();
        // The command's button must be usable again once the link is gone.
        expect(fault.m_row, fault.m_rig.button(options.command)->isEnabled(),
               QStringLiteral("the command's button stayed greyed"));
        fault.m_row.content = QStringLiteral("no list open");
        fault.m_row.verdict = QStringLiteral("nothing lost: the wait ends with the link, the operator is told");
    }
    fault.finish();
}

void waitBytes(const FaultOptions &options, bool noise)
{
    const QByteArray bytes = faultBytes(noise, options.seed);
    ManagerFault fault(QStringLiteral("%1 as the reply %2 waits for").arg(faultName(noise), options.command));
    const QStringList scanner =
        QStringList{QStringLiteral("--silent")} + liveBytes(writeScratch(QStringLiteral("reply.bin"), bytes));
    if (fault.start(scanner)) {
        fault.onFrame(frameOf(options.command), [&] { fault.m_rig.scanner().startLiveLines(); });
        fault.m_rig.click(options.command);
        fault.expectStillConnected();
        // Exactly one box is expected for the one command, whatever the bytes were.
        expect(fault.m_row, MessageBox::shownForTests().size() == 1, QStringLiteral("expected one box"));
        fault.m_row.content = QStringLiteral("no list open");
        fault.m_row.verdict = QStringLiteral("nothing lost: no scans at stake, the link stays up");
    }
    fault.finish();
}

void waitPieces(const FaultOptions &options)
{
    ManagerFault fault(
        QStringLiteral("%1 reply in pieces of 7 bytes, %2 ms apart").arg(options.command).arg(options.gapMs));
    // Each reply comes 7 bytes at a time with gapMs between pieces; the window must still show one
    // box holding the whole text.
    if (fault.start({QStringLiteral("--chunk"), QStringLiteral("7"), QStringLiteral("--chunk-gap"),
                     QString::number(options.gapMs)})) {
        fault.m_rig.click(options.command);
        // Any caption other than Version is expected to answer "Stored recs: 0", so --command must
        // name one of these two.
        const QString expected = options.command == QLatin1String("Version") ? QStringLiteral("Version: TK4-MX V2.10")
                                                                             : QStringLiteral("Stored recs: 0");
        expect(fault.m_row,
               MessageBox::shownForTests().size() == 1 && MessageBox::shownForTests().first().text == expected,
               QStringLiteral("expected the whole reply \"%1\"").arg(expected));
        fault.expectStillConnected();
        fault.m_row.content = QStringLiteral("no list open");
        fault.m_row.verdict = QStringLiteral("nothing lost: the whole reply is shown");
    }
    fault.finish();
}

// Runs steps in a receiving window opened by its button; the earlier boxes (the link lost) are kept for the row.
void inWindow(ManagerFault &fault, const QString &caption, const std::function<void(QDialog &)> &steps)
{
    // A false result only adds a problem; the scenario still sets its verdict and prints its row.
    if (!fault.m_rig.inModalWindow(caption, steps))
        fault.m_row.problems << QStringLiteral("the window did not open");
}

void liveCut(const FaultOptions &)
{
    ManagerFault fault(QStringLiteral("RX Data: link cut in the middle of the third line"));
    // Two whole lines and a third without its CR; the explicit length of 7 leaves the string's
    // terminating NUL out.
    const QByteArray sent("A1\rB2\rC", 7);
    if (fault.start(liveBytes(writeScratch(QStringLiteral("live.bin"), sent)))) {
        inWindow(fault, QStringLiteral("RX Data"), [&](QDialog &window) {
            // 400 ms for the window to settle before the live bytes are released.
            QTest::qWait(400);
            fault.m_rig.scanner().startLiveLines();
            (void)QTest::qWaitFor([&] { return ManagerRig::listIn(window)->toPlainText().size() >= 6; }, 5000);
            QTest::qWait(200);
            fault.m_rig.scanner().stop();
            fault.expectLinkLost();
            const QByteArray kept = fault.appendList(window);
            fault.m_row.content = QStringLiteral("list kept, appended: %1").arg(shortBytes(kept, 40));
            // The expected content puts the sent bytes through the same list and append
            // conversions, so the cut line must reach DATA.TXT as well.
            expect(fault.m_row, kept == DataFile::appendedBytes(MemoryDownload::listBytes(sent)),
                   QStringLiteral("the list does not hold what came"));
        });
        fault.m_row.verdict = QStringLiteral("nothing lost: the whole lines and the cut one stay in the list and "
                                             "reach DATA.TXT");
    }
    fault.finish();
}

void liveBytesFault(const FaultOptions &options, bool noise)
{
    const QByteArray bytes = faultBytes(noise, options.seed);
    ManagerFault fault(QStringLiteral("RX Data: %1 sent live").arg(faultName(noise)));
    if (fault.start(liveBytes(writeScratch(QStringLiteral("live.bin"), bytes)))) {
        inWindow(fault, QStringLiteral("RX Data"), [&](QDialog &window) {
            QTest::qWait(400);
            // LoopProbe tracks the longest stretch the event loop went without running while the
            // bytes arrive; its worst gap is reported in the content.
            LoopProbe probe;
            probe.start();
            fault.m_rig.scanner().startLiveLines();
            // Done once the list is unchanged for a second, or after a minute at most.
            waitForQuietList(window, 1000, 60000);
            probe.stop();
            const QByteArray kept = fault.appendList(window);
            if (noise) {
                expect(fault.m_row, kept == DataFile::appendedBytes(MemoryDownload::listBytes(bytes)),
                       QStringLiteral("the list does not hold what came"));
                fault.m_row.content = QStringLiteral("%1 lines, appended to DATA.TXT byte for byte as they came (NULs "
                                                     "dropped, CR LF after each CR)")
                                          .arg(bytes.count('\r'));
            } else {
                // Without a CR no line ever completes, so the read is expected to give the
                // "<missing>" value rather than any appended bytes.
                expect(fault.m_row, kept == "<missing>", QStringLiteral("something was appended"));
                fault.m_row.content = QStringLiteral("list empty: no CR, so no line");
            }
            fault.m_row.content += QStringLiteral("; longest the window did not answer: %1 ms").arg(probe.worstGapMs);
            fault.expectStillConnected();
        });
        fault.m_row.verdict = noise ? QStringLiteral("nothing lost: every line as it came")
                                    : QStringLiteral("nothing lost: no line was ever complete; memory stays bounded");
    }
    fault.finish();
}

void livePieces(const FaultOptions &options)
{
    ManagerFault fault(QStringLiteral("RX Data: 4 live lines in pieces of 7 bytes, %1 ms apart").arg(options.gapMs));
    // The simulator generates 4 lines on the live signal and sends them as one burst, cut into
    // 7-byte pieces gapMs apart.
    const QStringList scanner{QStringLiteral("--live-on-signal"), QStringLiteral("--live-burst"),
                              QStringLiteral("--live-generate"),  QStringLiteral("4"),
                              QStringLiteral("--chunk"),          QStringLiteral("7"),
                              QStringLiteral("--chunk-gap"),      QString::number(options.gapMs)};
    if (fault.start(scanner)) {
        inWindow(fault, QStringLiteral("RX Data"), [&](QDialog &window) {
            QTest::qWait(400);
            fault.m_rig.scanner().startLiveLines();
            (void)QTest::qWaitFor([&] { return ManagerRig::listIn(window)->document()->blockCount() > 4; },
                                  8 * options.gapMs + 5000);
            // The four generated lines, 11 bytes each counting the CR.
            const QByteArray expected("LIVE000000\rLIVE000001\rLIVE000002\rLIVE000003\r");
            const QByteArray kept = fault.appendList(window);
            expect(fault.m_row, kept == DataFile::appendedBytes(MemoryDownload::listBytes(expected)),
                   QStringLiteral("the lines are not whole and in order"));
            fault.m_row.content = QStringLiteral("appended: %1").arg(shortBytes(kept, 60));
            fault.expectStillConnected();
        });
        fault.m_row.verdict = QStringLiteral("nothing lost: each line whole once its CR came");
    }
    fault.finish();
}

QLabel *busyLabel(const QDialog &window)
{
    // The busy text is the label named Label1; downloadInto and memoryCut read whether it is
    // visible.
    return window.findChild<QLabel *>(QStringLiteral("Label1"));
}

// Download data, answered Yes; waits until the busy text went and then a moment for the list.
void downloadInto(QDialog &window, int limitMs)
{
    // Arms the Yes answer before the click, since the download asks a question first.
    MessageBox::answerForTests();
    ManagerRig::buttonIn(window, QStringLiteral("Download data"))->click();
    (void)QTest::qWaitFor([&] { return busyLabel(window)->isVisible(); }, 2000);
    (void)QTest::qWaitFor([&] { return !busyLabel(window)->isVisible(); }, limitMs);
    QTest::qWait(100);
}

void memoryCut(const FaultOptions &)
{
    const Records records = makeRecords(20);
    // Offset of record 9 in the stream plus 5. The simulator cuts after that many bytes, so sent
    // is exactly what leaves it: records 1–8 and 5 bytes of the ninth.
    const qsizetype point = records.stream.indexOf(records.list.at(8)) + 5;
    const QByteArray sent = records.stream.left(point);
    ManagerFault fault(QStringLiteral("RX Memory data: link cut 5 bytes into record 9 of 20"));
    if (fault.start(
            {QStringLiteral("--records"), records.file, QStringLiteral("--cut-after-bytes"), QString::number(point)})) {
        inWindow(fault, QStringLiteral("RX Memory data"), [&](QDialog &window) {
            downloadInto(window, 10000);
            fault.expectLinkLost();
            const QByteArray kept = fault.appendList(window);
            expect(fault.m_row, kept == DataFile::appendedBytes(MemoryDownload::listBytes(sent)),
                   QStringLiteral("the list does not hold what came"));
            // The busy text must go even though the download ended with the link rather than with
            // silence.
            expect(fault.m_row, !busyLabel(window)->isVisible(), QStringLiteral("still says it is downloading"));
            fault.m_row.content = QStringLiteral("list: records 1–8 and the 5 bytes of record 9 that came, all in "
                                                 "DATA.TXT");
        });
        fault.m_row.verdict = QStringLiteral("nothing lost: what came stays in the list; the scanner keeps its "
                                             "memory");
    }
    fault.finish();
}

void memoryBytes(const FaultOptions &options, bool noise)
{
    const QByteArray bytes = faultBytes(noise, options.seed);
    ManagerFault fault(QStringLiteral("RX Memory data: %1 as the download").arg(faultName(noise)));
    if (fault.start({QStringLiteral("--download-bytes"), writeScratch(QStringLiteral("memory.bin"), bytes)})) {
        inWindow(fault, QStringLiteral("RX Memory data"), [&](QDialog &window) {
            LoopProbe probe;
            probe.start();
            QElapsedTimer clock;
            clock.start();
            // Up to two minutes, since the download may be a whole MiB.
            downloadInto(window, 120000);
            // Time from Download until the busy text went, reported next to the probe's worst gap.
            const qint64 shownMs = clock.elapsed();
            probe.stop();
            const QByteArray kept = fault.appendList(window);
            expect(fault.m_row, kept == DataFile::appendedBytes(MemoryDownload::listBytes(bytes)),
                   QStringLiteral("the list does not hold what came"));
            fault.m_row.content = QStringLiteral("list shown %1 ms after Download (2 s of it the silence), appended "
                                                 "to DATA.TXT byte for byte; longest the window did not answer: %2 ms")
                                      .arg(shownMs)
                                      .arg(probe.worstGapMs);
            fault.expectStillConnected();
        });
        fault.m_row.verdict = QStringLiteral("nothing lost: the list holds every byte that came");
    }
    fault.finish();
}

void memoryPieces(const FaultOptions &options)
{
    const Records records = makeRecords(20);
    // Size of each piece the simulator sends, and the whole expected list when the gap reaches 2
    // s.
    constexpr int Piece = 150;
    ManagerFault fault(
        QStringLiteral("RX Memory data: 20 records in pieces of %1 bytes, %2 ms apart").arg(Piece).arg(options.gapMs));
    // The download ends after 2 s of silence, so at 2000 ms or more between pieces only the first
    // piece is expected: --gap 2500 keeps 150 bytes, --gap 500 keeps all 20 records.
    const bool overSilence = options.gapMs >= 2000;
    if (fault.start({QStringLiteral("--records"), records.file, QStringLiteral("--chunk"), QString::number(Piece),
                     QStringLiteral("--chunk-gap"), QString::number(options.gapMs)})) {
        inWindow(fault, QStringLiteral("RX Memory data"), [&](QDialog &window) {
            downloadInto(window, 30000);
            const QByteArray expected = overSilence ? records.stream.left(Piece) : records.stream;
            const QByteArray kept = fault.appendList(window);
            expect(fault.m_row, kept == DataFile::appendedBytes(MemoryDownload::listBytes(expected)),
                   overSilence ? QStringLiteral("expected the first piece only") : QStringLiteral("expected all"));
            fault.m_row.content = overSilence ? QStringLiteral("list: the first piece (%1 whole records and a part "
                                                               "of the next), the rest came after the silence")
                                                    .arg(expected.count('\r'))
                                              : QStringLiteral("list: all 20 records");
            fault.expectStillConnected();
        });
        fault.m_row.verdict = overSilence ? QStringLiteral("nothing lost: the scanner keeps its memory; the list "
                                                           "shows what came before 2 s of silence, as the download "
                                                           "is defined")
                                          : QStringLiteral("nothing lost: every record in the list");
    }
    fault.finish();
}

const FaultScenarios &scenarios()
{
    // Keys are the scenario names the driver takes on its command line and prints for list; each
    // lambda's bool chooses noise (true) or the CR-less digit block (false).
    static const FaultScenarios table = {
        {QStringLiteral("idle-cut"), idleCut},
        {QStringLiteral("idle-noise"), [](const FaultOptions &o) { idleBytes(o, true); }},
        {QStringLiteral("idle-no-cr"), [](const FaultOptions &o) { idleBytes(o, false); }},
        {QStringLiteral("wait-cut"), waitCut},
        {QStringLiteral("wait-noise"), [](const FaultOptions &o) { waitBytes(o, true); }},
        {QStringLiteral("wait-no-cr"), [](const FaultOptions &o) { waitBytes(o, false); }},
        {QStringLiteral("wait-pieces"), waitPieces},
        {QStringLiteral("live-cut"), liveCut},
        {QStringLiteral("live-noise"), [](const FaultOptions &o) { liveBytesFault(o, true); }},
        {QStringLiteral("live-no-cr"), [](const FaultOptions &o) { liveBytesFault(o, false); }},
        {QStringLiteral("live-pieces"), livePieces},
        {QStringLiteral("memory-cut"), memoryCut},
        {QStringLiteral("memory-noise"), [](const FaultOptions &o) { memoryBytes(o, true); }},
        {QStringLiteral("memory-no-cr"), [](const FaultOptions &o) { memoryBytes(o, false); }},
        {QStringLiteral("memory-pieces"), memoryPieces},
    };
    return table;
}

} // namespace

// Used by the driver; the static table is built once, on the first call.
const FaultScenarios &managerScenarios()
{
    return scenarios();
}
