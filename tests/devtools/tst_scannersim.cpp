// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannersimulator.h"
#include "simulatorclient.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaced form used here, the
// same form the simulator logs frames in, decodes to the bytes alone.
QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The frames are written out here byte by byte, not taken from the serial library: the test checks the
// simulator against the bytes themselves.
const QByteArray Version = hexBytes("BA 05 39");
const QByteArray Battery = hexBytes("BA 05 15");
const QByteArray TotalRecords = hexBytes("BA 05 17");
const QByteArray Download = hexBytes("BA 05 16");
const QByteArray ClearMemory = hexBytes("BA 05 18");
const QByteArray PowerOff = hexBytes("BA 05 38");
const QByteArray ScanPacket = hexBytes("BA 06 02 07 00 53 57 30 30 30 30 31 9B 01 03");
const QByteArray StopScanPacket = hexBytes("BA 06 02 07 00 53 57 46 46 46 46 46 08 02 03");
// The replies given when no option changes them, each ended by one CR; tests also send Version or
// Battery after another frame as a probe whose known reply marks where the earlier answer ended.
const QByteArray VersionReply = QByteArrayLiteral("TK4-MX V2.10\r");
const QByteArray BatteryReply = QByteArrayLiteral("Battery: 4.05V\r");

// An empty piece in a list of pieces stands for a pause long enough to count as a client that went away.
constexpr int VanishedClientPauseMs = 700;

// How the test reaches the simulator: the pty a program opens as a serial device, a Unix socket, or one end of a
// socketpair, as a Bluetooth link hands it over.
enum class Link { Pty, Socket, Fd };

// Starts the simulator on the link and connects a client to it; a client that is not open on failure.
std::unique_ptr<SimulatorClient> startOn(ScannerSimulator &sim, Link link, const QStringList &args)
{
    // Every failure breaks out of the switch to the closing line, so the caller always gets a
    // client object and can check isOpen.
    switch (link) {
    case Link::Pty:
        if (!sim.start(args))
            break;
        return std::make_unique<SimulatorClient>(sim.devicePath());
    case Link::Socket: {
        const QString path = sim.startOnSocket(args);
        if (path.isEmpty())
            break;
        return SimulatorClient::connectTo(path);
    }
    case Link::Fd: {
        int pair[2];
        // Both ends are non-blocking and close-on-exec; pair[1] goes to the simulator and pair[0]
        // stays with the client.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0)
            break;
        if (!sim.startOnFd(pair[1], args)) {
            ::close(pair[0]);
            break;
        }
        return std::make_unique<SimulatorClient>(pair[0]);
    }
    }
    return std::make_unique<SimulatorClient>(-1);
}

// Adds a row for the pty under its name and the same row over a socket: the scanner must not depend on its link.
class OnPtyAndSocket
{
public:
    // Both rows are created at once with the link as their first value, so any _data function
    // using this class must declare its "link" column first and the other columns in the order
    // values are streamed.
    explicit OnPtyAndSocket(const char *name)
        : m_pty(QTest::addRow("%s", name) << Link::Pty),
          m_socket(QTest::addRow("over a socket: %s", name) << Link::Socket)
    {}
    // Each value goes to both rows, keeping the pty row and its socket twin identical apart from
    // the link and the name.
    template <typename T> OnPtyAndSocket &operator<<(const T &value)
    {
        m_pty << value;
        m_socket << value;
        return *this;
    }

private:
    // References into QTest's data table; the object is used as a temporary within one statement,
    // so they are not kept past the row being built.
    QTestData &m_pty;
    QTestData &m_socket;
};

// scanner-sim as a bare process, for what ScannerSimulator keeps from a test: a second one on the same link, and
// a kill.
class SimProcess
{
public:
    // stdout and stderr are kept apart so start() reads only the "ready" line while
    // oneSimulatorPerLink reads the refusal message from stderr on its own.
    SimProcess() { m_process.setProcessChannelMode(QProcess::SeparateChannels); }
    // A simulator still running at the end is killed and waited for up to 3 s so it does not keep
    // holding its link.
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts it and waits for its "ready" line; false when it ends without one.
    bool start(const QStringList &args)
    {
        m_process.start(QStringLiteral(SCANNER_SIM_PATH), args);
        if (!m_process.waitForStarted(5000))
            return false;
        // Reads can deliver part of a line; this waits, 5 s at a time, until a whole line is
        // buffered, and gives up when no data comes, which includes the process ending.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return false;
        }
        // Only the first line is checked, and it must begin with "ready " including the space.
        return m_process.readLine().startsWith("ready ");
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

// The arguments that put the simulator on a link in folder, and the path a client opens or connects to.
std::pair<QStringList, QString> linkIn(const QString &folder, Link link)
{
    // The same path is both the simulator's --socket argument and what the client connects to.
    if (link == Link::Socket) {
        const QString socket = folder + QStringLiteral("/scanner.sock");
        return {{QStringLiteral("--socket"), socket}, socket};
    }
    // On a pty the simulator gets a folder and port 3, and the device appears as COM3 in that
    // folder; clientsComeAndGo shows port 4 giving COM4. Callers pass only Pty or Socket here.
    return {{QStringLiteral("--dir"), folder, QStringLiteral("--port"), QStringLiteral("3")},
            folder + QStringLiteral("/COM3")};
}

// A socket needs connectTo, while a pty is opened by its path.
std::unique_ptr<SimulatorClient> clientOf(Link link, const QString &path)
{
    return link == Link::Socket ? SimulatorClient::connectTo(path) : std::make_unique<SimulatorClient>(path);
}

} // namespace

