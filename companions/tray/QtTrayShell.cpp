// QtTrayShell: NIM_ADD/MODIFY/DELETE carried out on a QSystemTrayIcon; its activations as notifications.
#include "companions/tray/QtTrayShell.h"

#include "companions/tray/NotificationBalloons.h"

#include <QSystemTrayIcon>

namespace tray {

// Maps the balloon's dwInfoFlags to Qt's icon; NIIF_NONE and any unknown value show no icon.
static QSystemTrayIcon::MessageIcon BalloonIcon(quint32 flags)
{
    switch (flags) {
    case NIIF_INFO:
        return QSystemTrayIcon::Information;
    case NIIF_WARNING:
        return QSystemTrayIcon::Warning;
    case NIIF_ERROR:
        return QSystemTrayIcon::Critical;
    default:
        return QSystemTrayIcon::NoIcon;
    }
}

QtTrayShell::QtTrayShell() : m_icon(new QSystemTrayIcon(this))
{
    // Each activation becomes the window messages the form decodes. A single click is only a
    // button-up, a context request is a right button down followed by up, and other reasons are
    // dropped.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            Raise(WM_LBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            Raise(WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Context:
            Raise(WM_RBUTTONDOWN);
            Raise(WM_RBUTTONUP);
            break;
        default:
            break;
        }
    });
    // Only showMessage balloons emit this; service balloons report their clicks through
    // NotificationBalloons.
    connect(m_icon, &QSystemTrayIcon::messageClicked, this, [this] { Raise(NIN_BALLOONUSERCLICK); });
    // Asked at each balloon, not once: the service may come and go while the program runs.
    if (NotificationBalloons::SessionBusReachable())
        m_balloons = new NotificationBalloons([this](quint32 notification) { Raise(notification); },
            [this](const QString &title, const QString &message, quint32 icon, int timeoutMs) {
                m_icon->showMessage(title, message, BalloonIcon(icon), timeoutMs);
            },
            this);
}

QtTrayShell::~QtTrayShell() = default;

quint32 QtTrayShell::GetVersion()
{
    // Read by GetWindowsVersion, 0x0105 is NT 5.1, which supports balloons, and 0x0004 is NT 4.0,
    // which does not.
    return m_balloons || QSystemTrayIcon::supportsMessages() ? 0x0105u : 0x0004u;
}

void QtTrayShell::Raise(quint32 notification)
{
    // Notifications raised before SetCallback are lost.
    if (m_callback)
        m_callback(notification);
}

void QtTrayShell::SetCallback(std::function<void(quint32)> callback)
{
    m_callback = std::move(callback);
}

bool QtTrayShell::Shell_NotifyIcon(quint32 message, const NotifyIconData &data)
{
    switch (message) {
    // NIM_ADD ignores uFlags: it always sets both the icon and the tip, then shows the icon.
    case NIM_ADD:
        m_icon->setIcon(data.hIcon);
        m_icon->setToolTip(data.szTip);
        m_icon->show();
        return true;
    case NIM_MODIFY:
        // NIM_MODIFY touches only the fields its flags name. A balloon goes to the notification
        // service when there is one, else to showMessage.
        if (data.uFlags & NIF_ICON)
            m_icon->setIcon(data.hIcon);
        if (data.uFlags & NIF_TIP)
            m_icon->setToolTip(data.szTip);
        if ((data.uFlags & NIF_INFO) && m_balloons)
            m_balloons->Show(data.szInfoTitle, data.szInfo, data.dwInfoFlags, int(data.uTimeoutOrVersion));
        else if (data.uFlags & NIF_INFO)
            m_icon->showMessage(data.szInfoTitle, data.szInfo, BalloonIcon(data.dwInfoFlags),
                                int(data.uTimeoutOrVersion));
        return true;
    // The icon is only hidden and m_icon stays, so a later NIM_ADD shows it again.
    case NIM_DELETE:
        m_icon->hide();
        return true;
    // There is nothing to set, so this is accepted as a success.
    case NIM_SETVERSION:
        return true;
    // Any other message reports failure, as the shell would.
    default:
        return false;
    }
}

} // namespace tray
