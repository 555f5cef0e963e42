// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bluetoothport.h"

#include <memory>

// The Bluetooth COM number a program takes, by the way this process has: through the session's port service, so that
// several programs and scanners work at once (PortServiceClient); without a session bus (a cron job or ssh login with
// no user bus), or when no service can be had, in this process as the only user of bluetoothd's profile
// (BluetoothLink). The way is chosen at each claim, and the fallback from the service happens inside the claim, so
// that callers see one claim and one answer.
class RoutedBluetoothPort : public BluetoothPort
{
    Q_OBJECT
public:
    explicit RoutedBluetoothPort(QObject *parent = nullptr);
    ~RoutedBluetoothPort() override;

    void claim(int portNumber, const QString &address) override;
    void connectLink() override;
    void cancel() override;
    void release() override;

    // Whether the last claim went through the port service.
    bool viaService() const { return m_viaService; }

private:
    void use(std::unique_ptr<BluetoothPort> port, bool viaService);
    void onInnerFinished();

    std::unique_ptr<BluetoothPort> m_inner;
    bool m_viaService = false;
    bool m_claiming = false;
    int m_portNumber = 0;
    QString m_address;
};