// Lets the data tables carry a Link column.
Q_DECLARE_METATYPE(Link)

class TestScannerSim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replies_data();
    void replies();
    void silentScannerNeverAnswers();
    void download_data();
    void download();
    void generatedRecords_data();
    void generatedRecords();
    void clearMemoryEmptiesStore();
    void framing_data();
    void framing();
    void linkClosed_data();
    void linkClosed();
    void socketServesOneClientAtATime();
    void descriptorEndsWithItsClient();
    void clientsComeAndGo();
    void oneSimulatorPerLink_data();
    void oneSimulatorPerLink();
    void killedSimulatorDoesNotBlockTheNext_data();
    void killedSimulatorDoesNotBlockTheNext();
    void liveLinesStartAtFirstFrame();
    void liveBurstWaitsForItsSignal();
    void lateScannerIgnoresEarlyFrames();
    void delayedReply();

private:
    // Lives as long as the test object, so files written by a _data function are still there when
    // its test function runs.
    QTemporaryDir m_files;
};

// Each row sends one frame and expects its exact reply, where an empty reply means the frame must
// get no answer; row names state the failure a row catches, and rows built with OnPtyAndSocket run
// on both links.
void TestScannerSim::replies_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reply");

    const QStringList three = {QStringLiteral("--record"), QStringLiteral("A"),        QStringLiteral("--record"),
                               QStringLiteral("B"),        QStringLiteral("--record"), QStringLiteral("C")};
    OnPtyAndSocket("version line not CR-terminated") << QStringList() << Version << VersionReply;
    // --version-text replaces the text, and the CR is still added after it.
    QTest::addRow("version text option ignored")
        << Link::Pty << QStringList{QStringLiteral("--version-text"), QStringLiteral("TK4-MX V9.99")} << Version
        << QByteArrayLiteral("TK4-MX V9.99\r");
    // With an empty text the reply is the CR alone.
    QTest::addRow("empty version text gives no lone CR")
        << Link::Pty << QStringList{QStringLiteral("--version-text"), QString()} << Version << QByteArrayLiteral("\r");
    QTest::addRow("battery line wrong") << Link::Pty << QStringList() << Battery << BatteryReply;
    // "Stored recs: " is 13 characters, so with three stored records the count "3" is the 14th
    // character.
    OnPtyAndSocket("count not at the 14th character") << three << TotalRecords << QByteArrayLiteral("Stored recs: 3\r");
    // --count overrides the number in the reply: three records are stored, yet the reply says 25.
    QTest::addRow("count option not replacing the number")
        << Link::Pty << (three + QStringList{QStringLiteral("--count"), QStringLiteral("25")}) << TotalRecords
        << QByteArrayLiteral("Stored recs: 25\r");
    // --count-text replaces everything before the CR, spaces included, with no records stored.
    QTest::addRow("count text not replacing the whole line")
        << Link::Pty << QStringList{QStringLiteral("--count-text"), QStringLiteral("Stored recs:  25 ")} << TotalRecords
        << QByteArrayLiteral("Stored recs:  25 \r");
    OnPtyAndSocket("scan packet refused") << QStringList() << ScanPacket << QByteArrayLiteral("OK\r");
    QTest::addRow("stop scan packet refused")
        << Link::Pty << QStringList() << StopScanPacket << QByteArrayLiteral("OK\r");
    // Same as ScanPacket but for one sum byte; the matching framing_data row shows the sum the
    // simulator expected.
    QTest::addRow("wrong sum accepted") << Link::Pty << QStringList()
                                        << hexBytes("BA 06 02 07 00 53 57 30 30 30 30 31 9C 01 03")
                                        << QByteArrayLiteral("ERR\r");
    // Same as ScanPacket except one length byte, which must also bring ERR.
    QTest::addRow("wrong length accepted")
        << Link::Pty << QStringList() << hexBytes("BA 06 02 06 00 53 57 30 30 30 30 31 9B 01 03")
        << QByteArrayLiteral("ERR\r");
    // These frames get no reply at all, which the probe's reply arriving first in replies()
    // proves.
    QTest::addRow("mode answered") << Link::Pty << QStringList() << hexBytes("BA 05 11") << QByteArray();
    QTest::addRow("standby answered") << Link::Pty << QStringList() << hexBytes("BA 05 36") << QByteArray();
    QTest::addRow("buzzer test answered") << Link::Pty << QStringList() << hexBytes("BA 07 0D") << QByteArray();
    QTest::addRow("vibrator test answered") << Link::Pty << QStringList() << hexBytes("BA 08 03") << QByteArray();
    QTest::addRow("unknown op answered") << Link::Pty << QStringList() << hexBytes("BA 05 77") << QByteArray();
    // --no-count-reply withholds only the count; the next row shows the version is still answered.
    OnPtyAndSocket("count reply not withheld")
        << QStringList{QStringLiteral("--no-count-reply")} << TotalRecords << QByteArray();
    QTest::addRow("version withheld along with the count")
        << Link::Pty << QStringList{QStringLiteral("--no-count-reply")} << Version << VersionReply;
    // --chunk 2 with a 20 ms gap sends the reply in two-byte pieces, and the client must still
    // read it whole.
    OnPtyAndSocket("chunked reply loses bytes") << QStringList{QStringLiteral("--chunk"), QStringLiteral("2"),
                                                               QStringLiteral("--chunk-gap"), QStringLiteral("20")}
                                                << Version << VersionReply;
}

