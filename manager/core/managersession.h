// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "scannertiming.h"
#include "serialport.h"
#include "waits.h"

#include <QObject>
#include <QString>

#include <memory>

class ManagerView;

// What came of Connect.
struct ConnectResult
{
    enum Failure { None, NotAPort, NotOpened };
    bool ok = false;
    Failure failure = None;
    QString detail; // NotAPort: what was typed; NotOpened: which device was tried and why it could not be opened
    // Disconnect or Quit ended a Bluetooth connection attempt, or one was still running: nothing to report.
    bool cancelled = false;
};

// The manager's port and its connection state, which the indicator shows. The port is open exactly while the
// session is connected; a link that goes away is noticed at once, also while nothing runs.
class ManagerSession : public QObject
{
    Q_OBJECT
public:
    // timing: the protocol's limits and pauses for everything this session sends and receives.
    explicit ManagerSession(ManagerView &view, ScannerTiming timing = {}, QObject *parent = nullptr);
    ~ManagerSession() override;

    // Opens COM port portNumber (0: no port picked) at 9600,n,8,1.
    ConnectResult connectPort(int portNumber, const QString &typedPort = {});
    // Closes the port, errors ignored; shows nothing, connected or not.
    void disconnectPort();
    // The program ends: every wait stops, the port closes.
    void endSession();
    // While the scanner is being switched off, its link going away is what was asked for: no message then.
    void expectLinkEnd(bool expected) { m_linkEndExpected = expected; }

    bool isConnected() const { return m_connected; }
    int portNumber() const { return m_portNumber; }
    SerialPort &port() { return m_port; }
    const ScannerTiming &timing() const { return m_timing; }

    // Raised when this connection ends (Disconnect, a lost link, the program's end): waits that belong to it stop.
    // Shared, because a command holds on to it across its waits while the operator may reconnect.
    std::shared_ptr<StopFlag> connectionStop() const { return m_connectionStop; }

    // The flag that ends the receiving windows' loops; opening either window clears it.
    StopFlag &clearStopReceive();
    StopFlag &stopReceive() { return *m_stopReceive; }

private:
    void onLinkFailed();
    void reportLinkLost(int portNumber, const QString &reason);
    void endConnection();

    ManagerView &m_view;
    ScannerTiming m_timing;
    SerialPort m_port;
    bool m_connected = false;
    bool m_connecting = false;
    int m_portNumber = 0;
    bool m_linkEndExpected = false;
    std::shared_ptr<StopFlag> m_connectionStop;
    std::unique_ptr<StopFlag> m_stopReceive;
};

// "Com7" (any case, no leading zeros) gives 7; anything else names no port and gives 0.
int comPortNumber(QStringView text);
// The entry text of COM port n: "Com" and the number.
QString comPortEntry(int portNumber);
