// SPDX-License-Identifier: GPL-3.0-or-later

#include "endnotifier.h"

#include "dravonnotices.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString ServicePath = QStringLiteral("/org/freedesktop/Notifications");

// A call that gives up at the deadline. It never starts a service on our account: that could take longer than the
// end of a program may wait.
QDBusMessage callBefore(const QDBusConnection &bus, QDBusMessage message, const QDeadlineTimer &deadline)
{
    message.setAutoStartService(false);
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return message.createErrorReply(QDBusError::Timeout, QStringLiteral("no time left"));
    return bus.call(message, QDBus::Block, static_cast<int>(left));
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

EndNotifier::EndNotifier(QDBusConnection bus, int budgetMs) : m_bus(std::move(bus)), m_budgetMs(budgetMs) {}

bool EndNotifier::post(const EndNotice &notice)
{
    if (!notice.wanted() || !m_bus.isConnected())
        return false;
    const QDeadlineTimer deadline(m_budgetMs);

    QDBusMessage hasOwner =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << Service;
    const QDBusMessage owned = callBefore(m_bus, hasOwner, deadline);
    if (!answered(owned) || !owned.arguments().value(0).toBool())
        return false;

    // A service that reads markup would take an "&" or "<" in a file name for markup and show the body garbled.
    const QDBusMessage capabilities = callBefore(
        m_bus, QDBusMessage::createMethodCall(Service, ServicePath, Service, QStringLiteral("GetCapabilities")),
        deadline);
    const bool markup = answered(capabilities) &&
                        capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));

    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(notice.urgency))},
        {QStringLiteral("desktop-entry"), DravonNotices::DesktopEntry},
    };
    QDBusMessage notify = QDBusMessage::createMethodCall(Service, ServicePath, Service, QStringLiteral("Notify"));
    notify << DravonNotices::AppName << 0u << DravonNotices::IconName << notice.summary
           << (markup ? notice.body.toHtmlEscaped() : notice.body) << QStringList() << hints
           << -1; // the service's own display time
    return answered(callBefore(m_bus, notify, deadline));
}
