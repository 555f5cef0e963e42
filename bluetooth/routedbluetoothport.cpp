// SPDX-License-Identifier: GPL-3.0-or-later

#include "routedbluetoothport.h"

#include "bluetoothlink.h"
#include "linkmessages.h"
#include "portserviceclient.h"
#include "sppregistration.h"

#include <QDBusConnection>

RoutedBluetoothPort::RoutedBluetoothPort(QObject *parent) : BluetoothPort(parent) {}

RoutedBluetoothPort::~RoutedBluetoothPort()
{
    release();
}

// Replaces the inner port: the old one is released and its signals are cut, so a late answer from
// it can no longer reach onInnerFinished.
void RoutedBluetoothPort::use(std::unique_ptr<BluetoothPort> port, bool viaService)
{
    if (m_inner) {
        m_inner->release();
        m_inner->disconnect(this);
        // The old way may be the one whose answer is being handled right now: it goes once that answer is over.
        m_inner.release()->deleteLater();
    }
    m_inner = std::move(port);
    m_viaService = viaService;
    connect(m_inner.get(), &BluetoothPort::finished, this, &RoutedBluetoothPort::onInnerFinished);
    connect(m_inner.get(), &BluetoothPort::linkEnded, this, &BluetoothPort::linkEnded);
}

void RoutedBluetoothPort::claim(int portNumber, const QString &address)
{
    begin();
    m_portNumber = portNumber;
    m_address = address;
    // The route is chosen again on each claim: if a session bus has come or gone since the last
    // claim, the inner port is switched; otherwise the existing one and its state are kept.
    const bool viaService = PortServiceClient::sessionBusAvailable();
    if (!m_inner || m_viaService != viaService) {
        if (viaService)
            use(std::make_unique<PortServiceClient>(QDBusConnection::sessionBus()), true);
        else
            use(std::make_unique<BluetoothLink>(SppRegistration::forSystemBus()), false);
    }
    // Only a claim's answer may fall back to a link in this process; connectLink clears this, so a
    // missing service there ends as a plain failure.
    m_claiming = true;
    m_inner->claim(portNumber, address);
}

void RoutedBluetoothPort::connectLink()
{
    begin();
    m_claiming = false;
    if (!m_inner) {
        fail(Bluez::Failure::Other, LinkMessages::PortNotClaimed);
        return;
    }
    m_inner->connectLink();
}

void RoutedBluetoothPort::cancel()
{
    if (m_inner && m_inner->isPending())
        m_inner->cancel();
}

void RoutedBluetoothPort::release()
{
    m_claiming = false;
    m_claimed = false;
    if (m_inner)
        m_inner->release();
}

void RoutedBluetoothPort::onInnerFinished()
{
    auto *client = qobject_cast<PortServiceClient *>(m_inner.get());
    // The claim is tried again through a BluetoothLink with the same number and address. This
    // finished() is swallowed, so the caller hears only the retry's answer.
    if (m_claiming && client && client->serviceMissing()) {
        qWarning("%s", qPrintable(LinkMessages::NoPortService));
        use(std::make_unique<BluetoothLink>(SppRegistration::forSystemBus()), false);
        m_inner->claim(m_portNumber, m_address);
        return;
    }
    m_claiming = false;
    m_claimed = m_inner->isClaimed();
    m_facts = m_inner->facts();
    // One path answers both claim and connectLink: success passes on the inner port's socket, and
    // a failure passes on its kind and text.
    if (m_inner->failure() == Bluez::Failure::None)
        succeed(m_inner->takeSocket());
    else
        fail(m_inner->failure(), m_inner->errorText());
}
