// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluez.h"
#include "comlock.h"
#include "serialport.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QObject>
#include <QString>

#include <memory>

class SppProfile;
class StopFlag;

// A paired scanner reached through bluetoothd: the program registers the SPP profile in the client role, asks for
// the connection and gets the connected socket handed over (NewConnection). No Bluetooth socket is opened here, and
// nothing that could start a pairing is ever called.
//
// Two steps, so that a caller can keep its claim while it tries the connection again: claim() takes the COM number,
// checks adapter and device and registers the profile; connectLink() asks for the link. Every wait runs the event
// loop, so windows stay alive, and a StopFlag cuts it short.
class BluetoothLink : public QObject
{
    Q_OBJECT
public:
    explicit BluetoothLink(QObject *parent = nullptr);
    ~BluetoothLink() override;

    bool claim(int portNumber, const QString &address, const StopFlag *stop);
    bool isClaimed() const { return m_registered; }
    // The connected socket, ours to close; -1 on failure (see error()). Registers the profile again first when
    // bluetoothd released it since the claim.
    int connectLink(const StopFlag *stop);
    // Gives the profile and the COM number back. Ends a wait in claim() or connectLink() too.
    void release();

    SerialPort::OpenError error() const { return m_error; }
    QString errorText() const { return m_errorText; }
    qint64 lockHolder() const { return m_lock.holder(); }
    const BluetoothFacts &facts() const { return m_facts; }

Q_SIGNALS:
    // bluetoothd asks us to let go of the link, or goes away itself.
    void linkEndedByBluez();

private:
    bool fail(SerialPort::OpenError error, const QString &why);
    bool failCall(Bluez::Call call, const QDBusMessage &reply);
    // The reply, or an invalid message when stopped.
    QDBusMessage await(const QDBusPendingCall &call, const StopFlag *stop);
    bool checkDevice(const QDBusMessage &reply);
    // Checks adapter and device, and registers the profile (exported once per claim).
    bool registerProfile(const StopFlag *stop);
    // One ConnectProfile: the socket, or -1.
    int requestLink(const StopFlag *stop);
    // DisconnectProfile for SPP; false only when stopped.
    bool disconnectProfile(const StopFlag *stop);

    ComLock m_lock;
    std::unique_ptr<SppProfile> m_profile;
    std::unique_ptr<StopFlag> m_cancel;
    QString m_profilePath;
    QString m_devicePath;
    bool m_registered = false;
    SerialPort::OpenError m_error = SerialPort::OpenError::None;
    Bluez::Failure m_failure = Bluez::Failure::Other; // of the last failed call
    QString m_errorText;
    BluetoothFacts m_facts;
};
