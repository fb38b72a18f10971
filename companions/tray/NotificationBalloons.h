// NotificationBalloons: the tray's balloons through the desktop's notification service on the session bus.
#pragma once

#include <QList>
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
// A new balloon replaces the icon's previous one while that still shows. A
// balloon the service cannot take (it is gone, or never answers) goes to the
// fallback, which shows it at the icon.
class NotificationBalloons final : public QObject {
    Q_OBJECT
public:
    using Fallback = std::function<void(const QString &title, const QString &message, quint32 icon, int timeoutMs)>;

    NotificationBalloons(std::function<void(quint32)> raise, Fallback fallback, QObject *parent = nullptr);

    // Whether the environment names a session bus (its address, or the
    // socket of the user's runtime folder) without connecting to it.
    static bool SessionBusReachable();
    // eIcon: 0 none, 1 information, 2 warning, 3 error.
    void Show(const QString &title, const QString &message, quint32 icon, int timeoutMs);

private slots:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);

private:
    struct Balloon {
        QString title;
        QString message;
        quint32 icon;
        int timeoutMs;
    };
    // Sends the waiting balloon; one Notify at a time, so that each knows the
    // id of the one it replaces.
    void SendNext();

    std::function<void(quint32)> m_raise;
    Fallback m_fallback;
    QSet<uint> m_shown;
    uint m_lastId = 0;
    bool m_sending = false;
    QList<Balloon> m_waiting;
};

} // namespace tray