void TestScannerSim::replies()
{
    QFETCH(Link, link);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reply);

    ScannerSimulator sim;
    const std::unique_ptr<SimulatorClient> client = startOn(sim, link, args);
    QVERIFY(client->isOpen());
    QVERIFY(client->send(frame));
    // Replies go out in order, so the probe's reply coming first shows that the frame got none.
    QVERIFY(client->send(Battery));
    // The read asks for exactly both replies, 13 + 15 = 28 bytes for the Version row; any extra
    // reply to the frame would come before BatteryReply and break the comparison.
    QCOMPARE(client->read(reply.size() + BatteryReply.size()), reply + BatteryReply);
}

void TestScannerSim::silentScannerNeverAnswers()
{
    ScannerSimulator sim;
    // --silent holds back every reply, even to frames answered by default and to a download with a
    // stored record.
    QVERIFY(sim.start({QStringLiteral("--silent"), QStringLiteral("--record"), QStringLiteral("A1")}));
    SimulatorClient client(sim.devicePath());
    QVERIFY(client.isOpen());
    QVERIFY(client.send(Version + TotalRecords + ScanPacket + Download));
    QCOMPARE(client.readSilence(), QByteArray());
    // Frames are still read and logged while silent: the download frame, last of the four sent in
    // one write, appears in the log within 1 s.
    QVERIFY(sim.waitForFrame(QStringLiteral("BA 05 16"), 1000));
}

