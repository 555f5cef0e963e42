// SPDX-License-Identifier: GPL-3.0-or-later

#include "serialport.h"

#include "linkmessages.h"
#include "portmap.h"
#include "portnaming.h"
#include "processname.h"
#include "routedbluetoothport.h"
#include "uucplock.h"
#include "waits.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Defaults are 9600 baud, no parity, 8 data bits, one stop bit.
struct LineSettings
{
    speed_t speed = B9600;
    tcflag_t parity = 0;
    tcflag_t dataBits = CS8;
    bool twoStopBits = false;
};

// Needs exactly four comma-separated fields, each trimmed; for example "19200, E ,7,1" gives
// B19200, PARENB, CS7 and one stop bit, while "9600,n,8" or "9600,m,8,1" gives nullopt.
std::optional<LineSettings> parseSettings(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    // Only these eight rates are accepted; 300 or 230400 fails the lookup below.
    static const std::pair<int, speed_t> speeds[] = {
        {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    };
    bool ok = false;
    const int baud = parts[0].trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    LineSettings line;
    const auto speed = std::find_if(std::begin(speeds), std::end(speeds), [&](auto &s) { return s.first == baud; });
    if (speed == std::end(speeds))
        return std::nullopt;
    line.speed = speed->second;

    // Parity is case-insensitive: "N", "E" and "O" work too.
    const QString parity = parts[1].trimmed().toLower();
    if (parity == QLatin1String("n"))
        line.parity = 0;
    else if (parity == QLatin1String("e"))
        line.parity = PARENB;
    else if (parity == QLatin1String("o"))
        line.parity = PARENB | PARODD;
    else
        return std::nullopt;

    const int bits = parts[2].trimmed().toInt(&ok);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if (!ok || bits < 5 || bits > 8)
        return std::nullopt;
    // The range check above keeps the index in 0 to 3: 7 bits gives sizes[2], CS7.
    line.dataBits = sizes[bits - 5];

    const int stop = parts[3].trimmed().toInt(&ok);
    if (!ok || (stop != 1 && stop != 2))
        return std::nullopt;
    line.twoStopBits = stop == 2;
    return line;
}

// Starts from the line's current attributes and makes them raw. CLOCAL ignores the modem control
// lines, CREAD turns the receiver on, and both hardware (CRTSCTS) and software (IXON/IXOFF) flow
// control are cleared. Returns false when either termios call fails, which openTty reports as not
// a serial line.
bool applyLine(int fd, const LineSettings &line)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= line.dataBits | line.parity | CLOCAL | CREAD;
    if (line.twoStopBits)
        tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN 1 with O_NONBLOCK: an empty line answers EAGAIN, so a read of 0 bytes can only mean a hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, line.speed);
    ::cfsetospeed(&tio, line.speed);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// Maps the errno of realpath or open to an OpenError; any errno not listed becomes DeviceError.
SerialPort::OpenError openErrorFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return SerialPort::OpenError::NoDevice;
    case EBUSY:
        return SerialPort::OpenError::Busy;
    case EACCES:
    case EPERM:
        return SerialPort::OpenError::NoPermission;
    default:
        return SerialPort::OpenError::DeviceError;
    }
}

} // namespace

SerialPort::SerialPort(QObject *parent) : QObject(parent), m_lock(std::make_unique<UucpLock>())
{
    // The buffer is sized before anything can be opened, because setInBufferSize is ignored while
    // open.
    setInBufferSize(32000);
}

SerialPort::~SerialPort()
{
    // Gives back the descriptor, the lock file and any Bluetooth claim.
    closePort();
}

bool SerialPort::isUsableSettings(const QString &settings)
{
    return parseSettings(settings).has_value();
}

bool SerialPort::setSettings(const QString &settings)
{
    // Unusable text leaves the previous settings in place.
    if (!isUsableSettings(settings))
        return false;
    m_settings = settings;
    return true;
}

bool SerialPort::setPortNumber(int number)
{
    if (number < 1)
        return false;
    m_portNumber = number;
    return true;
}

