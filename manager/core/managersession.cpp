// SPDX-License-Identifier: GPL-3.0-or-later

#include "managersession.h"

#include "managerview.h"
#include "portmessages.h"

namespace {

constexpr int LastPort = 255;

std::shared_ptr<StopFlag> endedConnection()
{
    auto flag = std::make_shared<StopFlag>();
    flag->raise();
    return flag;
}

} // namespace

int comPortNumber(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("com"), Qt::CaseInsensitive))
        return 0;
    const QStringView digits = trimmed.mid(3);
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (!ok || number < 1 || number > LastPort || digits != QString::number(number))
        return 0;
    return number;
}

QString comPortEntry(int portNumber)
{
    return QStringLiteral("Com") + QString::number(portNumber);
}

ManagerSession::ManagerSession(ManagerView &view, ScannerTiming timing, QObject *parent)
    : QObject(parent), m_view(view), m_timing(timing), m_port(this), m_connectionStop(endedConnection()),
      m_stopReceive(std::make_unique<StopFlag>())
{
    // The scanner's NULs are padding, never data.
    m_port.setNullDiscard(true);
    m_port.setInBufferSize(32000);
    connect(&m_port, &SerialPort::linkFailed, this, &ManagerSession::onLinkFailed);
}

ManagerSession::~ManagerSession() = default;

ConnectResult ManagerSession::connectPort(int portNumber, const QString &typedPort)
{
    if (m_connected)
        return {true, ConnectResult::None, {}, false};
    // A Bluetooth connection takes seconds, with the window alive: a second Connect meanwhile waits for the first.
    if (m_connecting)
        return {false, ConnectResult::None, {}, true};
    // Always a setting the line takes, so nothing can fail here.
    m_port.setSettings(QStringLiteral("9600,n,8,1"));
    if (!m_port.setPortNumber(portNumber))
        return {false, ConnectResult::NotAPort, typedPort, false};
    m_connecting = true;
    const bool opened = m_port.openPort();
    m_connecting = false;
    if (!opened && m_port.openError() == SerialPort::OpenError::Stopped)
        return {false, ConnectResult::None, {}, true};
    if (!opened)
        return {false, ConnectResult::NotOpened, PortMessages::openFailure(m_port), false};
    m_connected = true;
    m_portNumber = portNumber;
    m_linkEndExpected = false;
    m_connectionStop = std::make_shared<StopFlag>();
    m_view.showConnected(true);
    return {true, ConnectResult::None, {}, false};
}

void ManagerSession::endConnection()
{
    m_connected = false;
    m_connectionStop->raise();
}

void ManagerSession::disconnectPort()
{
    m_port.closePort();
    endConnection();
    m_view.showConnected(false);
}

void ManagerSession::endSession()
{
    m_stopReceive->raise();
    m_port.closePort();
    endConnection();
}

void ManagerSession::onLinkFailed()
{
    if (!m_connected)
        return;
    // The device is already released; what it delivered before it went stays readable for the receiving windows,
    // so the port's buffer is left alone here.
    endConnection();
    m_view.showConnected(false);
    if (m_linkEndExpected)
        return;
    // Later, not from inside the read that noticed the loss: a modal box here would run the event loop in the
    // middle of it, before the waits and receive loops had their say.
    const int number = m_portNumber;
    const QString reason = m_port.errorText();
    const auto report = [this, number, reason] { reportLinkLost(number, reason); };
    QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
}

void ManagerSession::reportLinkLost(int portNumber, const QString &reason)
{
    m_view.showLinkLost(portNumber, reason);
}

StopFlag &ManagerSession::clearStopReceive()
{
    m_stopReceive = std::make_unique<StopFlag>();
    return *m_stopReceive;
}
