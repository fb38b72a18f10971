// TrayShell: the seam between the tray-icon form and the notification area, replaceable in tests.
#pragma once

#include "companions/tray/NotifyIconData.h"

#include <functional>
#include <memory>

namespace tray {

// What the form calls of the shell. The real one (QtTrayShell) shows a
// QSystemTrayIcon; tests install a recording one through SetFactory, since
// the offscreen platform has no notification area.
class TrayShell {
public:
    virtual ~TrayShell() = default;

    // GetVersion's result: the form derives the record's layout from it.
    virtual quint32 GetVersion() = 0;
    // Carries out one NIM_* message with the record; the result is not examined.
    virtual bool Shell_NotifyIcon(quint32 message, const NotifyIconData &data) = 0;
    // Called before the popup menu opens.
    virtual void SetForegroundWindow() {}
    // The form gives the shell its window procedure: the shell passes the
    // notification (low word of lParam, e.g. WM_RBUTTONDOWN) for each icon event.
    virtual void SetCallback(std::function<void(quint32 notification)> callback) = 0;

    // A new shell from the installed factory (the QSystemTrayIcon one by default).
    static std::unique_ptr<TrayShell> Create();
    using Factory = std::function<std::unique_ptr<TrayShell>()>;
    // Installs a factory for every form created afterwards; an empty one
    // restores the default.
    static void SetFactory(Factory factory);
};

} // namespace tray
