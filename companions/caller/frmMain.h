// frmMain: the call bridge's main window with its event log and status bar; owner of the tray icon.
#pragma once

#include "companions/caller/CallBridge.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class frmSysTray;

class frmMain : public QWidget {
    Q_OBJECT
public:
    // programFolder: the folder of the bridge's program file (where the desk lies).
    explicit frmMain(const QString &programFolder, QWidget *parent = nullptr);
    ~frmMain() override;

    // The start-up; false when the program ended during it.
    bool Form_Load();
    // Removes the tray icon, disposes of eApp, unloads the window and ends the process.
    void EndProgram();
    // What ends the process (QCoreApplication::exit by default; tests record it).
    void SetProcessEnd(std::function<void()> end) { m_processEnd = std::move(end); }
    bool Ended() const { return m_ended; }

    CallBridge &bridge() { return m_bridge; }
    frmSysTray *trayForm() const;
    // The whole event log, one entry a line.
    QString LogText() const;
    QString PanelText(int panel) const;
    // Shows the window in front, as "open" in the tray menu does; centred on the screen the first time.
    void ShowMainWindow();

    QPlainTextEdit *Text1 = nullptr;
    QStatusBar *stbInfos = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void m_frmSysTray_MenuClick(int lIndex, const QString &sKey);
    void m_frmSysTray_SysTrayDoubleClick(int eButton);
    void m_frmSysTray_SysTrayMouseDown(int eButton);
    void AppendLog(const QString &line);
    void SetPanel(int panel, const QString &text);
    void ShowUnhandledError(qint32 number, const QString &description);
    void EndProcess();

    QString m_iniFilePath;
    CallBridge m_bridge;
    QPointer<frmSysTray> m_frmSysTray;
    // The tray form after EndProgram: it goes once the menu event that ended
    // the program is over, or with the window when no event loop runs again.
    QPointer<frmSysTray> m_endedTray;
    QLabel *m_panels[3] = {};
    std::function<void()> m_processEnd;
    bool m_ended = false;
    bool m_unloading = false;
    bool m_centred = false;
};
