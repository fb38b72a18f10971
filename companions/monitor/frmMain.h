// frmMain: the line monitor's window: one frame per line with its state, start-up, events, tray menu and end.
#pragma once

#include "companions/monitor/MonitorSettings.h"
#include "companions/monitor/MonitorState.h"
#include "companions/monitor/MonitorTelephony.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;
class frmSysTray;

namespace monitor {

class frmSettings;

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(ApplicationFactory factory = CreateApplicationByClassId, QWidget *parent = nullptr);
    ~frmMain() override;

    // The start-up; false when it ended the program.
    bool Form_Load();
    void CreateLines();

    void cmdMSN_Click(int index);
    void tmrBlink_Timer(int index);
    void eApp_OnCall(CallEvent event, const CallInfo &call);
    void eApp_OnDisconnect();
    void eApp_OnReconnect();

    void m_frmSysTray_MenuClick(int lIndex, const QString &sKey);
    void m_frmSysTray_SysTrayDoubleClick(int eButton);
    void m_frmSysTray_SysTrayMouseDown(int eButton);
    void EndProgram();

    // Always on top and alpha, as the settings dialog applies them at once.
    void SetOnTop(bool onTop);
    bool IsOnTop() const;
    void SetTransparency(int alpha);
    int Transparency() const { return alpha_; }

    QColor BackColor(int index) const;
    bool Ended() const { return ended_; }

    MonitorState state;
    MonitorSettings settings;
    MonitorTelephony eApp;
    frmSysTray *m_frmSysTray = nullptr;
    frmSettings *settingsDialog = nullptr;

    // Element 0 of each is the template, never shown.
    std::vector<QGroupBox *> frmMSN;
    std::vector<QPushButton *> cmdMSN;
    std::vector<QLineEdit *> txtMSN;
    std::vector<QTimer *> tmrBlink;

    // Shows a modal dialog and gives its result (tests answer for the user).
    std::function<int(QDialog &)> execDialog;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ensureElement(int i);
    void setBackColor(int index, const QColor &colour);
    // Colour and blinking of a position in that state.
    void showState(int index, int lineState);
    void showInFront();
    bool fail(const QString &text);
    void placeOnScreen();

    // The tray form after EndProgram: it goes once the menu event that ended
    // the program is over, or with the window when no event loop runs again.
    QPointer<frmSysTray> endedTray_;
    QWidget *page_ = nullptr; // the frames' page
    QPoint loadedPosition_;
    bool storedPlaceReplaced_ = false;
    int alpha_ = 255;
    bool ending_ = false;
    bool ended_ = false;
};

} // namespace monitor
