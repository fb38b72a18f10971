// NotificationBalloons: Notify on the session bus, its signals back as balloon notifications.
#include "companions/tray/NotificationBalloons.h"

#include "companions/tray/NotifyIconData.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>

#include <sys/stat.h>

namespace tray {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// A service that takes longer is as good as gone: the balloon shows at the icon.
constexpr int kNotifyReplyTimeoutMs = 5000;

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

NotificationBalloons::NotificationBalloons(std::function<void(quint32)> raise, Fallback fallback, QObject *parent)
    : QObject(parent), m_raise(std::move(raise)), m_fallback(std::move(fallback))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(NotificationClosed(uint, uint)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(ActionInvoked(uint, QString)));
    // A service that ended took its notifications along; its successor's ids
    // are another program's, which a balloon of ours must never replace.
    auto *owner = new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { m_shown.clear(); });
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

void NotificationBalloons::Show(const QString &title, const QString &message, quint32 icon, int timeoutMs)
{
    // A waiting balloon that is not sent yet is replaced as a shown one would
    // be: a slow service then never gets a queue of stale balloons.
    m_waiting = {{title, message, icon, timeoutMs}};
    if (!m_sending)
        SendNext();
}

void NotificationBalloons::SendNext()
{
    if (m_waiting.isEmpty())
        return;
    const Balloon balloon = m_waiting.takeFirst();
    const uint replaces = m_shown.contains(m_lastId) ? m_lastId : 0;
    // The protocol's line break is LF; the balloon texts carry CR LF.
    QString body = balloon.message;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // "default" is the action of a click on the balloon itself.
    call << QCoreApplication::applicationName() << replaces << IconName(balloon.icon) << balloon.title << body
         << QStringList{QStringLiteral("default"), QString()} << QVariantMap() << balloon.timeoutMs;
    m_sending = true;
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kNotifyReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, balloon, replaces](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        m_sending = false;
        if (reply.isError()) {
            m_fallback(balloon.title, balloon.message, balloon.icon, balloon.timeoutMs);
        } else {
            const uint id = reply.value();
            if (id != replaces)
                m_shown.remove(replaces); // a service that does not replace: the old one ends unreported
            m_shown.insert(id);
            m_lastId = id;
            m_raise(NIN_BALLOONSHOW);
        }
        SendNext();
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
