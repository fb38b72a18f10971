// NotificationBalloons: the tray's balloons through the desktop's notification service on the session bus.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace tray {

// Shows each balloon with org.freedesktop.Notifications and turns what the
// service reports back into the tray's balloon notifications: Notify's id
// NIN_BALLOONSHOW; NotificationClosed reason 1 (expired) NIN_BALLOONTIMEOUT,
// 2 (dismissed) and 3 (closed by a call) NIN_BALLOONHIDE; the default
// action NIN_BALLOONUSERCLICK. Only the balloons shown here are reported.
class NotificationBalloons final : public QObject {
    Q_OBJECT
public:
    explicit NotificationBalloons(std::function<void(quint32)> raise, QObject *parent = nullptr);

    // Whether a notification service runs on the session bus.
    static bool Available();
    // Whether the environment names a session bus (its address, or the
    // socket of the user's runtime folder) without connecting to it.
    static bool SessionBusReachable();
    // eIcon: 0 none, 1 information, 2 warning, 3 error.
    void Show(const QString &title, const QString &message, quint32 icon, int timeoutMs);

private slots:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);

private:
    std::function<void(quint32)> m_raise;
    QSet<uint> m_shown;
};

} // namespace tray