void SerialPort::setInBufferSize(int size)
{
    // Ignored while open, because head and tail index the current buffer; a resize drops whatever
    // bytes are waiting.
    if (size < 1 || isOpen())
        return;
    m_buffer.assign(static_cast<std::size_t>(size), '\0');
    m_head = m_tail = 0;
}

QString SerialPort::deviceNameFor(int portNumber)
{
    return resolvePort(portNumber).value;
}

// Folder devices, minus every number ports.conf maps, plus ports.conf device-file entries whose
// path exists. Bluetooth entries are never added. For example, COM1 and COM3 in the folder, with
// COM3 mapped to an address and COM5 to an existing path, gives [1, 5].
QList<int> SerialPort::presentPortNumbers()
{
    const PortMap map = PortMap::load();
    // An entry in ports.conf hides the folder's device of the same number.
    QList<int> numbers = PortNaming::fromEnvironment().presentPortNumbers();
    numbers.removeIf([&map](int number) { return map.target(number).has_value(); });
    for (const PortMapEntry &entry : map.entries())
        if (!entry.target.isBluetooth() && QFileInfo::exists(entry.target.value))
            numbers.append(entry.number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// For a tty, claimPort already opens the descriptor, so connectLink returns true at once through
// isOpen. On failure the error fields survive closePort, because releaseDevice does not touch
// them.
bool SerialPort::openPort(const StopFlag *stop)
{
    if (isOpen())
        return true;
    if (!claimPort(stop))
        return false;
    if (connectLink(stop))
        return true;
    closePort();
    return false;
}

bool SerialPort::claimPort(const StopFlag *stop)
{
    if (isOpen())
        return true;
    // Each attempt starts clean, so that no error, lock holder or stale byte from an earlier
    // attempt shows through.
    m_openError = OpenError::None;
    m_linkLost = false;
    m_errorText.clear();
    m_head = m_tail = 0;
    m_outgoing.clear();
    m_lockHolder = 0;
    m_lockHolderProgram.clear();

    if (!parseSettings(m_settings)) {
        m_openError = OpenError::BadSettings;
        m_errorText = LinkMessages::unusableSettings(m_settings);
        return false;
    }
    if (m_portNumber < 1) {
        m_openError = OpenError::BadPortNumber;
        m_errorText = LinkMessages::NoPortNumber;
        return false;
    }
    // The port is resolved anew on each claim, so a ports.conf edit takes effect at the next open.
    const PortTarget target = resolvePort(m_portNumber);
    m_device = target.value;
    if (!target.isBluetooth()) {
        // A claim left from an earlier Bluetooth target is given back when this number now names a
        // device file.
        if (m_bluetooth)
            m_bluetooth->release();
        m_bluetoothPort = false;
        m_bluetoothFacts = {};
        return openTty(target.value);
    }

    m_bluetoothPort = true;
    // The Bluetooth side is created once and reused by later claims; its linkEnded counts as a
    // failure only while the port is open.
    if (!m_bluetooth) {
        // Which way the link goes (the session's port service, or this process) is the Bluetooth side's choice.
        m_bluetooth = std::make_unique<RoutedBluetoothPort>();
        connect(m_bluetooth.get(), &BluetoothPort::linkEnded, this, [this] {
            if (isOpen())
                failLink(LinkMessages::BluetoothdEndedLink);
        });
    }
    m_bluetooth->claim(m_portNumber, target.value);
    awaitBluetooth(stop);
    return takeBluetoothOutcome(target.value);
}

// The while loop rechecks isPending after each quit. Once stop is raised, cancel() is called on
// each pass until the wait is no longer pending.
void SerialPort::awaitBluetooth(const StopFlag *stop)
{
    if (!m_bluetooth->isPending())
        return;
    // Sleeps in the event loop, so that windows stay alive; a stop (Esc, a signal) cuts it short.
    QEventLoop loop;
    connect(m_bluetooth.get(), &BluetoothPort::finished, &loop, &QEventLoop::quit);
    QMetaObject::Connection stopping;
    if (stop)
        stopping = connect(stop, &StopFlag::raised, &loop, &QEventLoop::quit);
    while (m_bluetooth && m_bluetooth->isPending()) {
        if (stop && stop->isRaised())
            m_bluetooth->cancel();
        else
            loop.exec();
    }
    disconnect(stopping);
}

// Several failures fold together: NotListed counts as NotPaired; Refused, InProgress and NoLink
// become ConnectionBusy, which isPassing treats as worth retrying; ObjectGone, Other and anything
// else become BluetoothFailed.
SerialPort::OpenError SerialPort::bluetoothOpenError(Bluez::Failure failure)
{
    using F = Bluez::Failure;
    switch (failure) {
    case F::None:
        return OpenError::None;
    case F::NotRunning:
        return OpenError::BluetoothNotRunning;
    case F::NotAnswering:
        return OpenError::BluetoothNotAnswering;
    case F::NoAdapter:
        return OpenError::NoAdapter;
    case F::AdapterOff:
        return OpenError::AdapterOff;
    case F::NotPaired:
    case F::NotListed:
        return OpenError::NotPaired;
    case F::NoSppService:
        return OpenError::NoSppService;
    case F::OutOfReach:
        return OpenError::OutOfReach;
    case F::Refused:
    case F::InProgress:
    case F::NoLink:
        return OpenError::ConnectionBusy;
    case F::AttemptFailed:
        return OpenError::AttemptFailed;
    case F::Starting:
        return OpenError::BluetoothStarting;
    case F::UnknownLink:
        return OpenError::UnknownLink;
    case F::KeyMissing:
        return OpenError::KeyMissing;
    case F::ProfileTaken:
        return OpenError::ProfileTaken;
    case F::Busy:
        return OpenError::Busy;
    case F::ScannerTaken:
        return OpenError::ScannerTaken;
    case F::Stopped:
        return OpenError::Stopped;
    case F::ObjectGone:
    case F::Other:
        break;
    }
    return OpenError::BluetoothFailed;
}

bool SerialPort::takeBluetoothOutcome(const QString &device)
{
    // The facts are copied even on success, so bluetoothFacts() describes the latest attempt.
    m_bluetoothFacts = m_bluetooth->facts();
    m_openError = bluetoothOpenError(m_bluetooth->failure());
    if (m_openError == OpenError::None)
        return true;
    m_lockHolder = m_bluetoothFacts.holderPid;
    // The program name is looked up by pid only when the Bluetooth side did not report one.
    m_lockHolderProgram =
        m_bluetoothFacts.holderProgram.isEmpty() ? programNameOf(m_lockHolder) : m_bluetoothFacts.holderProgram;
    // Plain words for the summary line and the log; bluetoothd's own answer only as a detail.
    const QString plain = Bluez::plainReason(m_bluetooth->failure());
    const QString reason = plain.isEmpty() ? m_bluetooth->errorText()
                                           : LinkMessages::withBluezAnswer(plain, m_bluetoothFacts.bluezError,
                                                                           m_bluetoothFacts.bluezMessage);
    // Here device is the scanner's address, so the message reads "<address>: <reason>".
    m_errorText = device + QStringLiteral(": ") + reason;
    return false;
}

// Only Bluetooth needs this step; for a tty it returns whether the port is already open. It runs
// after a successful claimPort and may be repeated after a passing failure.
bool SerialPort::connectLink(const StopFlag *stop)
{
    if (isOpen())
        return true;
    if (!m_bluetoothPort || !m_bluetooth)
        return false;
    m_linkLost = false;
    m_head = m_tail = 0;
    m_outgoing.clear();
    m_bluetooth->connectLink();
    awaitBluetooth(stop);
    if (!m_bluetooth || !takeBluetoothOutcome(m_device))
        return false;
    // The socket becomes this object's to close. It is switched to non-blocking so that fillBuffer
    // and onWritable see EAGAIN instead of stalling.
    const int fd = m_bluetooth->takeSocket();
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    watch(fd);
    return true;
}

// The steps run in this order: resolve the real path, take the UUCP lock, open, flock, check the
// line and apply settings, set exclusive mode, flush. Each failure after the lock goes through
// fail, which gives the lock back.
bool SerialPort::openTty(const QString &device)
{
    // Never nullopt here, because claimPort has already checked m_settings.
    const auto line = parseSettings(m_settings);
    const auto fail = [this, &device](OpenError error, const QString &why) {
        m_openError = error;
        m_errorText = device + QStringLiteral(": ") + why;
        m_lock->release();
        return false;
    };
    const auto systemError = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };

    // The lock file is named after the real device, so a simulator's link and the device it points to are one port.
    char *resolved = ::realpath(QFile::encodeName(device).constData(), nullptr);
    if (!resolved) {
        const int err = errno;
        return fail(openErrorFor(err), systemError(err));
    }
    const QString realDevice = QFile::decodeName(resolved);
    std::free(resolved);
    // A lock folder we may not write (no right, read-only) does not stop us: the flock and exclusive mode below
    // still keep other programs out, and a lock that another program took there is still honoured.
    if (m_lock->acquire(realDevice) == UucpLock::Result::HeldByOther) {
        m_lockHolder = m_lock->holder();
        m_lockHolderProgram = programNameOf(m_lockHolder);
        return fail(OpenError::Busy, LinkMessages::heldByLockFile(m_lockHolder, m_lockHolderProgram, m_lock->path()));
    }

    // O_NOCTTY keeps the line from becoming a controlling terminal; O_NONBLOCK stops the open from
    // waiting for carrier and makes empty reads return EAGAIN.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return fail(openErrorFor(err), err == EBUSY ? LinkMessages::HeldExclusively : systemError(err));
    }
    // The lock sits on the device itself, so two links named COM1 in different folders never block each other,
    // while a second program on the same device is refused.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return fail(OpenError::Busy, LinkMessages::HeldByFlock);
    }
    // isatty turns away a regular file or another non-tty that the path may name.
    if (!::isatty(fd) || !applyLine(fd, *line)) {
        ::close(fd);
        return fail(OpenError::DeviceError, LinkMessages::NotASerialLine);
    }
    // Exclusive mode: a later open by anyone but root fails with EBUSY while we hold the line.
    ::ioctl(fd, TIOCEXCL);
    // Whatever the device held from before this session is not an answer to us.
    ::tcflush(fd, TCIOFLUSH);
    watch(fd);
    return true;
}