// Each row gives the options and the exact byte stream a download must produce; the QVERIFY calls
// here fail the data function if a helper file cannot be written.
void TestScannerSim::download_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("stream");

    const QString recordsFile = m_files.filePath(QStringLiteral("records.txt"));
    QFile file(recordsFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Lines ended by CR LF, CR LF, CR LF alone and a bare LF; they are expected as "123", "~4|",
    // an empty record and "456", each ended by one CR.
    file.write("123\r\n~4|\r\n\r\n456\n");
    file.close();

    const QStringList two = {QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"),
                             QStringLiteral("B2")};
    OnPtyAndSocket("records out of order or not CR-terminated") << two << QByteArrayLiteral("A1\rB2\r");
    OnPtyAndSocket("empty store sends something") << QStringList() << QByteArray();
    // The arguments hold escapes as text: "\\x0A" reaches the simulator as backslash, x, 0, A and
    // must become a newline byte, and "\\\\" arrives as two backslashes that must become one.
    QTest::addRow("escapes not turned into bytes") << Link::Pty
                                                   << QStringList{QStringLiteral("--record"), QStringLiteral("A\\x0AB"),
                                                                  QStringLiteral("--record"), QStringLiteral("a\\\\b")}
                                                   << QByteArrayLiteral("A\nB\ra\\b\r");
    // Records from --records come first in the stream, even though --record Z is given ahead of
    // them.
    QTest::addRow("records file line ends kept, or file after --record")
        << Link::Pty
        << QStringList{QStringLiteral("--record"), QStringLiteral("Z"), QStringLiteral("--records"), recordsFile}
        << QByteArrayLiteral("123\r~4|\r\r456\rZ\r");
    // --nul puts a NUL in the middle of each record, "AB" giving A NUL B and "1234" giving 12 NUL
    // 34; the literal is split so "34" is not read into an octal escape after the NUL, and the
    // length 10 is given because the data holds NULs.
    QTest::addRow("no NUL inside records")
        << Link::Pty
        << QStringList{QStringLiteral("--nul"), QStringLiteral("--record"), QStringLiteral("AB"),
                       QStringLiteral("--record"), QStringLiteral("1234")}
        << QByteArray("A\0B\r12\0"
                      "34\r",
                      10);
    // --crlf ends each record with CR LF instead of CR.
    QTest::addRow("CR LF option ignored")
        << Link::Pty << (two + QStringList{QStringLiteral("--crlf")}) << QByteArrayLiteral("A1\r\nB2\r\n");
    // --unterminated-last drops only the final CR.
    OnPtyAndSocket("last record still terminated")
        << (two + QStringList{QStringLiteral("--unterminated-last")}) << QByteArrayLiteral("A1\rB2");
    // Chunking and delay change only the timing; the bytes must arrive complete and in order.
    OnPtyAndSocket("chunked download loses bytes")
        << (two + QStringList{QStringLiteral("--chunk"), QStringLiteral("3"), QStringLiteral("--chunk-gap"),
                              QStringLiteral("20")})
        << QByteArrayLiteral("A1\rB2\r");
    OnPtyAndSocket("delayed download loses bytes")
        << (two + QStringList{QStringLiteral("--delay"), QStringLiteral("100")}) << QByteArrayLiteral("A1\rB2\r");

    // Seven bytes with the Download frame's three among them, given with an explicit length
    // because of the leading NUL; --download-bytes sends them unchanged in place of the two stored
    // records.
    const QByteArray noise("\0\xBA\x05\x16\r\n\xFF", 7);
    const QString noiseFile = m_files.filePath(QStringLiteral("noise.bin"));
    QVERIFY(TestFiles::write(noiseFile, noise));
    QTest::addRow("download bytes changed or records sent as well")
        << Link::Pty << (two + QStringList{QStringLiteral("--download-bytes"), noiseFile}) << noise;
}

void TestScannerSim::download()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, stream);

    QFETCH(Link, link);
    ScannerSimulator sim;
    const std::unique_ptr<SimulatorClient> client = startOn(sim, link, args);
    QVERIFY(client->isOpen());
    QVERIFY(client->send(Download));
    // No end marker: exactly these bytes and nothing more, which the probe's reply right after them shows.
    QVERIFY(client->send(Version));
    // The read takes the stream plus 13 bytes and must see the stream first, then VersionReply;
    // for the empty store that is VersionReply alone.
    QCOMPARE(client->read(stream.size() + VersionReply.size()), stream + VersionReply);
}

void TestScannerSim::generatedRecords_data()
{
    QTest::addColumn<Link>("link");
    QTest::addRow("pty") << Link::Pty;
    QTest::addRow("socket") << Link::Socket;
}

void TestScannerSim::generatedRecords()
{
    QFETCH(Link, link);
    ScannerSimulator sim;
    // 20000 generated records; the count reply "Stored recs: 20000\r" is 13 + 5 + 1 = 19 bytes.
    const std::unique_ptr<SimulatorClient> client =
        startOn(sim, link, {QStringLiteral("--generate"), QStringLiteral("20000")});
    QVERIFY(client->isOpen());
    QVERIFY(client->send(TotalRecords));
    QCOMPARE(client->read(19), QByteArrayLiteral("Stored recs: 20000\r"));

    // Far more than a pty's or a socket's buffer holds: nothing may be lost while the simulator waits for room.
    QVERIFY(client->send(Download));
    const QByteArray stream = client->read(20000 * 15, 10000, 500);
    QVERIFY(stream.endsWith('\r'));
    QList<QByteArray> records = stream.split('\r');
    // The stream ends with CR, so split leaves an empty last piece that is not a record.
    records.removeLast();
    QCOMPARE(records.size(), 20000);
    // The first generated record is fixed, and every record is 15 to 25 bytes long.
    QCOMPARE(records.constFirst(), QByteArrayLiteral("8001234000000AB"));
    for (const QByteArray &record : std::as_const(records))
        QVERIFY2(record.size() >= 15 && record.size() <= 25, record.constData());
    // A set built from the records has as many entries as the list, so no generated record
    // repeats.
    QCOMPARE(QSet<QByteArray>(records.cbegin(), records.cend()).size(), records.size());
}

