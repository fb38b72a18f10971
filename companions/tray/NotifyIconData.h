// NotifyIconData: the notification-area record of the tray-icon form and the rules that size and fill it.
#pragma once

#include <QIcon>
#include <QString>
#include <QtGlobal>

namespace tray {

// Shell_NotifyIcon messages.
constexpr quint32 NIM_ADD = 0;
constexpr quint32 NIM_MODIFY = 1;
constexpr quint32 NIM_DELETE = 2;
constexpr quint32 NIM_SETVERSION = 4;

// uFlags: which fields a call carries.
constexpr quint32 NIF_MESSAGE = 1;
constexpr quint32 NIF_ICON = 2;
constexpr quint32 NIF_TIP = 4;
constexpr quint32 NIF_INFO = 16;

// The message the shell sends to the form's window for every icon event.
constexpr quint32 WM_MOUSEMOVE = 0x200;
// Notifications in the low word of that message's lParam.
constexpr quint32 WM_LBUTTONDOWN = 0x201;
constexpr quint32 WM_LBUTTONUP = 0x202;
constexpr quint32 WM_LBUTTONDBLCLK = 0x203;
constexpr quint32 WM_RBUTTONDOWN = 0x204;
constexpr quint32 WM_RBUTTONUP = 0x205;
constexpr quint32 WM_RBUTTONDBLCLK = 0x206;
constexpr quint32 NIN_BALLOONSHOW = 0x402;
constexpr quint32 NIN_BALLOONHIDE = 0x403;
constexpr quint32 NIN_BALLOONTIMEOUT = 0x404;
constexpr quint32 NIN_BALLOONUSERCLICK = 0x405;

// Balloon icons (dwInfoFlags).
constexpr quint32 NIIF_NONE = 0;
constexpr quint32 NIIF_INFO = 1;
constexpr quint32 NIIF_WARNING = 2;
constexpr quint32 NIIF_ERROR = 3;

// The notification version set where balloons are supported.
constexpr quint32 NOTIFYICON_VERSION = 3;

// Field capacities in characters (the tip has 64 in the layout without balloons).
constexpr int TipChars = 128;
constexpr int OldTipChars = 64;
constexpr int InfoChars = 256;
constexpr int InfoTitleChars = 64;

// One record of the form, in the shell's field order. Texts hold what the
// shell would read: already cut to their field's capacity.
struct NotifyIconData {
    quint32 cbSize = 0;
    quintptr hWnd = 0;
    qint64 uID = 0;             // the form icon's handle at load
    quint32 uFlags = 0;
    quint32 uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip;
    quint32 dwState = 0;
    quint32 dwStateMask = 0;
    QString szInfo;
    quint32 uTimeoutOrVersion = 0;
    QString szInfoTitle;
    quint32 dwInfoFlags = 0;
};

struct WindowsVersion {
    int major = 0;
    int minor = 0;
    bool nt = false;
};

// Reads a GetVersion result: major = low byte, minor = second byte,
// NT platform = top bit clear.
WindowsVersion GetWindowsVersion(quint32 version);
// Wide record: NT platform. Balloons: NT 5 or later, or 4.90 on the other platform.
bool UsesWideRecord(const WindowsVersion &v);
bool SupportsBalloons(const WindowsVersion &v);

// cbSize announced to the shell: 936/488 with the balloon layout, 152/88 without.
quint32 NotifyIconDataSize(bool balloons, bool wide);
// Bytes of a text field of the given characters: twice as many on the wide path.
int TextFieldBytes(int chars, bool wide);
// The text as a field of n bytes keeps it: at most n/2 - 1 UTF-16 units on the
// wide path (n - 1 characters on the narrow one), so at least one NUL ends it.
// A surrogate pair is never split.
QString CopyTextToBytes(const QString &text, int bytes, bool wide);

} // namespace tray
