// SPDX-License-Identifier: GPL-3.0-or-later

#include "portmessages.h"
#include "serialport.h"

#include <QTest>

namespace {

// The facts an opening reports, without a device to fail on.
struct FailedPort
{
    using OpenError = SerialPort::OpenError;
    // Defaults to no error, so a row must set the error kind it tests.
    OpenError error = OpenError::None;
    QString deviceTried;
    // A holder of 0 stands for no known lock holder; the expected text then names no process.
    qint64 holder = 0;
    QString systemText;
    BluetoothFacts facts;
    // Port number 1 is why every busy message below says "COM1".
    int number = 1;
    QString holderProgram;

    // Each accessor just returns its field, so a row fixes exactly what openFailure can read and
    // no device is touched.
    OpenError openError() const { return error; }
    const BluetoothFacts &bluetoothFacts() const { return facts; }
    QString device() const { return deviceTried; }
    qint64 lockHolder() const { return holder; }
    QString lockHolderProgram() const { return holderProgram; }
    int portNumber() const { return number; }
    QString errorText() const { return systemText; }
};

} // namespace

// What an operator reads when a port cannot be opened, word for word: both talking programs show it.
class TestPortMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openFailure_data();
    void openFailure();
};

// Every error kind maps to fixed wording. A device path is shown as "COM1 (/dev/rfcomm0)" in busy
// messages. A known holder adds "(process N)", and a readable program name replaces "another
// program". Other failures put "Tried <device>: " before the system's own text.
void TestPortMessages::openFailure_data()
{
    using E = SerialPort::OpenError;
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("device");
    QTest::addColumn<qint64>("holder");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("text");
    const QString dev = QStringLiteral("/dev/rfcomm0");
    QTest::addRow("missing device gets the pairing advice")
        << int(E::NoDevice) << dev << qint64(0) << QString()
        << QStringLiteral("/dev/rfcomm0: No such file or directory")
        << QStringLiteral("Tried /dev/rfcomm0: it does not exist. Pair the scanner and bind it to this port (rfcomm "
                          "bind), or choose the port it is bound to.");
    QTest::addRow("busy port named by its device, not its COM number")
        << int(E::Busy) << dev << qint64(4242) << QStringLiteral("minicom") << QString()
        << QStringLiteral("COM1 (/dev/rfcomm0) is busy with minicom (process 4242). Close minicom and try again.");
    QTest::addRow("busy port whose holder has no readable name names no program")
        << int(E::Busy) << dev << qint64(4242) << QString() << QString()
        << QStringLiteral("COM1 (/dev/rfcomm0) is busy with another program (process 4242). Close that program and "
                          "try again.");
    QTest::addRow("busy port without a known holder names no process 0")
        << int(E::Busy) << dev << qint64(0) << QString() << QString()
        << QStringLiteral("COM1 (/dev/rfcomm0) is busy with another program. Close that program and try again.");
    // The user chose a COM number and knows TK4-MX; the scanner's address tells nothing here.
    QTest::addRow("busy Bluetooth port named by its address")
        << int(E::Busy) << QStringLiteral("00:11:22:33:44:55") << qint64(19796) << QStringLiteral("TK4-MX") << QString()
        << QStringLiteral("COM1 is busy with TK4-MX (process 19796). Close TK4-MX and try again.");
    QTest::addRow("no permission gets the group advice")
        << int(E::NoPermission) << dev << qint64(0) << QString() << QString()
        << QStringLiteral("Tried /dev/rfcomm0: this user has no permission to open it. Join the \"dialout\" group "
                          "(sudo adduser $USER dialout), then log out and in again.");
    QTest::addRow("other failure keeps the system's words")
        << int(E::DeviceError) << dev << qint64(0) << QString() << QStringLiteral("not a serial line")
        << QStringLiteral("Tried /dev/rfcomm0: not a serial line");
    // With no device tried, the system text is shown bare, without the "Tried " prefix.
    QTest::addRow("failure before any device was named is not \"Tried : \"")
        << int(E::BadPortNumber) << QString() << qint64(0) << QString() << QStringLiteral("no port number")
        << QStringLiteral("no port number");
}

void TestPortMessages::openFailure()
{
    QFETCH(int, error);
    QFETCH(QString, device);
    QFETCH(qint64, holder);
    QFETCH(QString, program);
    QFETCH(QString, errorText);
    QFETCH(QString, text);
    // The aggregate follows the field order of FailedPort: error, deviceTried, holder, systemText,
    // facts, number, holderProgram. So errorText goes fourth and program last. Reordering the
    // fields would silently swap values.
    const FailedPort port{SerialPort::OpenError(error), device, holder, errorText, {}, 1, program};
    QCOMPARE(PortMessages::openFailure(port), text);
    // The shared hint text is pinned word for word as well, since both programs show it.
    QCOMPARE(PortMessages::RunCheck, QStringLiteral("Open Scanner ports and press Check set-up to see what is wrong "
                                                    "(or run zorvalinex-check in a terminal)."));
}

QTEST_GUILESS_MAIN(TestPortMessages)
#include "tst_portmessages.moc"
