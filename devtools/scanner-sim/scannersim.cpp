// SPDX-License-Identifier: GPL-3.0-or-later

#include "scannersim.h"

#include "ptylink.h"
#include "scannerbytes.h"
#include "socketlink.h"

#include "fileio.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Bytes left behind by a client more than this long ago are not the start of a new frame.
constexpr qint64 StaleFrameMs = 500;
// Leave the write loop after this much so frames sent meanwhile are still read promptly.
constexpr qsizetype MaxWritePerPass = 64 * 1024;
// Before closing the link, give the client this long to read what was sent; the close would discard it.
constexpr qint64 DrainLimitMs = 2000;
constexpr qint64 DrainCheckMs = 10;
constexpr qint64 InputPauseMs = 100;
// poll waits at most this long at a time, even when the next event is due later.
constexpr qint64 LongestPollMs = 60 * 1000;

QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex(' ').toUpper();
}

} // namespace

ScannerSim::ScannerSim(const SimOptions &options) : m_options(options), m_records(options.records) {}

ScannerSim::~ScannerSim()
{
    if (m_logFd >= 0)
        ::close(m_logFd);
}

bool ScannerSim::open(QString &error)
{
    m_clock.start();
    if (!m_options.logFile.isEmpty()) {
        const OpenedFile log =
            openRegularFile(QFile::encodeName(m_options.logFile), O_WRONLY | O_APPEND | O_CREAT, 0644);
        if (!log.ok()) {
            const QString why = log.error ? systemText(log.error) : QStringLiteral("not a regular file");
            error = QStringLiteral("cannot open the log %1: %2").arg(m_options.logFile, why);
            return false;
        }
        m_logFd = log.fd;
    }
    if (!m_options.socketPath.isEmpty()) {
        auto link = std::make_unique<SocketLink>();
        if (!link->open(m_options.socketPath, error))
            return false;
        m_link = std::move(link);
    } else if (m_options.fd) {
        auto link = std::make_unique<FdLink>();
        if (!link->open(*m_options.fd, error))
            return false;
        m_link = std::move(link);
    } else {
        auto link = std::make_unique<PtyLink>();
        if (!link->open(m_options.dir, m_options.port, error))
            return false;
        m_link = std::move(link);
    }
    return true;
}

int ScannerSim::run(const sigset_t &waitMask, const volatile std::sig_atomic_t &stopRequested,
                    const volatile std::sig_atomic_t &liveRequested)
{
    while (!stopRequested) {
        qint64 now = m_clock.elapsed();
        if (m_options.liveOnSignal && liveRequested && m_nextLiveMs < 0 && m_options.hasLive()) {
            log(QByteArrayLiteral("live lines started"));
            m_nextLiveMs = now;
        }
        const bool connected = m_link->streamFd() >= 0;
        if (connected && m_closingSinceMs < 0) {
            writeOutput(now);
            queueLiveLines(now);
        }
        if (m_clientGone) {
            if (!clientLeft(now))
                break;
            continue;
        }
        if (m_closingSinceMs >= 0 && closingDone(now)) {
            if (!endConnection())
                break;
            continue;
        }

        struct pollfd link = {m_link->listenFd(), POLLIN, 0};
        if (connected) {
            link = {m_link->streamFd(), 0, 0};
            if (m_closingSinceMs < 0 && now >= m_inputPausedUntilMs)
                link.events |= POLLIN;
            if (m_waitingForRoom)
                link.events |= POLLOUT;
        }
        const int timeoutMs = pollTimeout(now);
        struct timespec timeout = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        const int ready = ::ppoll(&link, 1, timeoutMs < 0 ? nullptr : &timeout, &waitMask);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "scanner-sim: poll: %s\n", std::strerror(errno));
            break;
        }
        now = m_clock.elapsed();
        if (!connected) {
            if ((link.revents & POLLIN) && m_link->acceptClient())
                log(QByteArrayLiteral("client connected"));
            continue;
        }
        if (link.revents & POLLOUT)
            m_waitingForRoom = false;
        if (link.revents & POLLIN) {
            readFrames(now);
        } else if (link.revents & (POLLHUP | POLLERR)) {
            if (m_link->clientCanLeave()) {
                m_clientGone = true;
            } else {
                // Not expected on the pty while we hold its slave open, but never spin on it.
                m_inputPausedUntilMs = now + InputPauseMs;
                m_waitingForRoom = false;
            }
        }
    }
    // Frames the client sent before the stop are still logged: a test reads the log once we have ended.
    for (int reads = 0; reads < 64 && m_link->streamFd() >= 0 && !m_clientGone; ++reads) {
        struct pollfd link = {m_link->streamFd(), POLLIN, 0};
        if (::poll(&link, 1, 0) <= 0 || !(link.revents & POLLIN))
            break;
        readFrames(m_clock.elapsed());
    }
    m_link->close();
    return 0;
}

