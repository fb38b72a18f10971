// QtTrayShell: the notification area of the desktop through QSystemTrayIcon.
#pragma once

#include "companions/tray/TrayShell.h"

#include <QObject>

class QSystemTrayIcon;

namespace tray {

// Maps the record's messages onto one QSystemTrayIcon and its signals back
// onto the notifications the form decodes. Qt tells nothing of a balloon
// appearing, hiding or timing out, so only its click is reported.
class QtTrayShell final : public QObject, public TrayShell {
    Q_OBJECT
public:
    QtTrayShell();
    ~QtTrayShell() override;

    // NT 5.1 where the desktop shows messages at the icon, NT 4.0 (no balloons) elsewhere.
    quint32 GetVersion() override;
    bool Shell_NotifyIcon(quint32 message, const NotifyIconData &data) override;
    void SetCallback(std::function<void(quint32)> callback) override;

private:
    void Raise(quint32 notification);

    QSystemTrayIcon *m_icon;
    std::function<void(quint32)> m_callback;
};

} // namespace tray
