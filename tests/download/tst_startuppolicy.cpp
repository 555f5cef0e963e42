// SPDX-License-Identifier: GPL-3.0-or-later

#include "configtweaks.h"
#include "outputfilewriter.h"
#include "serialport.h"
#include "startuppolicy.h"
#include "testfiles.h"
#include "uucplock.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Code = StartupPolicy::Code;

// The start-up rules without a window: what the configuration's texts turn into, and in which case the program
// must stop or ask.
class TestStartupPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void portFromSettings_data();
    void portFromSettings();
    void existingFileRule_data();
    void existingFileRule();
    void separators_data();
    void separators();

private:
    // Lives as long as the test object, so the lock folder and the empty ports folder stay in
    // place for every row of every test.
    QTemporaryDir m_dir;
};

void TestStartupPolicy::initTestCase()
{
    // Every later step points lock files and the ports folder at this path, so the run stops here
    // if the temporary folder could not be made.
    QVERIFY(m_dir.isValid());
    UucpLock::useFolderForTests(m_dir.path());
    // An empty ports folder: every port is missing, so opening reaches the device and fails there.
    qputenv("SPP_PORTS_DIR", QFile::encodeName(m_dir.path()));
}

void TestStartupPolicy::portFromSettings_data()
{
    // Each row changes a few fields of the download fallback, then checks the settings text, the
    // port number and the code that opening the port gives.
    QTest::addColumn<ConfigTweaks>("tweaks");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("number");
    QTest::addColumn<Code>("code");
    using C = DownloadConfig;
    // The port number comes out as 12, and with no ports in the folder the attempt gets as far as
    // a device and fails with CannotOpen.
    QTest::addRow("two-digit port read as one digit")
        << ConfigTweaks{{&C::ComPort, "Com-12"}} << QStringLiteral("9600,n,8,1") << 12 << Code::CannotOpen;
    // Only the rate is changed, so the port number stays at the fallback's 1 and opening fails at
    // the device as in the row above.
    QTest::addRow("fastest rate the wizard offers")
        << ConfigTweaks{{&C::BaudRate, "19200"}} << QStringLiteral("19200,n,8,1") << 1 << Code::CannotOpen;
    // A port number of 0 is refused as BadPortNumber rather than by trying a device.
    QTest::addRow("COM1 gives port number 0")
        << ConfigTweaks{{&C::ComPort, "COM1"}} << QStringLiteral("9600,n,8,1") << 0 << Code::BadPortNumber;
    QTest::addRow("short COM port text read past its end")
        << ConfigTweaks{{&C::ComPort, "C"}} << QStringLiteral("9600,n,8,1") << 0 << Code::BadPortNumber;
    // The settings text still repeats the rate as written, while opening refuses it as
    // BadSettings.
    QTest::addRow("BAUD rate the line cannot take")
        << ConfigTweaks{{&C::BaudRate, "12345"}} << QStringLiteral("12345,n,8,1") << 1 << Code::BadSettings;
    // An empty rate leaves an empty first field in the settings text, and opening refuses it the
    // same way.
    QTest::addRow("empty BAUD rate from a damaged file")
        << ConfigTweaks{{&C::BaudRate, ""}} << QStringLiteral(",n,8,1") << 1 << Code::BadSettings;
}

void TestStartupPolicy::portFromSettings()
{
    QFETCH(ConfigTweaks, tweaks);
    QFETCH(QString, settings);
    QFETCH(int, number);
    QFETCH(Code, code);
    // Each row starts from the same fallback, so only the fields it names differ between rows.
    const DownloadConfig config = tweaked(DownloadConfig::downloadFallback(), tweaks);
    const StartupPolicy policy(config);
    QCOMPARE(policy.portSettings(), settings);
    QCOMPARE(policy.portNumber(), number);
    SerialPort port;
    // Every row expects failure, so the port must still be closed afterwards and the check must
    // carry a detail for the user.
    const StartupPolicy::Check check = policy.openPort(port);
    QCOMPARE(check.code, code);
    QVERIFY(!check.detail.isEmpty());
    QVERIFY(!port.isOpen());
    if (code == Code::CannotOpen) {
        // The detail names the device that was tried.
        QCOMPARE(port.device(), SerialPort::deviceNameFor(number));
        QVERIFY2(check.detail.contains(port.device()), qPrintable(check.detail));
        // The error on the port itself says no device was found, matching the empty ports folder
        // set up in initTestCase.
        QCOMPARE(port.openError(), SerialPort::OpenError::NoDevice);
    }
}

