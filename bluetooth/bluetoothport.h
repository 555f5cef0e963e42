// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothfacts.h"
#include "bluez.h"

#include <QObject>
#include <QString>

#include <utility>

// A COM number that stands for a paired scanner, reached through bluetoothd. Two steps, so that a caller can keep its
// claim while it tries the connection again: claim() takes the COM number, checks adapter and device and registers
// the profile; connectLink() asks for the link. Both answer later with finished(), so that nothing here waits: the
// serial port waits in its event loop, and the port service serves many programs at once.
//
// Two kinds: BluetoothLink does it in this process; PortServiceClient asks the session's port service, which runs a
// BluetoothLink for each of its callers.
class BluetoothPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~BluetoothPort() override;

    virtual void claim(int portNumber, const QString &address) = 0;
    virtual void connectLink() = 0;
    // Ends a claim() or connectLink() in progress with Stopped.
    virtual void cancel() = 0;
    // Gives the link and the COM number back.
    virtual void release() = 0;

    bool isPending() const { return m_pending; }
    bool isClaimed() const { return m_claimed; }
    Bluez::Failure failure() const { return m_failure; }
    // For a failure: bluetoothd's or our own short words; the operator's texts are made from failure() and facts().
    QString errorText() const { return m_errorText; }
    const BluetoothFacts &facts() const { return m_facts; }
    // The connected socket after a successful connectLink(), ours to close; -1 otherwise.
    int takeSocket() { return std::exchange(m_socket, -1); }

Q_SIGNALS:
    void finished();
    // bluetoothd ended the link, or left the bus.
    void linkEnded();

protected:
    void begin();
    void succeed(int socket = -1);
    void fail(Bluez::Failure failure, const QString &why);
    void dropSocket();

    bool m_pending = false;
    bool m_claimed = false;
    Bluez::Failure m_failure = Bluez::Failure::None;
    QString m_errorText;
    BluetoothFacts m_facts;
    int m_socket = -1;
};
