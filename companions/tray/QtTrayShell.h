// QtTrayShell: the notification area of the desktop through QSystemTrayIcon.
#pragma once

#include "companions/tray/TrayShell.h"

#include <QObject>

class QSystemTrayIcon;

namespace tray {

class NotificationBalloons;

// Maps the record's messages onto one QSystemTrayIcon and its signals back
// onto the notifications the form decodes. Balloons go through the desktop's
// notification service while one runs on the session bus, which reports
// them shown, timed out, dismissed and clicked; a balloon it cannot take,
// and every balloon where no session bus is, shows through
// QSystemTrayIcon::showMessage, which reports only the click.
class QtTrayShell final : public QObject, public TrayShell {
    Q_OBJECT
public:
    QtTrayShell();
    ~QtTrayShell() override;

    // NT 5.1 where the desktop shows balloons, NT 4.0 (no balloons) elsewhere.
    quint32 GetVersion() override;
    bool Shell_NotifyIcon(quint32 message, const NotifyIconData &data) override;
    void SetCallback(std::function<void(quint32)> callback) override;

private:
    void Raise(quint32 notification);

    QSystemTrayIcon *m_icon;
    NotificationBalloons *m_balloons = nullptr;
    std::function<void(quint32)> m_callback;
};

} // namespace tray