void TestStartupPolicy::existingFileRule_data()
{
    // The raw ExistingFileAction code, whether an old output file is there, the code expected from
    // the check, and what the writer then reports about the file having existed.
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<Code>("code");
    QTest::addColumn<bool>("existed");
    const QByteArray ask(ExistingFileCode::Ask), append(ExistingFileCode::Append);
    QTest::addRow("check mode asks about an existing file") << ask << true << Code::AskOverwrite << true;
    QTest::addRow("check mode asks about a missing file") << ask << false << Code::Ready << false;
    // Going by the expected values, Append and Overwrite both come back Ready, and only Append
    // with a file present reports that the file existed.
    QTest::addRow("append mode asks") << append << true << Code::Ready << true;
    QTest::addRow("overwrite mode asks or probes")
        << QByteArray(ExistingFileCode::Overwrite) << true << Code::Ready << false;
    // A code outside the known ones comes back Ready and does not report the file as existing,
    // like Overwrite.
    QTest::addRow("unknown mode asks") << QByteArray("7") << true << Code::Ready << false;
}

void TestStartupPolicy::existingFileRule()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, fileThere);
    QFETCH(Code, code);
    QFETCH(bool, existed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("OUTPUT.TXT"));
    if (fileThere)
        QVERIFY(TestFiles::write(path, "OLD\r\n"));
    const DownloadConfig config =
        tweaked(DownloadConfig::downloadFallback(), {{&DownloadConfig::ExistingFileAction, action},
                                                     {&DownloadConfig::OutputFile, QFile::encodeName(path)}});
    // The writer is built from the same configuration, and the check records on it whether the
    // file was there.
    OutputFileWriter writer(config);
    QCOMPARE(StartupPolicy(config).existingFile(writer).code, code);
    QCOMPARE(writer.outputFileExisted(), existed);
    // The check only looks at the file: an old one keeps its bytes, and a missing one is still
    // missing.
    QCOMPARE(TestFiles::read(path), fileThere ? QByteArray("OLD\r\n") : QByteArray("<missing>"));
}

void TestStartupPolicy::separators_data()
{
    QTest::addColumn<ConfigTweaks>("tweaks");
    QTest::addColumn<QString>("named");
    using C = DownloadConfig;
    // An empty name means no separator is expected to be refused.
    QTest::addRow("usual separators refused") << ConfigTweaks{} << QString();
    QTest::addRow("NONE everywhere refused")
        << ConfigTweaks{{&C::FieldSeparatorChar, "NONE"}, {&C::RecordTerminatorChar, "NONE"}} << QString();
    // The detail names the field and quotes its text exactly as it was written in the
    // configuration.
    QTest::addRow("code above 255 taken")
        << ConfigTweaks{{&C::FieldSeparatorChar, "300"}} << QStringLiteral("FieldSeparatorChar \"300\"");
    QTest::addRow("negative code taken") << ConfigTweaks{{&C::RecordTerminator2Char, "-1"}}
                                         << QStringLiteral("RecordTerminator2Char \"-1\"");
}

void TestStartupPolicy::separators()
{
    QFETCH(ConfigTweaks, tweaks);
    QFETCH(QString, named);
    const DownloadConfig config = tweaked(DownloadConfig::downloadFallback(), tweaks);
    std::optional<RecordFormatter> formatter;
    const StartupPolicy::Check check = StartupPolicy(config).prepareFormatter(formatter);
    // The formatter is filled only when the check passes, so both agree with whether a refusal was
    // expected.
    QCOMPARE(check.ok(), named.isEmpty());
    QCOMPARE(formatter.has_value(), named.isEmpty());
    if (!named.isEmpty()) {
        QCOMPARE(check.code, Code::BadSeparator);
        QVERIFY2(check.detail.contains(named), qPrintable(check.detail));
    }
}

QTEST_GUILESS_MAIN(TestStartupPolicy)
#include "tst_startuppolicy.moc"