void ScannerSim::readFrames(qint64 now)
{
    char buffer[65536];
    const ssize_t count = ::read(m_link->streamFd(), buffer, sizeof buffer);
    if (count <= 0) {
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (m_link->clientCanLeave())
            m_clientGone = true;
        else
            m_inputPausedUntilMs = now + InputPauseMs;
        return;
    }
    if (m_parser.hasUnfinished() && now - m_lastByteMs > StaleFrameMs)
        handle(m_parser.takeUnfinished(), now);
    m_lastByteMs = now;
    m_parser.append(QByteArray(buffer, count));
    while (const std::optional<ReceivedItem> item = m_parser.next())
        handle(*item, now);
}

bool ScannerSim::clientLeft(qint64 now)
{
    if (m_parser.hasUnfinished())
        handle(m_parser.takeUnfinished(), now);
    log(QByteArrayLiteral("client left"));
    return endConnection();
}

bool ScannerSim::endConnection()
{
    // What was on its way to this client is not for the next one, nor is the start of a frame it never finished.
    m_parser = FrameParser();
    m_queue.clear();
    m_sentOfFront = 0;
    m_nextPieceMs = 0;
    m_waitingForRoom = false;
    m_clientGone = false;
    m_inputPausedUntilMs = 0;
    m_closingSinceMs = -1;
    m_drainedOnce = false;
    return m_link->dropClient();
}

void ScannerSim::handle(const ReceivedItem &item, qint64 now)
{
    switch (item.kind) {
    case ReceivedItem::Kind::Unknown:
        log(QByteArrayLiteral("unknown: ") + hex(item.bytes));
        return;
    case ReceivedItem::Kind::Incomplete:
        log(QByteArrayLiteral("incomplete: ") + hex(item.bytes));
        return;
    default:
        break;
    }
    log(hex(item.bytes));
    if (item.kind == ReceivedItem::Kind::GoodPacket)
        log(QByteArrayLiteral("packet good: ") + item.text);
    else if (item.kind == ReceivedItem::Kind::BadPacket)
        log(QByteArrayLiteral("packet bad: ") + item.problem);

    if (m_options.silent)
        return;
    if (now < m_options.answerAfterMs) {
        log(QByteArrayLiteral("ignored: not answering yet"));
        return;
    }
    if (m_nextLiveMs < 0 && m_options.hasLive() && !m_options.liveOnSignal)
        m_nextLiveMs = now + m_options.liveIntervalMs;

    switch (item.kind) {
    case ReceivedItem::Kind::Command:
        handleCommand(item.code, now);
        break;
    case ReceivedItem::Kind::GoodPacket:
        reply(QByteArrayLiteral("OK"), now);
        break;
    case ReceivedItem::Kind::BadPacket:
        reply(QByteArrayLiteral("ERR"), now);
        break;
    default:
        break; // buzzer and vibrator tests: the scanner beeps and buzzes, and says nothing
    }
}

