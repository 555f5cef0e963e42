// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothport.h"
#include "comlock.h"

#include <QDBusMessage>
#include <QTimer>

class SppRegistration;

// A paired scanner reached through bluetoothd from this process: the SPP profile is registered in the client role
// (once per process, shared by every link), the connection asked for, and the connected socket handed over
// (NewConnection). No Bluetooth socket is opened here, and nothing that could start a pairing is ever called. Every
// call to bluetoothd goes with auto-start off: a program never starts bluetoothd.
//
// BlueZ 5.66's answers, as they come:
// - ConnectProfile on a link bluetoothd still counts as up answers success and hands nothing over: after a short
//   wait the link is given up once (DisconnectProfile) and asked for again;
// - a link handed over after our call gave up is kept while the port is claimed, for the next connectLink();
// - a device or adapter that went away is looked up again, for the precise reason.
class BluetoothLink : public BluetoothPort
{
    Q_OBJECT
public:
    explicit BluetoothLink(SppRegistration &registration, QObject *parent = nullptr);
    ~BluetoothLink() override;

    // The process the COM number's lock file names: this one, unless the port service claims for a caller.
    void setHolderPid(qint64 pid) { m_holderPid = pid; }

    void claim(int portNumber, const QString &address) override;
    void connectLink() override;
    void cancel() override;
    void release() override;

private:
    void failCall(Bluez::Call call, const QDBusMessage &reply);
    // Reads adapters and devices, and goes on with then() when the device can be connected.
    void readObjects(quint64 step, std::function<void()> then);
    bool checkDevice(const QDBusMessage &reply);
    void requestLink(quint64 step, int attempt);
    void onConnectReply(quint64 step, int attempt, const QDBusMessage &reply);
    void giveUpStaleLink(quint64 step, int attempt);
    bool receiveSocket(int fd);
    void dropLateSocket();
    // A device or adapter not listed right after bluetoothd came back is only not listed yet.
    Bluez::Failure graced(Bluez::Failure failure) const;

    SppRegistration &m_registration;
    ComLock m_lock;
    qint64 m_holderPid = 0;
    QString m_devicePath;
    quint64 m_step = 0; // answers to a step that was cancelled or replaced are dropped
    bool m_connecting = false;
    bool m_linked = false; // a link was handed out since the last connectLink()
    int m_lateSocket = -1;
    QTimer m_staleWait;
    quint64 m_staleStep = 0;
    int m_staleAttempt = 0;
    quint64 m_refusalsBefore = 0; // this side's refusals of the device's links when ConnectProfile went out
};
