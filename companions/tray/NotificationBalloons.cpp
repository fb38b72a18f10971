// NotificationBalloons: Notify on the session bus, its signals back as balloon notifications.
#include "companions/tray/NotificationBalloons.h"

#include "companions/tray/NotifyIconData.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <sys/stat.h>

namespace tray {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The icon names of the freedesktop icon theme for the balloon icons.
QString IconName(quint32 icon)
{
    switch (icon) {
    case NIIF_INFO:
        return QStringLiteral("dialog-information");
    case NIIF_WARNING:
        return QStringLiteral("dialog-warning");
    case NIIF_ERROR:
        return QStringLiteral("dialog-error");
    default:
        return QString();
    }
}
} // namespace

NotificationBalloons::NotificationBalloons(std::function<void(quint32)> raise, QObject *parent)
    : QObject(parent), m_raise(std::move(raise))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(ActionInvoked(uint, QString)));
}

bool NotificationBalloons::SessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // The per-user bus of a systemd session; no X11 autolaunch besides.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat st;
    return ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool NotificationBalloons::Available()
{
    // libdbus, asked for a session bus that does not exist, tries to launch
    // one and keeps what the failed attempt allocated; so ask only for one
    // that can be reached.
    if (!SessionBusReachable())
        return false;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
}

void NotificationBalloons::Show(const QString &title, const QString &message, quint32 icon, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // "default" is the action of a click on the balloon itself.
    call << QCoreApplication::applicationName() << uint(0) << IconName(icon) << title << message
         << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << timeoutMs;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (reply.isError())
            return;
        m_shown.insert(reply.value());
        m_raise(NIN_BALLOONSHOW);
    });
}

void NotificationBalloons::NotificationClosed(uint id, uint reason)
{
    if (!m_shown.remove(id))
        return; // another program's, or one already reported as clicked
    m_raise(reason == 1 ? NIN_BALLOONTIMEOUT : NIN_BALLOONHIDE);
}

void NotificationBalloons::ActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != QLatin1String("default") || !m_shown.remove(id))
        return;
    m_raise(NIN_BALLOONUSERCLICK);
}

} // namespace tray