void ScannerSim::handleCommand(unsigned char op, qint64 now)
{
    using namespace ScannerBytes;
    switch (op) {
    case OpVersion:
        reply(m_options.versionText, now);
        break;
    case OpBattery:
        reply(m_options.batteryText, now);
        break;
    case OpTotalRecords:
        if (!m_options.countReply)
            break;
        if (m_options.countText)
            reply(*m_options.countText, now);
        else
            reply(QByteArrayLiteral("Stored recs: ") + QByteArray::number(m_options.count.value_or(m_records.size())),
                  now);
        break;
    case OpDownload:
        queueDownload(now);
        break;
    case OpClearMemory:
        m_records.clear();
        break;
    case OpRealTimeMode:
    case OpInventoryMode:
    case OpMixedMode:
    case OpStandby30s:
    case OpStandby2m:
    case OpStandby5m:
    case OpStandby10m:
    case OpStandby30m:
    case OpStandbyNever:
        break;
    case OpPowerOff:
        // After whatever is still on its way out, as a scanner finishes a reply before switching off.
        log(QByteArrayLiteral("power off"));
        m_queue.push_back({QByteArray(), now, true});
        break;
    default:
        log(QByteArrayLiteral("unknown op: ") + hex(QByteArray(1, char(op))));
        break;
    }
}

void ScannerSim::reply(const QByteArray &text, qint64 now)
{
    m_queue.push_back({text + ScannerBytes::CR, now + m_options.delayMs, false});
}

void ScannerSim::queueDownload(qint64 now)
{
    using namespace ScannerBytes;
    QByteArray end(1, CR);
    if (m_options.crlf)
        end.append(LF);
    qsizetype count = m_records.size();
    const bool cut = m_options.cutAfter.has_value() || m_options.cutAfterBytes.has_value();
    if (m_options.cutAfter)
        count = std::min<qsizetype>(count, *m_options.cutAfter);

    QByteArray stream;
    if (m_options.downloadBytes) {
        stream = *m_options.downloadBytes;
    } else {
        stream.reserve(count * 24);
        for (qsizetype i = 0; i < count; ++i) {
            QByteArray record = m_records.at(i);
            if (m_options.nulInRecords)
                record.insert(record.size() / 2, '\0');
            stream.append(record);
            const bool last = i == m_records.size() - 1;
            if (!(last && m_options.unterminatedLast))
                stream.append(end);
        }
    }
    // Anywhere in the stream, also in the middle of a record, as a radio link can drop.
    if (m_options.cutAfterBytes && stream.size() > *m_options.cutAfterBytes)
        stream.truncate(*m_options.cutAfterBytes);
    // No end marker: the scanner just stops, and the client recognises the end by the silence.
    if (!stream.isEmpty() || cut)
        m_queue.push_back({stream, now + m_options.delayMs, cut});
    if (m_options.cutAfterBytes)
        log(QByteArrayLiteral("cutting the link after ") + QByteArray::number(stream.size()) + " bytes");
    else if (cut)
        log(QByteArrayLiteral("cutting the link after ") + QByteArray::number(count) + " records");
}

void ScannerSim::queueLiveLines(qint64 now)
{
    if (m_options.liveBytes && !m_liveBytesSent && m_nextLiveMs >= 0 && now >= m_nextLiveMs) {
        m_queue.push_back({*m_options.liveBytes, now, false});
        m_liveBytesSent = true;
    }
    if (m_options.liveBurst && m_nextLiveMs >= 0 && now >= m_nextLiveMs && m_nextLive < m_options.liveLines.size()) {
        // One piece, so the client finds the lines already waiting behind each other.
        QByteArray burst;
        for (; m_nextLive < m_options.liveLines.size(); ++m_nextLive)
            burst.append(m_options.liveLines.at(m_nextLive) + ScannerBytes::CR);
        m_queue.push_back({burst, now, false});
        return;
    }
    while (m_nextLiveMs >= 0 && now >= m_nextLiveMs && m_nextLive < m_options.liveLines.size()) {
        m_queue.push_back({m_options.liveLines.at(m_nextLive) + ScannerBytes::CR, now, false});
        ++m_nextLive;
        m_nextLiveMs += m_options.liveIntervalMs;
    }
}

