// frmArdena: the call window, the ringing window and the start-up form of the call desk.
// Its code, one job per file: frmArdenaLayout (frames, controls, ringing layout),
// frmArdenaMenus, frmArdenaDialogs (dialogs, on top), frmArdenaClosing (close box,
// "Exit", EndProgram), frmArdenaPosition, frmArdenaDeskWindow (load routine, timers,
// what the desk logic asks of the window), frmArdenaClient, frmArdenaButtons,
// frmArdenaSendAction (the send; frmArdenaSendView), frmArdenaSaveForLater,
// frmArdenaCallerRecord (the close box's caller record), frmArdenaTypedText (what
// the databases can store), frmArdenaSetup, frmArdenaUnlock.
#pragma once

#include "desk/core/CallState.h"
#include "desk/core/DeskWindow.h"
#include "desk/core/TemplateValues.h"
#include "platform/Clock.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class CallLifeCycle;
struct ClientDisplay;
struct SendParts;
class SendMessage;
struct SendInputs;

class frmArdena : public QMainWindow, public DeskWindow, public CallState {
    Q_OBJECT
public:
    // Ringing: only the frames the ringing window shows (company, greeting,
    // client information, caller); the other controls stay null.
    // Hidden: the end of a call, which never shows the window: no controls,
    // no menus, only the window's place and the load routine's logic.
    enum class Layout { Full, Ringing, Hidden };
    explicit frmArdena(QWidget *parent = nullptr, Layout kind = Layout::Full);
    ~frmArdena() override;

    // The load routine: start-up and command line. Gives true when the window
    // is to be shown, false when a path ended the program.
    bool Form_Load(const QString &commandLine);

    // --- frames and controls, named as the form's controls
    QLineEdit *txtCompname = nullptr;
    QTextEdit *txtGrmsg = nullptr;
    QComboBox *cmbCompname = nullptr;
    QTextEdit *txtInfos = nullptr;
    QLineEdit *txtCallcomp = nullptr;
    QLineEdit *txtCallperson = nullptr;
    QLineEdit *txtCallcity = nullptr;
    QLineEdit *txtCallphonenr = nullptr;
    QGroupBox *fraButtons = nullptr;
    std::vector<QPushButton *> cmdExtbutton; // 0..11
    QPushButton *cmdButtonShift = nullptr;
    QGroupBox *fraMessage = nullptr;
    QListWidget *lstLanguages = nullptr;
    QComboBox *cmbYouvebeen = nullptr;
    QComboBox *cmbThecaller = nullptr;
    QLineEdit *txtEmailortel = nullptr;
    QPlainTextEdit *txtMoreinfos = nullptr;
    QGroupBox *fraSend = nullptr;
    QTabWidget *sstMsgType = nullptr;
    std::vector<QListWidget *> lstMessages; // 0..2
    std::vector<QCheckBox *> chkMsgType;    // 0..3
    QPushButton *cmdPreview = nullptr;
    QPushButton *cmdSend = nullptr;
    QLineEdit *txtUserInitials = nullptr;
    QCheckBox *chkOnTop = nullptr;
    QStatusBar *stbInfos = nullptr;
    std::vector<QLabel *> stbPanels; // login, date, time, duration

    // --- menus
    QMenu *mnuFile = nullptr;
    QAction *mnuExit = nullptr;
    QMenu *mnuMessage = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuPreview = nullptr;
    QAction *mnuSendMessage = nullptr;
    QMenu *mnuExtras = nullptr;
    QAction *mnuJournal = nullptr;
    QAction *mnuGlobalLogs = nullptr;
    QAction *mnuSummary = nullptr;
    QMenu *mnuConfiguration = nullptr;
    QAction *mnuUnlock = nullptr;
    QAction *mnuMSNConfiguration = nullptr;
    QAction *mnuCustomerConfiguration = nullptr;
    QAction *mnuMSNBlacklist = nullptr;
    QMenu *mnuMessageDesigner = nullptr;
    QAction *mnuHeaderFooter = nullptr;
    QAction *mnuBodyEditor = nullptr;
    QAction *mnuSelEditor = nullptr;
    QAction *mnuLanguages = nullptr;
    QAction *mnuSMTPSettings = nullptr;
    QAction *mnuOtherSettings = nullptr;
    QAction *mnuChangePassword = nullptr;
    QMenu *mnuQMark = nullptr;
    QAction *mnuOnTop = nullptr;
    QAction *mnuAbout = nullptr;

    // --- timers
    ClockTimer *tmrCheckTemp = nullptr;    // 500 ms ringing poll
    ClockTimer *tmrTimeOut = nullptr;      // 30 s end of the ringing window
    ClockTimer *tmrDurationShow = nullptr; // 1 s duration panel