void TestScannerSim::clearMemoryEmptiesStore()
{
    ScannerSimulator sim;
    QVERIFY(sim.start(
        {QStringLiteral("--record"), QStringLiteral("A1"), QStringLiteral("--record"), QStringLiteral("B2")}));
    SimulatorClient client(sim.devicePath());
    QVERIFY(client.isOpen());
    QVERIFY(client.send(TotalRecords));
    // 15 bytes is the length of "Stored recs: 2\r".
    QCOMPARE(client.read(15), QByteArrayLiteral("Stored recs: 2\r"));
    // Nothing comes back for the clear or for the download of an empty store, so the next reply is the count's.
    QVERIFY(client.send(ClearMemory));
    QVERIFY(client.send(TotalRecords));
    QCOMPARE(client.read(15), QByteArrayLiteral("Stored recs: 0\r"));
    // Battery follows the download so that its reply, arriving first and alone, shows the empty
    // store sent nothing.
    QVERIFY(client.send(Download));
    QVERIFY(client.send(Battery));
    QCOMPARE(client.read(BatteryReply.size()), BatteryReply);
}

// Pieces go out as separate writes, with an empty piece meaning a pause; the log column is the
// simulator's whole log, compared line for line.
void TestScannerSim::framing_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("log");

    const QString versionLine = QStringLiteral("BA 05 39");
    // A frame written one byte at a time is still read and logged as one frame.
    QTest::addRow("frame split byte by byte not joined")
        << QList<QByteArray>{hexBytes("BA"), hexBytes("05"), hexBytes("39")} << VersionReply
        << QStringList{versionLine};
    // ScanPacket is split into 7, 6 and 2 bytes, and the middle piece cuts through its text.
    QTest::addRow("packet split inside its text not joined")
        << QList<QByteArray>{ScanPacket.left(7), ScanPacket.mid(7, 6), ScanPacket.mid(13)} << QByteArrayLiteral("OK\r")
        << QStringList{QStringLiteral("BA 06 02 07 00 53 57 30 30 30 30 31 9B 01 03"),
                       QStringLiteral("packet good: SW00001")};
    // Two frames in a single write each get their reply, in order.
    QTest::addRow("second frame of one write lost")
        << QList<QByteArray>{Version + Battery} << QByteArray(VersionReply + BatteryReply)
        << QStringList{versionLine, QStringLiteral("BA 05 15")};
    // Bytes before a frame are logged as unknown, and the frame after them is still read.
    QTest::addRow("stray bytes not skipped") << QList<QByteArray>{hexBytes("41 42") + Version} << VersionReply
                                             << QStringList{QStringLiteral("unknown: 41 42"), versionLine};
    // An unknown group costs only its own three bytes, and the Version frame right after it is
    // answered.
    QTest::addRow("unknown group swallows the next frame")
        << QList<QByteArray>{hexBytes("BA 09 01") + Version} << VersionReply
        << QStringList{QStringLiteral("unknown: BA 09 01"), versionLine};
    // Two bytes followed at once by a full frame: the two are logged incomplete on their own, and
    // the next frame is read whole.
    QTest::addRow("frame cut short swallows the next one")
        << QList<QByteArray>{hexBytes("BA 05") + Version} << VersionReply
        << QStringList{QStringLiteral("incomplete: BA 05"), versionLine};
    // Six bytes of ScanPacket, a pause of VanishedClientPauseMs, then Version: after the pause the
    // partial packet is logged incomplete instead of being joined with what follows.
    QTest::addRow("half packet of a vanished client taken as bad")
        << QList<QByteArray>{ScanPacket.left(6), QByteArray(), Version} << VersionReply
        << QStringList{QStringLiteral("incomplete: BA 06 02 07 00 53"), versionLine};
    // The log adds a line giving the sum found and the sum expected.
    QTest::addRow("bad packet not logged as bad")
        << QList<QByteArray>{hexBytes("BA 06 02 07 00 53 57 30 30 30 30 31 9C 01 03")} << QByteArrayLiteral("ERR\r")
        << QStringList{QStringLiteral("BA 06 02 07 00 53 57 30 30 30 30 31 9C 01 03"),
                       QStringLiteral("packet bad: sum 019C, expected 019B")};
}

