// frmSysTray: the hidden tray-icon form shared by the call bridge and the line monitor.
//
// Link `ardena_tray`. Use, in this order:
//   auto *tray = new frmSysTray(icon);          // no icon yet
//   connect(tray, &frmSysTray::MenuClick, ...); // and the other events
//   tray->AddMenuItem("&Open...", "open", true); // first use loads the form: icon added
//   tray->SetToolTip("...");
//   ... ShowBalloonTip, ShowMenu from the SysTrayMouseDown(2) handler ...
//   tray->Unload(); delete tray;                 // the icon goes (the destructor unloads too)
//
// Every public call loads the form first when it is not loaded. All calls and
// events belong to the thread that created the form. Tests replace the
// notification area with tray::TrayShell::SetFactory (see
// tests/companions/tray/RecordingTrayShell.h) before creating the form.
#pragma once

#include "companions/tray/NotifyIconData.h"
#include "companions/tray/TrayShell.h"

#include <QIcon>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;

class frmSysTray : public QWidget {
    Q_OBJECT
public:
    // Mouse buttons of the events.
    enum { vbLeftButton = 1, vbRightButton = 2 };

    // icon: the picture in the notification area (null: the form's own
    // picture); shell: null takes tray::TrayShell::Create().
    explicit frmSysTray(const QIcon &icon = QIcon(), std::unique_ptr<tray::TrayShell> shell = nullptr,
                        QWidget *parent = nullptr);
    ~frmSysTray() override;

    // Shows a balloon at the icon; eIcon 0 none, 1 information, 2 warning,
    // 3 error. Does nothing where the shell has no balloons.
    void ShowBalloonTip(const QString &sMessage, const QString &sTitle, int eIcon, qint64 lTimeOutMs);

    // The icon's tip, cut to 127 characters (63 without balloons).
    QString ToolTip();
    void SetToolTip(const QString &sTip);

    // The icon shown; setting the same icon again does not call the shell.
    QIcon IconHandle();
    void SetIconHandle(const QIcon &hIcon);

    // Adds an item ("-" is a separator) with its key; returns its index
    // (0 for the first). bDefault makes it the default (bold) item.
    int AddMenuItem(const QString &sCaption, const QString &sKey, bool bDefault = false);
    // Indexes outside the menu are ignored.
    void EnableMenuItem(int lIndex, bool bState);
    // Item 0 only loses its caption; later items move one place down and the
    // last element goes. DefaultMenuIndex is left as it is.
    void RemoveMenuItem(int iIndex);
    // The default item; an index outside the menu stores 0.
    int DefaultMenuIndex();
    void SetDefaultMenuIndex(int lIndex);
    // Pops the menu up at the mouse position, the default item bold.
    void ShowMenu();

    // Removes the icon. The owner calls it at its end; a later call to the
    // form loads it again.
    void Unload();
    bool IsLoaded() const { return m_loaded; }

    // The form's window procedure for the shell's icon messages: the
    // notification is the low word of lParam.
    void Notify(quint32 lParam);

    // The popup menu `mnuPopup` ("&Popup") and its items `mnuSysTray`
    // (element 0 exists from the start, hidden and without caption); each
    // item's key is its data().
    QMenu *mnuPopup = nullptr;
    std::vector<QAction *> mnuSysTray;

signals:
    void SysTrayMouseDown(int eButton);
    void SysTrayMouseUp(int eButton);
    void SysTrayMouseMove();
    void SysTrayDoubleClick(int eButton);
    void MenuClick(int lIndex, const QString &sKey);
    void BalloonShow();
    void BalloonHide();
    void BalloonTimeOut();
    void BalloonClicked();

private:
    void Form_Load();
    void EnsureLoaded();
    bool IsValidMenuIndex(int index) const;
    void NewMenuElement();
    void mnuSysTray_Click(int index);
    int TipChars() const;
    void Modify(quint32 flags);

    std::unique_ptr<tray::TrayShell> m_shell;
    QIcon m_formIcon;
    tray::NotifyIconData m_tNid;    // the record of the path in use
    bool m_bUseWide = true;
    bool m_bBalloons = true;
    bool m_bMenuUsed = false;
    bool m_loaded = false;
    int m_defaultMenuIndex = 0;
};
