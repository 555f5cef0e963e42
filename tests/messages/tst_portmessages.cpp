// SPDX-License-Identifier: GPL-3.0-or-later

#include "portmessages.h"
#include "serialport.h"

#include <QTest>

namespace {

// The facts an opening reports, without a device to fail on.
struct FailedPort
{
    using OpenError = SerialPort::OpenError;
    OpenError error = OpenError::None;
    QString deviceTried;
    qint64 holder = 0;
    QString systemText;
    BluetoothFacts facts;

    OpenError openError() const { return error; }
    const BluetoothFacts &bluetoothFacts() const { return facts; }
    QString device() const { return deviceTried; }
    qint64 lockHolder() const { return holder; }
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

void TestPortMessages::openFailure_data()
{
    using E = SerialPort::OpenError;
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("device");
    QTest::addColumn<qint64>("holder");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("text");
    const QString dev = QStringLiteral("/dev/rfcomm0");
    QTest::addRow("missing device gets the pairing advice")
        << int(E::NoDevice) << dev << qint64(0) << QStringLiteral("/dev/rfcomm0: No such file or directory")
        << QStringLiteral("Tried /dev/rfcomm0: it does not exist. Pair the scanner and bind it to this port (rfcomm "
                          "bind), or choose the port it is bound to.");
    QTest::addRow("busy port names the holder")
        << int(E::Busy) << dev << qint64(4242) << QString()
        << QStringLiteral("Tried /dev/rfcomm0: it is busy with another program (process 4242). Close that program "
                          "and try again.");
    QTest::addRow("busy port without a known holder names no process 0")
        << int(E::Busy) << dev << qint64(0) << QString()
        << QStringLiteral("Tried /dev/rfcomm0: it is busy with another program. Close that program and try again.");
    QTest::addRow("no permission gets the group advice")
        << int(E::NoPermission) << dev << qint64(0) << QString()
        << QStringLiteral("Tried /dev/rfcomm0: this user has no permission to open it. Join the \"dialout\" group "
                          "(sudo adduser $USER dialout), then log out and in again.");
    QTest::addRow("other failure keeps the system's words")
        << int(E::DeviceError) << dev << qint64(0) << QStringLiteral("not a serial line")
        << QStringLiteral("Tried /dev/rfcomm0: not a serial line");
    QTest::addRow("failure before any device was named is not \"Tried : \"")
        << int(E::BadPortNumber) << QString() << qint64(0) << QStringLiteral("no port number")
        << QStringLiteral("no port number");
}

void TestPortMessages::openFailure()
{
    QFETCH(int, error);
    QFETCH(QString, device);
    QFETCH(qint64, holder);
    QFETCH(QString, errorText);
    QFETCH(QString, text);
    const FailedPort port{SerialPort::OpenError(error), device, holder, errorText, {}};
    QCOMPARE(PortMessages::openFailure(port), text);
    QCOMPARE(PortMessages::RunCheck, QStringLiteral("Run zorvalinex-check in a terminal to see what is wrong."));
}

QTEST_GUILESS_MAIN(TestPortMessages)
#include "tst_portmessages.moc"
