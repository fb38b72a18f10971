// frmSysTray: icon, tip, balloons and popup menu of a tray program, events raised to its owner.
#include "companions/tray/frmSysTray.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

using namespace tray;

namespace {

// The form's own picture: a plain telephone-coloured badge.
QIcon FormPicture()
{
    // Draws a 48×48 badge on a transparent ground: a rounded square inset 2 pixels on each side
    // with 10-pixel corners, and a bold white letter centred over it. The constructor uses it when
    // it is given a null icon.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 2, 44, 44, 10, 10);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("A"));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// The shell is settled in the initialiser list, so the callback registered at the end reaches the
// shell the form keeps. A null shell falls back to TrayShell::Create, which uses whatever factory
// is installed at this moment.
frmSysTray::frmSysTray(const QIcon &icon, std::unique_ptr<TrayShell> shell, QWidget *parent)
    : QWidget(parent), m_shell(shell ? std::move(shell) : TrayShell::Create()),
      m_formIcon(icon.isNull() ? FormPicture() : icon)
{
    setObjectName(QStringLiteral("frmSysTray"));
    setWindowTitle(QStringLiteral("Sys Tray Interface"));
    setWindowIcon(m_formIcon);
    mnuPopup = new QMenu(QStringLiteral("&Popup"), this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    // Element 0 is made now but hidden. The first AddMenuItem fills it instead of appending, which
    // is why m_bMenuUsed starts false.
    NewMenuElement();
    mnuSysTray[0]->setVisible(false);
    m_shell->SetCallback([this](quint32 notification) { Notify(notification); });
}

frmSysTray::~frmSysTray()
{
    // Unload runs first so NIM_DELETE still goes through the shell. Then the callback holding this
    // is cleared, because m_shell is only destroyed after this body, together with the other
    // members.
    Unload();
    m_shell->SetCallback({});
}

void frmSysTray::EnsureLoaded()
{
    // Every public entry point passes through here, so the icon is added on first use, not at
    // construction. After Unload, the next call adds it again.
    if (!m_loaded)
        Form_Load();
}

void frmSysTray::Form_Load()
{
    m_loaded = true;
    // One version query sets both flags. m_bUseWide picks the byte layout of the text fields.
    // m_bBalloons picks the tip width (127 or 63 characters) and whether ShowBalloonTip does
    // anything.
    const WindowsVersion version = GetWindowsVersion(m_shell->GetVersion());
    m_bUseWide = UsesWideRecord(version);
    m_bBalloons = SupportsBalloons(version);

    // The record is rebuilt from scratch on each load. So a tip, balloon or icon set before an
    // Unload is dropped: the icon comes back with the form's own picture and an empty tip.
    m_tNid = NotifyIconData();
    // The form's address stands for the window and the icon's cache key for the id. The later
    // NIM_MODIFY and NIM_DELETE messages carry these same two values.
    m_tNid.hWnd = quintptr(this);
    m_tNid.uID = m_formIcon.cacheKey();
    m_tNid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_tNid.uCallbackMessage = WM_MOUSEMOVE;
    m_tNid.hIcon = m_formIcon;
    // The programs carry no file description, so the tip starts empty.
    m_tNid.szTip = QString();
    // With balloons, this field first carries the version for NIM_SETVERSION. ShowBalloonTip later
    // reuses the same field for the timeout.
    if (m_bBalloons)
        m_tNid.uTimeoutOrVersion = NOTIFYICON_VERSION;
    m_tNid.cbSize = NotifyIconDataSize(m_bBalloons, m_bUseWide);
    m_shell->Shell_NotifyIcon(NIM_ADD, m_tNid);
    // NIM_SETVERSION goes after NIM_ADD because it applies to the icon just added.
    if (m_bBalloons)
        m_shell->Shell_NotifyIcon(NIM_SETVERSION, m_tNid);
}

void frmSysTray::Unload()
{
    // Unloading twice, or before any use, sends nothing. So the destructor's call does nothing
    // after an explicit Unload.
    if (!m_loaded)
        return;
    m_loaded = false;
    m_shell->Shell_NotifyIcon(NIM_DELETE, m_tNid);
}

void frmSysTray::Modify(quint32 flags)
{
    // uFlags names the only fields the shell applies. Each setter passes just its own flag, so a
    // tip change does not resend the icon or a balloon.
    m_tNid.uFlags = flags;
    m_shell->Shell_NotifyIcon(NIM_MODIFY, m_tNid);
}

int frmSysTray::TipChars() const
{
    return m_bBalloons ? tray::TipChars : OldTipChars;
}

void frmSysTray::ShowBalloonTip(const QString &sMessage, const QString &sTitle, int eIcon, qint64 lTimeOutMs)
{
    EnsureLoaded();
    if (!m_bBalloons)
        return;
    m_tNid.szInfo = CopyTextToBytes(sMessage, TextFieldBytes(InfoChars, m_bUseWide), m_bUseWide);
    m_tNid.szInfoTitle = CopyTextToBytes(sTitle, TextFieldBytes(InfoTitleChars, m_bUseWide), m_bUseWide);
    // This overwrites the version value stored at load; the next Form_Load sets it again.
    m_tNid.uTimeoutOrVersion = quint32(lTimeOutMs);
    m_tNid.dwInfoFlags = quint32(eIcon);
    Modify(NIF_INFO);
}

QString frmSysTray::ToolTip()
{
    EnsureLoaded();
    // The field ends at its first NUL.
    const qsizetype nul = m_tNid.szTip.indexOf(QChar(0));
    // For example, "Ready" followed by NUL padding returns "Ready", while a tip with no NUL comes
    // back whole.
    return nul < 0 ? m_tNid.szTip : m_tNid.szTip.left(nul);
}

void frmSysTray::SetToolTip(const QString &sTip)
{
    EnsureLoaded();
    // The width follows m_bBalloons, so the same text may get 127 characters on one system and 63
    // on another.
    m_tNid.szTip = CopyTextToBytes(sTip, TextFieldBytes(TipChars(), m_bUseWide), m_bUseWide);
    Modify(NIF_TIP);
}

QIcon frmSysTray::IconHandle()
{
    EnsureLoaded();
    return m_tNid.hIcon;
}

void frmSysTray::SetIconHandle(const QIcon &hIcon)
{
    EnsureLoaded();
    // Icons are compared by cache key. A copy of the current QIcon is skipped, but a different
    // QIcon with the same pixels is still sent.
    if (hIcon.cacheKey() == m_tNid.hIcon.cacheKey())
        return;
    m_tNid.hIcon = hIcon;
    Modify(NIF_ICON);
}

void frmSysTray::NewMenuElement()
{
    // The index is fixed here and captured by the click lambda. It stays right because
    // RemoveMenuItem only ever deletes the last action and shifts texts and keys down instead.
    const int index = int(mnuSysTray.size());
    auto *item = new QAction(mnuPopup);
    item->setObjectName(QStringLiteral("mnuSysTray"));
    connect(item, &QAction::triggered, this, [this, index] { mnuSysTray_Click(index); });
    mnuPopup->addAction(item);
    mnuSysTray.push_back(item);
}

int frmSysTray::AddMenuItem(const QString &sCaption, const QString &sKey, bool bDefault)
{
    EnsureLoaded();
    // The first call fills element 0; each later call appends. So the returned index is always the
    // last one. m_bMenuUsed is never reset, not even by RemoveMenuItem or Unload.
    if (m_bMenuUsed)
        NewMenuElement();
    m_bMenuUsed = true;
    const int index = int(mnuSysTray.size()) - 1;
    QAction *item = mnuSysTray[index];
    item->setVisible(true);
    item->setData(sKey);
    // A separator keeps no text: styles draw a separator's text as a heading.
    const bool separator = sCaption == QLatin1String("-");
    item->setText(separator ? QString() : sCaption);
    item->setSeparator(separator);
    // For example, AddMenuItem("&Open...", "open", true) on a fresh form returns 0 and makes 0 the
    // default.
    if (bDefault)
        SetDefaultMenuIndex(index);
    return index;
}

bool frmSysTray::IsValidMenuIndex(int index) const
{
    // Checked against the current size, so an index valid before a removal may no longer be.
    return index >= 0 && index < int(mnuSysTray.size());
}

void frmSysTray::EnableMenuItem(int lIndex, bool bState)
{
    EnsureLoaded();
    if (IsValidMenuIndex(lIndex))
        mnuSysTray[lIndex]->setEnabled(bState);
}

void frmSysTray::RemoveMenuItem(int iIndex)
{
    EnsureLoaded();
    if (!IsValidMenuIndex(iIndex))
        return;
    // Element 0 is never deleted, so at least one action always remains. Its key, visibility and
    // enabled state stay as they were.
    if (iIndex == 0) {
        mnuSysTray[0]->setText(QString());
        mnuSysTray[0]->setSeparator(false);
        return;
    }
    const int last = int(mnuSysTray.size()) - 1;
    // Only text, separator state and key move. Enabled state and visibility stay with each action.
    // For example, removing 1 of items 0..3 copies 2 to 1 and 3 to 2, then deletes action 3.
    for (int i = iIndex + 1; i <= last; ++i) {
        mnuSysTray[i - 1]->setText(mnuSysTray[i]->text());
        mnuSysTray[i - 1]->setSeparator(mnuSysTray[i]->isSeparator());
        mnuSysTray[i - 1]->setData(mnuSysTray[i]->data());
    }
    // Deleting a QAction also removes it from mnuPopup.
    delete mnuSysTray[last];
    mnuSysTray.pop_back();
}

int frmSysTray::DefaultMenuIndex()
{
    EnsureLoaded();
    return m_defaultMenuIndex;
}

void frmSysTray::SetDefaultMenuIndex(int lIndex)
{
    EnsureLoaded();
    // For example, SetDefaultMenuIndex(7) with three items stores 0, so the first item becomes the
    // default.
    m_defaultMenuIndex = IsValidMenuIndex(lIndex) ? lIndex : 0;
}

void frmSysTray::ShowMenu()
{
    EnsureLoaded();
    m_shell->SetForegroundWindow();
    // A default left behind by a removal names no item: then none is bold.
    QAction *def = IsValidMenuIndex(m_defaultMenuIndex) ? mnuSysTray[m_defaultMenuIndex] : nullptr;
    // Every item's bold flag is reset each time, so an earlier default does not stay bold.
    for (QAction *item : mnuSysTray) {
        QFont font = item->font();
        font.setBold(item == def);
        item->setFont(font);
    }
    mnuPopup->setDefaultAction(def);
    // popup returns at once. A chosen item reaches the owner later through mnuSysTray_Click and
    // MenuClick.
    mnuPopup->popup(QCursor::pos());
}

void frmSysTray::mnuSysTray_Click(int index)
{
    // The key is read at click time. After a removal has shifted keys down, the signal carries the
    // key now at that position.
    emit MenuClick(index, mnuSysTray[index]->data().toString());
}

void frmSysTray::Notify(quint32 lParam)
{
    // Only the low 16 bits choose the case; for example, 0x00050204 is handled as 0x0204.
    switch (lParam & 0xFFFF) {
    case WM_MOUSEMOVE:
        emit SysTrayMouseMove();
        break;
    // A left click reports its release as the press: no owner acts on it.
    case WM_LBUTTONUP:
        emit SysTrayMouseDown(vbLeftButton);
        break;
    case WM_LBUTTONDBLCLK:
        emit SysTrayDoubleClick(vbLeftButton);
        break;
    case WM_RBUTTONDOWN:
        emit SysTrayMouseDown(vbRightButton);
        break;
    case WM_RBUTTONUP:
        emit SysTrayMouseUp(vbRightButton);
        break;
    case WM_RBUTTONDBLCLK:
        emit SysTrayDoubleClick(vbRightButton);
        break;
    case NIN_BALLOONSHOW:
        emit BalloonShow();
        break;
    case NIN_BALLOONHIDE:
        emit BalloonHide();
        break;
    case NIN_BALLOONTIMEOUT:
        emit BalloonTimeOut();
        break;
    case NIN_BALLOONUSERCLICK:
        emit BalloonClicked();
        break;
    // Any other notification, such as a left-button press or any middle-button event, raises
    // nothing.
    default:
        break;
    }
}
