// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "configtweaks.h"
#include "runstop.h"
#include "scannersimulator.h"
#include "serialport.h"
#include "startupsequence.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Stands in for the window: records what the start-up shows and asks, answers the question, and can play a signal
// that arrives while the splash or the question is up.
class RecordingView : public StartupView
{
public:
    // The RunStop is held by reference, so a signal played here reaches the same object that the
    // sequence under test is watching.
    RecordingView(RunStop &stop, bool answer, QString stopDuring)
        : m_stop(stop), m_answer(answer), m_stopDuring(std::move(stopDuring))
    {}

    // Records the call and the length asked for, then plays SIGTERM if this row stops during the
    // splash.
    void showSplash(int ms) override
    {
        calls << QStringLiteral("splash");
        splashMs = ms;
        if (m_stopDuring == QLatin1String("splash"))
            m_stop.bySystem(SIGTERM);
    }
    // SIGHUP is played before the answer is returned, so a row can check whether a signal
    // outweighs a Yes.
    bool confirmOverwrite(const QString &) override
    {
        calls << QStringLiteral("ask");
        if (m_stopDuring == QLatin1String("question"))
            m_stop.bySystem(SIGHUP);
        return m_answer;
    }
    // Refusals and the waiting screen are only recorded; their order among the other calls is what
    // the rows compare.
    void reportRefused(const StartProblem &, const StartFacts &) override { calls << QStringLiteral("refused"); }
    void showWaiting() override { calls << QStringLiteral("waiting"); }

    // Names of the view calls in the order they came, compared whole with each row's expected
    // list.
    QStringList calls;
    // Stays at -1 unless the splash was shown.
    int splashMs = -1;

private:
    RunStop &m_stop;
    bool m_answer;
    QString m_stopDuring;
};

} // namespace

// Dravon's start-up without a window: which end each setting leads to, what is shown and asked on the way, and that
// every early end gives the port back.
class TestStartupSequence : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void ends_data();
    void ends();

private:
    // Lock folder for the port: it must be empty after every early end and hold the lock when the
    // run goes on.
    QTemporaryDir m_locks;
    // Supplies the ports folder, so the default port can really be opened.
    ScannerSimulator m_sim;
};

void TestStartupSequence::initTestCase()
{
    QVERIFY(m_locks.isValid());
    UucpLock::useFolderForTests(m_locks.path());
    // Started once with default options; every row relies on it, so a failure stops them all.
    QVERIFY(m_sim.start({}));
    qputenv("SPP_PORTS_DIR", QFile::encodeName(m_sim.portsDir()));
}

void TestStartupSequence::ends_data()
{
    using C = DownloadConfig;
    using Code = StartProblem::Code;
    QTest::addColumn<ConfigTweaks>("tweaks");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("stopDuring");
    QTest::addColumn<QStringList>("calls");
    // Code of the expected StartProblem, or -1 when the sequence should come back ready.
    QTest::addColumn<int>("problem"); // -1: ready
    // Text the problem's fact must contain; an empty string matches any fact.
    QTest::addColumn<QString>("fact");
    // Signal the problem must carry, 0 for ends no signal caused.
    QTest::addColumn<int>("signal");

    const ConfigTweaks ask{{&C::ExistingFileAction, ExistingFileCode::Ask}};
    const QStringList refused{QStringLiteral("refused")};
    const QStringList waiting{QStringLiteral("waiting")};
    const QStringList asked{QStringLiteral("ask")};
    // The rate is refused before any port is tried, and the fact quotes the settings text.
    QTest::addRow("bad BAUD rate refused before the port")
        << ConfigTweaks{{&C::BaudRate, "12345"}} << false << true << QString() << refused << int(Code::BadSettings)
        << QStringLiteral("12345,n,8,1") << 0;
    QTest::addRow("COM1 gives no port number") << ConfigTweaks{{&C::ComPort, "COM1"}} << false << true << QString()
                                               << refused << int(Code::BadPortNumber) << QStringLiteral("COM1") << 0;
    // The port text is expected to show up in the fact in upper case, as COM7.
    QTest::addRow("port that cannot be opened") << ConfigTweaks{{&C::ComPort, "Com-7"}} << false << true << QString()
                                                << refused << int(Code::CannotOpen) << QStringLiteral("COM7") << 0;
    QTest::addRow("splash before anything else is shown")
        << ConfigTweaks{{&C::SplashScreen, FlagCode::On}} << false << true << QString()
        << QStringList{QStringLiteral("splash"), QStringLiteral("waiting")} << -1 << QString() << 0;
    QTest::addRow("ask with no file asks nothing")
        << ask << false << true << QString() << waiting << -1 << QString() << 0;
    // Declining is an end of its own, with no refusal shown afterwards.
    QTest::addRow("ask, No ends without a message")
        << ask << true << false << QString() << asked << int(Code::Declined) << QString() << 0;
    QTest::addRow("ask, Yes goes on") << ask << true << true << QString() << (asked + waiting) << -1 << QString() << 0;
    QTest::addRow("append mode asks nothing") << ConfigTweaks{{&C::ExistingFileAction, ExistingFileCode::Append}}
                                              << true << true << QString() << waiting << -1 << QString() << 0;
    // The port was already open when the separator was refused, so this row checks that it is
    // given back.
    QTest::addRow("separator above 255 refused although the port opened")
        << ConfigTweaks{{&C::FieldSeparatorChar, "300"}} << false << true << QString() << refused
        << int(Code::BadSeparator) << QStringLiteral("FieldSeparatorChar \"300\"") << 0;
    QTest::addRow("ready") << ConfigTweaks{} << false << true << QString() << waiting << -1 << QString() << 0;
    // A signal during the splash stops the run before the question, even though the file is there
    // and the mode asks.
    QTest::addRow("signal during the splash asks nothing more")
        << (ask + ConfigTweaks{{&C::SplashScreen, FlagCode::On}}) << true << true << QStringLiteral("splash")
        << QStringList{QStringLiteral("splash")} << int(Code::SystemStopped) << QString() << SIGTERM;
    // The answer is Yes, but the SIGHUP played during the question makes the end SystemStopped.
    QTest::addRow("signal during the question outweighs its Yes")
        << ask << true << true << QStringLiteral("question") << asked << int(Code::SystemStopped) << QString()
        << SIGHUP;
}