void TestScannerSim::framing()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, log);

    ScannerSimulator sim;
    QVERIFY(sim.start({}));
    SimulatorClient client(sim.devicePath());
    QVERIFY(client.isOpen());
    for (const QByteArray &piece : std::as_const(pieces)) {
        if (piece.isEmpty()) {
            QTest::qWait(VanishedClientPauseMs);
            continue;
        }
        QVERIFY(client.send(piece));
        QTest::qWait(20); // separate reads on the simulator's side
    }
    // Only the expected reply's length is read; the exact log comparison catches any extra or
    // missing frame.
    QCOMPARE(client.read(reply.size()), reply);
    QCOMPARE(sim.loggedFrames(), log);
}

// Each row sends a frame after which the simulator hangs up, with the bytes that must arrive
// first; the four rows run on all three links, twelve rows in all.
void TestScannerSim::linkClosed_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("beforeHangUp");

    struct Row
    {
        const char *name;
        QStringList args;
        QByteArray frame;
        QByteArray beforeHangUp;
    };
    const QStringList three = {QStringLiteral("--record"), QStringLiteral("A"),        QStringLiteral("--record"),
                               QStringLiteral("B"),        QStringLiteral("--record"), QStringLiteral("C")};
    // PowerOff hangs up and sends nothing; "--cut-after 2" sends two of three records, 5 exceeds
    // the store and sends all three; "--cut-after-bytes 3" stops after the three bytes "A\rB",
    // partway through the second record.
    const Row rows[] = {
        {"power off leaves the link up", {}, PowerOff, {}},
        {"cut after two records sends more or loses them",
         three + QStringList{QStringLiteral("--cut-after"), QStringLiteral("2")}, Download,
         QByteArrayLiteral("A\rB\r")},
        {"cut beyond the store never cuts", three + QStringList{QStringLiteral("--cut-after"), QStringLiteral("5")},
         Download, QByteArrayLiteral("A\rB\rC\r")},
        {"cut inside a record sends the whole record",
         three + QStringList{QStringLiteral("--cut-after-bytes"), QStringLiteral("3")}, Download,
         QByteArrayLiteral("A\rB")},
    };
    // Pty rows keep the bare name, as OnPtyAndSocket names them.
    const std::pair<Link, const char *> links[] = {
        {Link::Pty, ""}, {Link::Socket, "over a socket: "}, {Link::Fd, "over a descriptor: "}};
    for (const auto &[link, prefix] : links)
        for (const Row &row : rows)
            QTest::addRow("%s%s", prefix, row.name) << link << row.args << row.frame << row.beforeHangUp;
}

void TestScannerSim::linkClosed()
{
    QFETCH(Link, link);
    QFETCH(QStringList, args);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, beforeHangUp);

    ScannerSimulator sim;
    const std::unique_ptr<SimulatorClient> client = startOn(sim, link, args);
    QVERIFY(client->isOpen());
    QVERIFY(client->send(frame));
    QByteArray received;
    // waitForHangUp collects whatever arrives until the link closes, for up to 5 s.
    QVERIFY(client->waitForHangUp(5000, received));
    QCOMPARE(received, beforeHangUp);
    if (link == Link::Socket) {
        // The scanner comes back into reach with its records: the next client meets it as the first did.
        QVERIFY(sim.isRunning());
        const std::unique_ptr<SimulatorClient> next = SimulatorClient::connectTo(sim.socketPath());
        QVERIFY(next->isOpen());
        QVERIFY(next->send(frame));
        received.clear();
        QVERIFY(next->waitForHangUp(5000, received));
        QCOMPARE(received, beforeHangUp);
        // stop() must remove the socket file.
        sim.stop();
        QVERIFY(!QFileInfo::exists(sim.socketPath()));
    } else {
        // On a pty or descriptor the simulator ends by itself after hanging up, and on a pty its
        // device link is removed.
        QVERIFY(sim.waitForFinished(5000));
        QVERIFY(!QFileInfo(sim.devicePath()).isSymLink());
    }
    // Hanging up is a normal end, with exit code 0 on every link.
    QCOMPARE(sim.exitCode(), 0);
}