void SerialPort::watch(int fd)
{
    // isOpen() is true from here on.
    m_fd = fd;
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SerialPort::onReadable);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    // The write notifier starts off; onWritable turns it on only while bytes wait, so a writable
    // descriptor does not fire it over and over.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SerialPort::onWritable);
}

// The receive buffer's head and tail stay as they are, so bytes already read remain takeable after
// a link loss; unsent bytes are dropped. keepClaim leaves the Bluetooth claim standing.
void SerialPort::releaseDevice(bool keepClaim)
{
    // The notifiers may be the very senders being served right now: let them go from the event loop.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_fd >= 0) {
        if (!m_bluetoothPort)
            ::ioctl(m_fd, TIOCNXCL); // fails harmlessly on a line that has gone
        ::close(m_fd);               // also drops the flock; on a Bluetooth socket it ends the link
        m_fd = -1;
    }
    m_lock->release();
    if (m_bluetooth && !keepClaim)
        m_bluetooth->release();
    m_outgoing.clear();
}

void SerialPort::closePort()
{
    releaseDevice();
    // Unlike a link loss, closing also discards the received bytes.
    m_head = m_tail = 0;
}

void SerialPort::failLink(const QString &why)
{
    // A read failure and a write failure can both report the same loss; only the first sets the
    // text and emits. claimPort and connectLink clear the flag again.
    if (m_linkLost)
        return;
    m_linkLost = true;
    m_errorText = why;
    // Bytes already received stay readable; only the device goes.
    releaseDevice(m_bluetoothPort && m_keepClaimOnLinkLoss);
    Q_EMIT linkFailed();
}