void TestStartupSequence::ends()
{
    QFETCH(ConfigTweaks, tweaks);
    QFETCH(bool, fileThere);
    QFETCH(bool, answer);
    QFETCH(QString, stopDuring);
    QFETCH(QStringList, calls);
    QFETCH(int, problem);
    QFETCH(QString, fact);
    QFETCH(int, signal);

    QTemporaryDir work;
    const QString output = work.filePath(QStringLiteral("OUTPUT.TXT"));
    if (fileThere)
        QVERIFY(TestFiles::write(output, "OLD\r\n"));
    // Every row's tweaks gain the path of its own output file, so nothing outside the temporary
    // folder is used.
    ConfigTweaks all = tweaks;
    all.append({&DownloadConfig::OutputFile, QFile::encodeName(output)});
    const QString cfg = work.filePath(QStringLiteral("kovwiz.cfg"));
    // The configuration is written from the wizard defaults and read back through its path, as a
    // real start would do.
    QVERIFY(writeConfigFile(cfg, tweaked(DownloadConfig::wizardDefaults(), all)));

    RunStop stop;
    RecordingView view(stop, answer, stopDuring);
    SerialPort port;
    CycleTiming timing;
    // A length no default would have, so the value reaching showSplash shows it came from this
    // timing.
    timing.SplashMs = 123;
    StartupSequence sequence({cfg}, timing);
    const std::optional<StartProblem> end = sequence.run(port, view, stop);

    QCOMPARE(view.calls, calls);
    QCOMPARE(view.splashMs, calls.contains(QStringLiteral("splash")) ? 123 : -1);
    QCOMPARE(end.has_value(), problem >= 0);
    // The run goes on holding its port; every other end has given it back.
    QCOMPARE(port.isOpen(), problem < 0);
    // The folder is empty exactly when the run ended early; a ready run still holds its lock file
    // there.
    QCOMPARE(QDir(m_locks.path()).isEmpty(), problem >= 0);
    // The configuration path is recorded for every end, ready or not.
    QCOMPARE(sequence.context().configuration, cfg);
    if (end) {
        QCOMPARE(int(end->code), problem);
        QVERIFY2(end->fact.contains(fact), qPrintable(end->fact));
        QCOMPARE(end->signal, signal);
    } else {
        QCOMPARE(sequence.config().OutputFile, QFile::encodeName(output));
        // With the default separators, the formatter turns the record "A1" into "A1|".
        QCOMPARE(sequence.formatter().lineFor("A1"), QByteArray("A1|"));
    }
    // Nothing at start-up touches the output file.
    QCOMPARE(TestFiles::read(output), fileThere ? QByteArray("OLD\r\n") : QByteArray("<missing>"));
}

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startupsequence.moc"