void TestScannerSim::socketServesOneClientAtATime()
{
    ScannerSimulator sim;
    const QString path = sim.startOnSocket({});
    QVERIFY(!path.isEmpty());
    std::unique_ptr<SimulatorClient> first = SimulatorClient::connectTo(path);
    QVERIFY(first->isOpen());
    QVERIFY(first->send(Version));
    QCOMPARE(first->read(VersionReply.size()), VersionReply);

    // A second client waits while the first holds the scanner.
    const std::unique_ptr<SimulatorClient> second = SimulatorClient::connectTo(path);
    QVERIFY(second->isOpen());
    QVERIFY(second->send(Battery));
    // The second client is connected, yet its Battery frame gets no answer while the first is
    // there.
    QCOMPARE(second->readSilence(), QByteArray());

    // The first leaves in the middle of a frame: its half is not the start of the next client's frame.
    QVERIFY(first->send(hexBytes("BA 05")));
    first.reset();
    // Once the first is gone the queued Battery frame is answered; in the log, the half frame is
    // logged incomplete for the first client before "client left".
    QCOMPARE(second->read(BatteryReply.size()), BatteryReply);
    QCOMPARE(sim.loggedFrames(), QStringList({QStringLiteral("client connected"), QStringLiteral("BA 05 39"),
                                              QStringLiteral("incomplete: BA 05"), QStringLiteral("client left"),
                                              QStringLiteral("client connected"), QStringLiteral("BA 05 15")}));

    // Stopping gives exit code 0 and removes the socket file.
    sim.stop();
    QCOMPARE(sim.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(path));
}

// A descriptor carries one client: when it closes, the simulator ends with code 0, and its log has
// no "client connected" line, unlike the socket.
void TestScannerSim::descriptorEndsWithItsClient()
{
    ScannerSimulator sim;
    std::unique_ptr<SimulatorClient> client = startOn(sim, Link::Fd, {});
    QVERIFY(client->isOpen());
    QVERIFY(client->send(Version));
    QCOMPARE(client->read(VersionReply.size()), VersionReply);
    client.reset();
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 0);
    QCOMPARE(sim.loggedFrames(), QStringList({QStringLiteral("BA 05 39"), QStringLiteral("client left")}));
}

void TestScannerSim::clientsComeAndGo()
{
    ScannerSimulator sim;
    // The second argument picks the port, so the device path ends in COM4.
    QVERIFY(sim.start({}, 4));
    QVERIFY(sim.devicePath().endsWith(QStringLiteral("COM4")));
    // Three clients in turn open and close the same pty and each is answered, so a client closing
    // the device does not end the simulator.
    for (int round = 0; round < 3; ++round) {
        SimulatorClient client(sim.devicePath());
        QVERIFY(client.isOpen());
        QVERIFY(client.send(Version));
        QCOMPARE(client.read(VersionReply.size()), VersionReply);
    }
    sim.stop();
    QVERIFY(!sim.isRunning());
    QCOMPARE(sim.exitCode(), 0);
    // After stop the device path is no longer a symbolic link.
    QVERIFY(!QFileInfo(sim.devicePath()).isSymLink());
}

void TestScannerSim::oneSimulatorPerLink_data()
{
    QTest::addColumn<Link>("link");
    QTest::addRow("pty") << Link::Pty;
    QTest::addRow("socket") << Link::Socket;
}