    // --- routines
    void EndProgram() override;
    bool Ended() const override { return m_ended; }
    // Asks before closing without sending when the settings want it.
    bool ConfirmEnd();
    // Rebuilds the language list from the table.
    void InitLanguages();
    // Records the caller data when the call window closes without sending
    // (frmArdenaCallerRecord.cpp; a send records it itself, a ringing window
    // never). Throws db::Error; the close box reports it.
    void UpdateCallerData();
    // False, after a box naming them, when the texts hold characters the
    // databases cannot store (frmArdenaTypedText.cpp).
    bool TextsFitDatabase(const QStringList &texts);
    // TextsFitDatabase for every box a send or "Save for later use" stores.
    bool MessageFitsDatabase();
    // A send is under way: the window must not end under it.
    bool SendRunning() const;
    // The dialog rule: untick on-top, show the dialog modally with this
    // window as owner, return when it has closed.
    void ShowDialog(QDialog *dialog);

    // Dialogs of the menus come from here, so that each dialog's own code
    // can add itself (name as the form's name, e.g. "frmJournal").
    using DialogFactory = std::function<QDialog *(QWidget *owner)>;
    static void RegisterDialog(const QString &formName, DialogFactory factory);

    // --- event handlers
    void chkOnTop_Click();
    void mnuOnTop_Click();
    void mnuExit_Click();
    void cmbCompname_Click();
    void lstLanguages_Click();
    void tmrCheckTemp_Timer();
    void tmrTimeOut_Timer();
    void tmrDurationShow_Timer();

    // --- DeskWindow
    void ApplyOnTop() override;
    void SetUserInitialsBox(const QString &initials) override;
    void SetPositionTwips(double top, double left) override;
    QString RunSetup() override;
    void FillClientList(const QStringList &entries) override;
    void FillLanguageList(const QStringList &shortNames) override;
    void DisablePrintWithoutPrinter() override;
    void ShowCaller(const CallerDetails &caller) override;
    void ShowUnknownCaller() override;
    Answer ShowMessage(const QString &title, const QString &text, Buttons buttons = Buttons::Ok) override;
    void ShowSubtitle(const QString &text, int seconds, int fontSize) override;
    bool SubtitleBusy() const override;
    void HideWindow() override;
    void MakeRingingWindow(bool translucent) override;
    void StopRingingTimers() override;
    void StartDurationTimer() override;
    void SelectClientByMSN(const QString &msn) override;

    // --- client display (frmArdenaClient.cpp)
    QLabel *frmYouveBeen = nullptr; // captions of the two answer boxes
    QLabel *frmTheCaller = nullptr;
    std::array<std::vector<QString>, 3> MsgAddresses; // address of entry i of lstMessages(type)
    void ShowClient(const ClientDisplay &client);
    void ShowInfos(const QString &impInfo, const QString &info);
    void SetTypeBox(int type, int state);
    void lstMessages_Click(int type);
    void chkMsgType_Click(int type);
    void cmdButtonShift_Click();
    void txtInfos_DblClick();
    void txtUserInitials_Change();
    void cmdPreview_Click();
    // Sends the call's message (frmArdenaSendAction.cpp); a full send ends the call and the program.
    void cmdSend_Click();
    // "Save for later use": stores the message without sending it (frmArdenaSaveForLater.cpp).
    void mnuSave_Click();
    // The window's inputs for the send logic.
    SendInputs CurrentSendInputs() const;
    // After the master unlock: the configuration menus on, the unlock off,
    // the master login in the status bar (frmArdenaUnlock.cpp).
    void UnlockConfiguration();
    // Runs the client's extended button (frmArdenaButtons.cpp).
    void cmdExtbutton_Click(int index);
    // What the window holds for the template expansion, and its language.
    CallInputs CurrentCallInputs() const;
    int CurrentLangID() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    SendParts &sendParts();
    SendMessage &sendLogic();
    // The records of a close without sending: what became of a note whose
    // storing went unanswered, the caller (withCaller: the close box, not
    // "Exit") and the end of the answered call; one box names what the
    // database did not take.
    void recordClosing(bool withCaller);
    void buildFrames(QWidget *client);
    void buildCallerFrame(QWidget *client);
    void buildMessageFrame(QWidget *client);
    void buildSendFrame(QWidget *client);
    void buildMenus();
    void buildStatusBar();
    void buildTimers();
    // The window's size for its page of the given height: within the screen, scrolling where it is smaller.
    void fitToScreen(int clientHeightTwips);
    void showDateAndTime();
    void openDialog(const QString &formName, const std::function<void()> &afterwards = {});
    void savePosition();
    void wireClientDisplay();
    void wireButtons();
    void showRecipients(const ClientDisplay &client);
    void showButtons(const ClientDisplay &client);

    const bool m_fullLayout;
    QWidget *m_client = nullptr; // the page on which the frames stand
    std::unique_ptr<CallLifeCycle> m_calls;
    std::shared_ptr<SendParts> m_send; // made on the first send, kept for the window's life
    bool m_ended = false;
    bool m_endAfterSend = false; // the program was ended while a send ran
    // Set when the close's first statement found the server gone: the close
    // tries no further logon (each would wait its full limit) and names what
    // it did not store.
    QString m_closeServerGone;
    bool m_shown = false; // the window has been on the screen: its place is worth keeping
};