void ScannerSim::writeOutput(qint64 now)
{
    qsizetype written = 0;
    while (!m_queue.empty() && !m_waitingForRoom) {
        const Outgoing &front = m_queue.front();
        if (now < front.notBeforeMs)
            return;
        if (m_sentOfFront >= front.bytes.size()) {
            const bool close = front.closeLinkAfter;
            m_queue.pop_front();
            m_sentOfFront = 0;
            if (close) {
                m_queue.clear();
                m_closingSinceMs = now;
                m_nextDrainCheckMs = now;
                return;
            }
            continue;
        }
        if (m_options.chunk > 0 && now < m_nextPieceMs)
            return;
        if (written >= MaxWritePerPass) {
            m_waitingForRoom = true; // the pty has room, so the poll returns at once after reading
            return;
        }

        qsizetype length = front.bytes.size() - m_sentOfFront;
        if (m_options.chunk > 0)
            length = std::min<qsizetype>(length, m_options.chunk);
        const ssize_t sent = ::write(m_link->streamFd(), front.bytes.constData() + m_sentOfFront, size_t(length));
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && m_link->clientCanLeave() && (errno == EPIPE || errno == ECONNRESET)) {
            m_clientGone = true;
            return;
        }
        if (sent < 0 && errno != EAGAIN) {
            std::fprintf(stderr, "scanner-sim: write: %s; dropping %lld bytes\n", std::strerror(errno),
                         static_cast<long long>(front.bytes.size() - m_sentOfFront));
            m_sentOfFront = front.bytes.size();
            continue;
        }
        if (sent <= 0) {
            m_waitingForRoom = true; // the client is not reading; wait for room, never drop bytes
            return;
        }
        m_sentOfFront += sent;
        written += sent;
        if (m_options.chunk > 0)
            m_nextPieceMs = now + m_options.chunkGapMs;
    }
}

bool ScannerSim::closingDone(qint64 now)
{
    if (!m_link->closeDropsUnread())
        return true; // the client reads what was sent before it finds the link closed
    if (now < m_nextDrainCheckMs)
        return false;
    m_nextDrainCheckMs = now + DrainCheckMs;
    // Two empty looks in a row: bytes can still be on their way from the master to the client's queue.
    if (m_link->unreadByClient() == 0) {
        if (m_drainedOnce)
            return true;
        m_drainedOnce = true;
    } else {
        m_drainedOnce = false;
    }
    return now - m_closingSinceMs >= DrainLimitMs;
}

int ScannerSim::pollTimeout(qint64 now) const
{
    if (m_link->streamFd() < 0)
        return -1; // nothing is due until a client comes
    qint64 due = -1;
    const auto consider = [&due](qint64 at) { due = due < 0 ? at : std::min(due, at); };

    if (m_closingSinceMs >= 0) {
        consider(m_nextDrainCheckMs);
    } else {
        if (!m_queue.empty() && !m_waitingForRoom) {
            const qint64 at = m_queue.front().notBeforeMs;
            consider(m_options.chunk > 0 ? std::max(at, m_nextPieceMs) : at);
        }
        if (m_nextLiveMs >= 0 && (m_nextLive < m_options.liveLines.size() || (m_options.liveBytes && !m_liveBytesSent)))
            consider(m_nextLiveMs);
        if (m_inputPausedUntilMs > now)
            consider(m_inputPausedUntilMs);
    }
    if (due < 0)
        return -1;
    return int(std::clamp<qint64>(due - now, 0, LongestPollMs));
}

void ScannerSim::log(const QByteArray &line)
{
    if (m_logFd < 0)
        return;
    // Written line by line, unbuffered: tests read the log while we run.
    writeAll(m_logFd, line, "\n");
}