void TestScannerSim::oneSimulatorPerLink()
{
    QFETCH(Link, link);
    QTemporaryDir folder;
    const auto [args, path] = linkIn(folder.path(), link);
    SimProcess first;
    QVERIFY(first.start(args));

    // A second one on the same link would take it over and delete it when it ends, leaving the first unreachable.
    SimProcess second;
    QVERIFY(!second.start(args));
    // start() may have returned false because the process already ended, or it may still be
    // finishing; either way it must end within 5 s, normally, with code 1.
    QVERIFY(second.process().state() == QProcess::NotRunning || second.process().waitForFinished(5000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 1);
    const QByteArray message = second.process().readAllStandardError();
    // The message must name the link's path and the first simulator's process id.
    QVERIFY2(message.contains(QFile::encodeName(path) + " is already played by another scanner-sim (process " +
                              QByteArray::number(first.process().processId()) + ")"),
             message.constData());

    // The first still answers on the link after the refused start.
    const std::unique_ptr<SimulatorClient> client = clientOf(link, path);
    QVERIFY(client->isOpen());
    QVERIFY(client->send(Version));
    QCOMPARE(client->read(VersionReply.size()), VersionReply);
}

void TestScannerSim::killedSimulatorDoesNotBlockTheNext_data()
{
    oneSimulatorPerLink_data();
}

void TestScannerSim::killedSimulatorDoesNotBlockTheNext()
{
    QFETCH(Link, link);
    QTemporaryDir folder;
    const auto [args, path] = linkIn(folder.path(), link);
    SimProcess killed;
    QVERIFY(killed.start(args));
    // kill() gives the simulator no chance to clean up, so its path stays behind.
    killed.process().kill();
    QVERIFY(killed.process().waitForFinished(5000));
    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo::exists(path)); // left behind

    SimProcess next;
    // A fresh simulator must start in the same folder despite those leftovers.
    QVERIFY(next.start(args));
    {
        // The client lives only in this block, so it is closed before the simulator is told to
        // end.
        const std::unique_ptr<SimulatorClient> client = clientOf(link, path);
        QVERIFY(client->isOpen());
        QVERIFY(client->send(Version));
        QCOMPARE(client->read(VersionReply.size()), VersionReply);
    }
    // terminate() asks it to end, and unlike the kill above this must give exit code 0.
    next.process().terminate();
    QVERIFY(next.process().waitForFinished(5000));
    QCOMPARE(next.process().exitCode(), 0);
    // A simulator that ends leaves nothing behind, its lock included.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestScannerSim::liveLinesStartAtFirstFrame()
{
    ScannerSimulator sim;
    // Two live lines with --live-interval 50; readSilence shows nothing is sent before the
    // client's first frame, after which both arrive.
    QVERIFY(sim.start({QStringLiteral("--live"), QStringLiteral("L1"), QStringLiteral("--live"), QStringLiteral("L2"),
                       QStringLiteral("--live-interval"), QStringLiteral("50")}));
    SimulatorClient client(sim.devicePath());
    QVERIFY(client.isOpen());
    QCOMPARE(client.readSilence(), QByteArray());
    QVERIFY(client.send(hexBytes("BA 05 10")));
    // 6 bytes is "L1\rL2\r".
    QCOMPARE(client.read(6, 3000, 300), QByteArrayLiteral("L1\rL2\r"));
}

void TestScannerSim::liveBurstWaitsForItsSignal()
{
    const QString rawFile = m_files.filePath(QStringLiteral("live.bin"));
    // Three raw bytes, a NUL among them, given with an explicit length.
    QVERIFY(TestFiles::write(rawFile, QByteArray("\0\xBA\n", 3)));
    ScannerSimulator sim;
    // One listed live line and two generated ones, sent as one burst that startLiveLines starts
    // rather than a frame; the --live-bytes content goes out first.
    QVERIFY(
        sim.start({QStringLiteral("--live"), QStringLiteral("L1"), QStringLiteral("--live-generate"),
                   QStringLiteral("2"), QStringLiteral("--live-burst"), QStringLiteral("--live-on-signal"),
                   QStringLiteral("--live-interval"), QStringLiteral("0"), QStringLiteral("--live-bytes"), rawFile}));
    SimulatorClient client(sim.devicePath());
    QVERIFY(client.isOpen());
    // A frame does not start them; only the signal does, and then all come at once.
    QVERIFY(client.send(hexBytes("BA 05 10")));
    QCOMPARE(client.readSilence(), QByteArray());
    QVERIFY(sim.startLiveLines());
    // The raw bytes exactly as they are, before the lines.
    QCOMPARE(client.read(29), QByteArray("\0\xBA\n", 3) + QByteArrayLiteral("L1\rLIVE000000\rLIVE000001\r"));
}

void TestScannerSim::lateScannerIgnoresEarlyFrames()
{
    constexpr int answerAfterMs = 400;
    QElapsedTimer sinceStart;
    ScannerSimulator sim;
    // --answer-after makes the simulator ignore frames until that many milliseconds have passed.
    QVERIFY(sim.start({QStringLiteral("--answer-after"), QString::number(answerAfterMs)}));
    sinceStart.start(); // later than the simulator's own clock, so waiting this out is enough
    SimulatorClient client(sim.devicePath());
    QVERIFY(client.isOpen());
    QVERIFY(client.send(Version));
    QCOMPARE(client.readSilence(), QByteArray());
    // The ignored frame is logged with its reason.
    QVERIFY(sim.loggedFrames().contains(QStringLiteral("ignored: not answering yet")));

    // Waits out what remains of 450 ms on this timer: with 120 ms already elapsed that is 330 ms,
    // and qMax turns a negative remainder into no wait.
    QTest::qWait(int(qMax<qint64>(0, answerAfterMs + 50 - sinceStart.elapsed())));
    QVERIFY(client.send(Version));
    QCOMPARE(client.read(VersionReply.size()), VersionReply);
}

void TestScannerSim::delayedReply()
{
    ScannerSimulator sim;
    // --delay 400 holds the reply back: nothing arrives within 150 ms, and read() then gets the
    // whole reply.
    QVERIFY(sim.start({QStringLiteral("--delay"), QStringLiteral("400")}));
    SimulatorClient client(sim.devicePath());
    QVERIFY(client.isOpen());
    QVERIFY(client.send(Version));
    QCOMPARE(client.readSilence(150), QByteArray());
    QCOMPARE(client.read(VersionReply.size()), VersionReply);
}

QTEST_GUILESS_MAIN(TestScannerSim)
#include "tst_scannersim.moc"
