// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothfacts.h"
#include "bluez.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class BluetoothPort;
class QSocketNotifier;
class StopFlag;
class UucpLock;

// One serial link to the scanner, read into a receive buffer of our own: a raw 8-bit line on a tty (a bound Bluetooth
// SPP link or a USB cradle), or the socket bluetoothd hands over for a paired scanner that ports.conf names by its
// address. Above this class both read and write alike. Reads never block; waiting is done by the callers (see
// waits.h).
class SerialPort : public QObject
{
    Q_OBJECT
public:
    enum class OpenError {
        None,
        BadSettings,
        BadPortNumber,
        NoDevice,
        Busy,
        NoPermission,
        DeviceError,
        // A Bluetooth port (see BluetoothPort). All but OutOfReach, ConnectionBusy, AttemptFailed and
        // BluetoothStarting are final: trying again does not help.
        BluetoothNotRunning,
        BluetoothNotAnswering, // bluetoothd is there but stuck
        NoAdapter,
        AdapterOff,
        NotPaired,
        NoSppService,
        OutOfReach,
        ConnectionBusy,    // bluetoothd is busy connecting the scanner, or holds a link to it that it would not give up
        AttemptFailed,     // this side gave the attempt up (adapter reset, no socket): passing
        BluetoothStarting, // bluetoothd came back moments ago and lists the adapter or the scanner not yet: passing
        UnknownLink,       // bluetoothd's "br-connection-unknown": often a scanner that forgot its pairing key
        KeyMissing,        // bluetoothd's "br-connection-key-missing": a scanner that forgot its pairing key
        ScannerTaken,      // the scanner is held under another COM number by another of our programs
        ProfileTaken,
        BluetoothFailed,
        Stopped,
    };

    explicit SerialPort(QObject *parent = nullptr);
    ~SerialPort() override;

    // "baud,parity,data bits,stop bits", e.g. "9600,n,8,1"; false when the text names no usable line setting.
    bool setSettings(const QString &settings);
    // Whether setSettings takes this text; opens nothing.
    static bool isUsableSettings(const QString &settings);
    QString settings() const { return m_settings; }
    // COM port number, 1 or above; false for anything else.
    bool setPortNumber(int number);
    int portNumber() const { return m_portNumber; }
    // Drop received NUL bytes before anyone sees them.
    void setNullDiscard(bool on) { m_nullDiscard = on; }
    // Receive buffer size; what does not fit waits in the kernel until the buffer drains.
    void setInBufferSize(int size);

    // Opens the device and claims it the ways Linux programs on serial lines look for: the UUCP lock file (see
    // uucplock.h), a flock on the device, and exclusive mode (TIOCEXCL), so that a program without root that comes
    // later is refused too. A port that another program holds by any of these is refused (Busy).
    // A Bluetooth port is claimPort() and connectLink() in one; the wait runs window events and ends early on stop.
    bool openPort(const StopFlag *stop = nullptr);
    // Bluetooth: takes the COM number, checks adapter and device, registers the profile, and connects nothing yet.
    // A tty is opened whole.
    bool claimPort(const StopFlag *stop = nullptr);
    // Bluetooth: asks bluetoothd for the link to the claimed scanner; may be tried again after a passing failure.
    bool connectLink(const StopFlag *stop = nullptr);
    // Gives all of the claims back; ends a Bluetooth wait in progress.
    void closePort();
    bool isOpen() const { return m_fd >= 0; }
    bool isBluetooth() const { return m_bluetoothPort; }
    // Bluetooth: a lost link keeps the claim, so that only the connection has to be tried again.
    void setKeepClaimOnLinkLoss(bool keep) { m_keepClaimOnLinkLoss = keep; }
    // True for the failures that waiting for the scanner can mend.
    static bool isPassing(OpenError error)
    {
        return error == OpenError::OutOfReach || error == OpenError::ConnectionBusy ||
               error == OpenError::AttemptFailed || error == OpenError::BluetoothStarting;
    }
    const BluetoothFacts &bluetoothFacts() const { return m_bluetoothFacts; }
    OpenError openError() const { return m_openError; }
    // Set when the device went away or failed while open; the port is closed by then.
    bool linkLost() const { return m_linkLost; }
    QString errorText() const { return m_errorText; }
    // The device the last openPort tried, as deviceNameFor named it.
    QString device() const { return m_device; }
    // With openError Busy: the process that holds the device's (or the COM number's) lock file; 0 when unknown.
    qint64 lockHolder() const { return m_lockHolder; }
    // The holder's program name as the user knows it ("TK4-MX"), read when the opening failed; empty when unknown.
    QString lockHolderProgram() const { return m_lockHolderProgram; }
    // The device a COM number stands for (see resolvePort): its path, or the scanner's Bluetooth address.
    static QString deviceNameFor(int portNumber);
    // COM numbers 1 to 255 whose device file exists right now, ascending; Bluetooth entries are not among them.
    static QList<int> presentPortNumbers();

    int waitingCount();
    void setReadLength(int length) { m_readLength = length; }
    // Removes and returns up to readLength waiting bytes (all when readLength is 0); never waits.
    QByteArray takeInput();
    // The "read one character" idiom without an allocation: false when nothing waits.
    bool takeChar(char &c)
    {
        if (m_head == m_tail && fillBuffer() == 0)
            return false;
        c = m_buffer[m_head++];
        return true;
    }
    // Queues all bytes for sending, in order, and returns at once; false when the link failed.
    bool sendBytes(const QByteArray &bytes);
    // Blocks the thread (no window events) until input waits, the link fails or msecs pass.
    bool waitForReadyRead(int msecs);

Q_SIGNALS:
    void readyRead();
    void linkFailed();

private:
    static OpenError bluetoothOpenError(Bluez::Failure failure);
    void awaitBluetooth(const StopFlag *stop);
    bool takeBluetoothOutcome(const QString &device);
    std::size_t fillBuffer();
    void onReadable();
    void onWritable();
    void failLink(const QString &why);
    void releaseDevice(bool keepClaim = false);
    bool openTty(const QString &device);
    void watch(int fd);

    QString m_settings = QStringLiteral("9600,n,8,1");
    int m_portNumber = 1;
    bool m_nullDiscard = false;
    int m_readLength = 0;
    int m_fd = -1;
    OpenError m_openError = OpenError::None;
    bool m_linkLost = false;
    QString m_errorText;
    QString m_device;
    qint64 m_lockHolder = 0;
    QString m_lockHolderProgram;
    std::unique_ptr<UucpLock> m_lock;
    std::unique_ptr<BluetoothPort> m_bluetooth;
    bool m_bluetoothPort = false;
    bool m_keepClaimOnLinkLoss = false;
    BluetoothFacts m_bluetoothFacts;

    std::vector<char> m_buffer;
    std::size_t m_head = 0;
    std::size_t m_tail = 0;
    QByteArray m_outgoing;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
};