// Reads everything the kernel holds until the buffer is full or EAGAIN, and returns the count
// waiting. When no descriptor is open it only reports what is still buffered.
std::size_t SerialPort::fillBuffer()
{
    if (m_fd < 0)
        return m_tail - m_head;
    if (m_head == m_tail)
        m_head = m_tail = 0;
    else if (m_tail == m_buffer.size() && m_head > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_head, m_tail - m_head);
        m_tail -= m_head;
        m_head = 0;
    }
    while (m_tail < m_buffer.size()) {
        const ssize_t n = ::read(m_fd, m_buffer.data() + m_tail, m_buffer.size() - m_tail);
        if (n > 0) {
            const auto got = static_cast<std::size_t>(n);
            if (m_nullDiscard) {
                char *begin = m_buffer.data() + m_tail;
                // std::remove packs only the new bytes, so 5 bytes "A\0B\0C" advance the tail by
                // 3.
                m_tail = static_cast<std::size_t>(std::remove(begin, begin + got, '\0') - m_buffer.data());
            } else {
                m_tail += got;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // 0 is a hang-up on a non-blocking tty; anything else is a device that went away.
        failLink(n == 0 ? LinkMessages::ClosedByOtherSide
                        : LinkMessages::linkFailed(QString::fromLocal8Bit(std::strerror(errno))));
        break;
    }
    if (m_readNotifier)
        m_readNotifier->setEnabled(m_tail < m_buffer.size());
    return m_tail - m_head;
}

void SerialPort::onReadable()
{
    const std::size_t before = m_tail - m_head;
    const std::size_t now = fillBuffer();
    // A hang-up adds no bytes, so it shows as linkFailed instead.
    if (now > before)
        Q_EMIT readyRead();
}

int SerialPort::waitingCount()
{
    return static_cast<int>(fillBuffer());
}

QByteArray SerialPort::takeInput()
{
    const std::size_t waiting = fillBuffer();
    std::size_t count = waiting;
    // For example, with readLength 10 and 25 bytes waiting, 10 are returned and 15 stay.
    if (m_readLength > 0 && static_cast<std::size_t>(m_readLength) < count)
        count = static_cast<std::size_t>(m_readLength);
    QByteArray text(m_buffer.data() + m_head, static_cast<qsizetype>(count));
    m_head += count;
    if (m_readNotifier && !m_readNotifier->isEnabled())
        m_readNotifier->setEnabled(true);
    return text;
}

bool SerialPort::sendBytes(const QByteArray &bytes)
{
    if (m_fd < 0)
        return false;
    m_outgoing.append(bytes);
    onWritable();
    // Reflects whether the immediate attempt to write left the link open, since failLink closes
    // the descriptor.
    return m_fd >= 0;
}

void SerialPort::onWritable()
{
    while (m_fd >= 0 && !m_outgoing.isEmpty()) {
        const auto size = static_cast<std::size_t>(m_outgoing.size());
        // A socket whose other end has gone must not kill the program with SIGPIPE: that is a lost link.
        const ssize_t n = m_bluetoothPort ? ::send(m_fd, m_outgoing.constData(), size, MSG_NOSIGNAL)
                                          : ::write(m_fd, m_outgoing.constData(), size);
        if (n > 0) {
            // A partial write removes only the sent prefix; on EAGAIN the rest waits for the write
            // notifier.
            m_outgoing.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        failLink(LinkMessages::sendingFailed(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_outgoing.isEmpty());
}

bool SerialPort::waitForReadyRead(int msecs)
{
    QDeadlineTimer deadline(msecs, Qt::PreciseTimer);
    while (fillBuffer() == 0) {
        if (m_fd < 0)
            return false;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        pollfd pfd{m_fd, POLLIN, 0};
        // poll reports a hang-up even though only POLLIN was asked for; the next fillBuffer then
        // reads 0, fails the link, and the m_fd check returns false. EINTR simply loops with the
        // time left.
        if (::poll(&pfd, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return false;
    }
    return true;
}
