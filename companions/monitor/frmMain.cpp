// frmMain: the line monitor's window: one frame per line with its state, start-up, events, tray menu and end.
#include "companions/monitor/frmMain.h"

#include "common/ComputerName.h"
#include "common/IniFile.h"
#include "common/db/Error.h"
#include "common/db/TapiServerHost.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/StoredPlace.h"
#include "common/gui/WindowPlacement.h"
#include "common/gui/WindowTransparency.h"
#include "companions/monitor/LineGrid.h"
#include "companions/monitor/LineNumber.h"
#include "companions/monitor/frmAbout.h"
#include "companions/monitor/frmSettings.h"
#include "companions/tray/frmSysTray.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ToolWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <map>

namespace monitor {

namespace {
// Used in both directions: px divides when placing the window, and EndProgram multiplies when
// writing the place back. A stored 1000 twips therefore returns as 990, because 1000 / 15 = 66 and
// 66 × 15 = 990.
constexpr int TwipsPerPixel = 15;
constexpr int px(int twips) { return twips / TwipsPerPixel; }
// The same port serves both the lasting connection and the short FindLocalLine logon.
constexpr int TapiPort = 7202;
const QString caption = QStringLiteral("Ardena II Monitor");

// The monitor's picture in the notification area: a green line lamp.
QIcon TrayIcon()
{
    // The icon is drawn at run time on a 48-pixel transparent square: a rounded blue tile with a
    // green disc centred at 24, 24 (12 + 24 / 2).
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(60, 107, 174));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(2, 2, 44, 44, 8, 8);
    painter.setBrush(QColor(0, 255, 0));
    painter.drawEllipse(12, 12, 24, 24);
    return QIcon(picture);
}
} // namespace

// settings starts with an empty path, and Form_Load replaces it with the real ini file. execDialog
// runs dialogs modally by default, and tests swap it so they can answer for the user.
frmMain::frmMain(ApplicationFactory factory, QWidget *parent)
    : QWidget(parent, ToolWindowFlags),
      settings(QString()), eApp(std::move(factory)), execDialog([](QDialog &d) { return d.exec(); })
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(caption);
    // The frames lie on a page that scrolls where the screen is smaller than the grid.
    const QSize empty = WindowSize(0, 1);
    // WindowSize(0, 1) is the size of an empty grid. The returned page must exist before
    // ensureElement, which places every frame on it.
    page_ = FitDesignWithinScreen(this, QSize(px(empty.width()), px(empty.height())));
    // Element 0 is made here as the unshown template, so line positions 1 and up map straight to
    // vector indexes.
    ensureElement(0);
    // The handlers are in place before Form_Load creates eApp, so they are set before eApp can
    // deliver any event.
    eApp.SetHandlers({[this](CallEvent e, const CallInfo &c) { eApp_OnCall(e, c); },
                      [this] { eApp_OnDisconnect(); }, [this] { eApp_OnReconnect(); }});
}

// Either the tray form is still held, or EndProgram handed it to endedTray_. The QPointer becomes
// null if deleteLater already ran, and deleting null does nothing.
frmMain::~frmMain()
{
    delete m_frmSysTray;
    delete endedTray_;
}

// Always returns false, so Form_Load can return fail(...) in one step once the program has been
// ended.
bool frmMain::fail(const QString &text)
{
    MessageBox::show(this, caption, text);
    EndProgram();
    return false;
}

// The order matters. Settings come first because every later step reads them. The tray form exists
// before any failure can end the program. loadedPosition_ is taken at once, so an early fail
// writes no place back unless the window moved.
bool frmMain::Form_Load()
{
    state.iniFilePath = IniFilePath();
    settings = MonitorSettings(state.iniFilePath);

    m_frmSysTray = new frmSysTray(TrayIcon());
    connect(m_frmSysTray, &frmSysTray::MenuClick, this, &frmMain::m_frmSysTray_MenuClick);
    connect(m_frmSysTray, &frmSysTray::SysTrayDoubleClick, this, &frmMain::m_frmSysTray_SysTrayDoubleClick);
    connect(m_frmSysTray, &frmSysTray::SysTrayMouseDown, this, &frmMain::m_frmSysTray_SysTrayMouseDown);
    m_frmSysTray->AddMenuItem(QStringLiteral("&Open Ardena II Monitor..."), QStringLiteral("open"), true);
    m_frmSysTray->AddMenuItem(QStringLiteral("-"), QString(), false);
    m_frmSysTray->AddMenuItem(QStringLiteral("Settings..."), QStringLiteral("settings"), false);
    m_frmSysTray->AddMenuItem(QStringLiteral("About..."), QStringLiteral("about"), false);
    m_frmSysTray->AddMenuItem(QStringLiteral("-"), QString(), false);
    m_frmSysTray->AddMenuItem(QStringLiteral("&Close"), QStringLiteral("close"), false);
    m_frmSysTray->SetToolTip(caption);

    state.savedTop = settings.Top();
    state.savedLeft = settings.Left();
    // The stored values are twips; a saved Left of 1500 puts the window at x = 100.
    move(px(state.savedLeft), px(state.savedTop));
    loadedPosition_ = pos();

    const QString sqlHost = settings.SqlServer();
    // No SQL server in the settings means no configuration, and the program ends before any
    // database or telephony work.
    if (sqlHost.isEmpty())
        return fail(QStringLiteral("Configuration cannot be found!\r\nMake sure Ardena II is set up correctly."));
    try {
        state.tapiServerHost = db::ReadTapiServerHost(sqlHost, state.iniFilePath);
    } catch (const db::Error &e) {
        return fail(QStringLiteral("Error #") + QString::number(e.number()) + QStringLiteral("\r\n") + e.description());
    }

    // The failing HRESULT goes into the message as a signed decimal, so failure codes appear as
    // negative numbers.
    const HRESULT created = eApp.Create();
    if (FAILED(created))
        return fail(QStringLiteral("Error #") + QString::number(created) +
                    QStringLiteral("\r\nThe telephony library could not be loaded."));
    if (FAILED(eApp.Connect(state.tapiServerHost, TapiPort, settings.TapiUser(), settings.TapiPassword())))
        return fail(QStringLiteral("Cannot connect to TAPI server on '") + state.tapiServerHost +
                    QStringLiteral("'!\r\nPlease check your settings!\r\n\r\nYou can change the TAPI server host in "
                                   "Ardena II, under Configuration -> Other settings -> TAPI server host."));

    // The user for this logon is the computer name. If no line is found, startup still goes on,
    // and the about box reports it.
    state.localLine = eApp.FindLocalLine(state.tapiServerHost, TapiPort, GetComputerNameString(),
                                         settings.LocalLinePassword());
    // CreateLines sets the final window size first, because placeOnScreen needs that size to keep
    // the whole window on the screen.
    CreateLines();
    placeOnScreen();

    const bool onTop = settings.OnTop();
    // The dialog is built now so its controls match the saved values. The explicit SetOnTop and
    // SetTransparency calls apply those values even when a control did not change and so sent no
    // signal.
    settingsDialog = new frmSettings(*this);
    settingsDialog->chkOnTop->setChecked(onTop);
    SetOnTop(onTop);
    const int alpha = settings.Transparency();
    settingsDialog->sldTransp->setValue(alpha);
    SetTransparency(alpha);
    return true;
}

void frmMain::ensureElement(int i)
{
    // Grows all four vectors together up to index i and leaves existing elements alone, so a
    // smaller i does nothing. New widgets stay hidden until CreateLines shows them.
    while (int(frmMSN.size()) <= i) {
        const int k = int(frmMSN.size());
        auto *frame = new QGroupBox(page_);
        frame->setObjectName(QStringLiteral("frmMSN_%1").arg(k));
        frame->resize(px(2175), px(900));
        frame->hide();
        auto *button = new QPushButton(frame);
        button->setObjectName(QStringLiteral("cmdMSN_%1").arg(k));
        button->setAutoDefault(true); // Return presses the button that has the focus
        button->resize(px(1935), px(300));
        button->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));
        button->setAutoFillBackground(true);
        button->hide();
        auto *text = new QLineEdit(frame);
        text->setObjectName(QStringLiteral("txtMSN_%1").arg(k));
        text->resize(px(1935), px(285));
        text->setFont(QFont(QStringLiteral("Courier New"), 8));
        text->setReadOnly(true);
        text->hide();
        auto *timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("tmrBlink_%1").arg(k));
        timer->setInterval(350);
        // The template gets no click or blink connection. k is captured by value, so each lambda
        // keeps its own position.
        if (k > 0) {
            connect(button, &QPushButton::clicked, this, [this, k] { cmdMSN_Click(k); });
            connect(timer, &QTimer::timeout, this, [this, k] { tmrBlink_Timer(k); });
        }
        frmMSN.push_back(frame);
        cmdMSN.push_back(button);
        txtMSN.push_back(text);
        tmrBlink.push_back(timer);
    }
}

void frmMain::CreateLines()
{
    state.linesPerColumn = settings.LinesPerColumn();
    const int perColumn = state.linesPerColumn;
    // A call goes on through the rebuild: each line keeps its state and call
    // text, found by its number, since the lines may come in another order.
    struct Kept {
        int state;
        QString text;
    };
    std::map<QString, Kept> kept;
    // The old state and text are taken before the arrays are overwritten, keyed by number. Going
    // from the last position down to 1 means that, for a duplicated number, the lowest position's
    // entry wins.
    for (int k = state.lineCount; k >= 1; --k)
        kept[state.lineNumbers[k]] = {state.lineState[k], txtMSN[k]->text()};
    int i = 1;
    const std::vector<LineInfo> lines = eApp.Lines();
    for (const LineInfo &line : lines) {
        // Lines past MaxLines are neither shown nor opened.
        if (i > MaxLines)
            break; // the arrays end here
        const auto before = kept.find(line.number);
        // For example, if "201" was Connected at position 3 and now comes first, position 1 keeps
        // Connected and its call text. A number not seen before starts Idle with an empty text.
        const Kept now = before != kept.end() ? before->second : Kept{Idle, QString()};
        if (before != kept.end())
            kept.erase(before); // a second position of the same number starts idle
        state.lineNumbers[i] = line.number;
        state.lineState[i] = now.state;
        ensureElement(i);
        // lineNumbers keeps the raw text, while the button and the alternative-name lookup use the
        // normalised number, the same key frmSettings saves under.
        const QString number = NormalisedNumber(line.number);
        frmMSN[i]->setTitle(settings.AlternativeName(number, line.displayName));
        const QPoint at = FramePosition(i, perColumn);
        frmMSN[i]->move(px(at.x()), px(at.y()));
        frmMSN[i]->show();
        cmdMSN[i]->setText(number);
        cmdMSN[i]->move(px(100), px(200));
        showState(i, now.state);
        cmdMSN[i]->show();
        txtMSN[i]->setText(now.text);
        txtMSN[i]->move(px(100), px(500));
        txtMSN[i]->show();
        // Each rebuild opens every line again, including the rebuild after the settings dialog,
        // and the result is not checked.
        eApp.OpenLine(i);
        ++i;
    }
    // lineCount becomes the number of positions actually filled, which WindowSize and frmSettings
    // both rely on.
    state.lineCount = i - 1;
    const QSize size = WindowSize(state.lineCount, perColumn);
    FitDesignWithinScreen(this, QSize(px(size.width()), px(size.height())));
}

void frmMain::showState(int index, int lineState)
{
    // As the call events show it: a ringing line blinks from green.
    if (lineState == Offering)
        tmrBlink[index]->start();
    else
        tmrBlink[index]->stop();
    // Dialing shows yellow and Connected shows red; every other state, Offering included, starts
    // green, and the timer then alternates the colour.
    setBackColor(index, lineState == Dialing ? Yellow : lineState == Connected ? Red : Green);
}

void frmMain::setBackColor(int index, const QColor &colour)
{
    // The colour lives in the Button palette role, and BackColor reads that same role, so the
    // blink timer sees exactly what was last set.
    QPalette palette = cmdMSN[index]->palette();
    palette.setColor(QPalette::Button, colour);
    cmdMSN[index]->setPalette(palette);
}

QColor frmMain::BackColor(int index) const
{
    return cmdMSN[index]->palette().color(QPalette::Button);
}

void frmMain::eApp_OnCall(CallEvent event, const CallInfo &call)
{
    // Nothing comes back when the event changes no shown line, and then no widget is touched.
    const std::optional<LineChange> change = ApplyCallEvent(state, event, call);
    if (!change)
        return;
    const int i = change->index;
    if (change->blink)
        tmrBlink[i]->start();
    else
        tmrBlink[i]->stop();
    // Without a colour, the current one stays, so a blinking button keeps its phase.
    if (change->colour)
        setBackColor(i, *change->colour);
    txtMSN[i]->setText(change->text);
}

void frmMain::tmrBlink_Timer(int index)
{
    // Each 350 ms tick derives the next colour from the current one, so a ringing line alternates
    // for as long as the timer runs.
    setBackColor(index, BlinkColour(BackColor(index)));
}

void frmMain::cmdMSN_Click(int index)
{
    // Failures are passed over: the grid follows the events that result.
    const ClickAction action = ActionFor(state, index);
    if (action.kind == ClickAction::Call)
        eApp.MakeCall(action.line, action.number);
    else if (action.kind == ClickAction::PickUp)
        eApp.RedirectActiveCall(action.line, action.number);
}

void frmMain::eApp_OnDisconnect()
{
    m_frmSysTray->ShowBalloonTip(
        QStringLiteral("You will not get notified about incoming calls\r\nuntil the TAPI server is availible again!"),
        QStringLiteral("Ardena II Monitor - TAPI server disconnected!"), 2, 30000);
}

void frmMain::eApp_OnReconnect()
{
    m_frmSysTray->ShowBalloonTip(
        QStringLiteral("Connection to TAPI server re-established!\r\nYou will get notified about incoming calls now!"),
        QStringLiteral("Ardena II Monitor - TAPI server connected!"), 1, 30000);
}

void frmMain::SetOnTop(bool onTop)
{
    // Changing a window flag hides a visible Qt window. Returning early avoids that when nothing
    // changes, and the show() below restores visibility only if the window was showing.
    if (IsOnTop() == onTop)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (visible)
        show();
}

bool frmMain::IsOnTop() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void frmMain::SetTransparency(int alpha)
{
    // alpha_ is kept so that a settings dialog rebuilt after a close-box dismissal starts from the
    // live value.
    alpha_ = alpha;
    SetWindowTransparency(this, alpha);
}

void frmMain::showInFront()
{
    show();
    raise();
    activateWindow();
}

void frmMain::m_frmSysTray_MenuClick(int, const QString &sKey)
{
    if (sKey == QLatin1String("open")) {
        showInFront();
    } else if (sKey == QLatin1String("settings")) {
        // The dialog may have been discarded by its close box. It is then rebuilt from the live
        // top-most flag and alpha, because those changes applied at once even though nothing was
        // saved.
        if (!settingsDialog) {
            settingsDialog = new frmSettings(*this);
            settingsDialog->chkOnTop->setChecked(IsOnTop());
            settingsDialog->sldTransp->setValue(alpha_);
        }
        // Only a successful Save accepts the dialog; the close box rejects it.
        if (execDialog(*settingsDialog) != QDialog::Accepted) {
            // Closed with its close box: discarded, made anew next time.
            settingsDialog->deleteLater();
            settingsDialog = nullptr;
        }
        // The grid is rebuilt either way, so saved lines per column and names take effect; after a
        // cancel it simply reflects the stored settings.
        CreateLines();
        // The grid may have grown: the whole window stays on the screen.
        PlaceOnScreen(this, pos());
        raise();
    } else if (sKey == QLatin1String("about")) {
        // The about box lives on the stack, so it and its reference to state end right after the
        // modal run.
        frmAbout about(state, this);
        execDialog(about);
        raise();
    } else if (sKey == QLatin1String("close")) {
        EndProgram();
    }
}

void frmMain::m_frmSysTray_SysTrayDoubleClick(int)
{
    showInFront();
}

void frmMain::m_frmSysTray_SysTrayMouseDown(int eButton)
{
    if (eButton == 2)
        m_frmSysTray->ShowMenu();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Set by EndProgram just before its close(), so this time the close really goes through.
    if (ending_) {
        event->accept();
        return;
    }
    // The close box only hides the window; the monitor runs on in the tray.
    hide();
    // Ignoring the event keeps the widget alive and hidden.
    event->ignore();
}

void frmMain::placeOnScreen()
{
    // Sized by CreateLines now. A stored place partly or wholly off the
    // screens moves just enough to show the whole window, and the end writes
    // back the place shown.
    const QPoint stored(px(state.savedLeft), px(state.savedTop));
    PlaceAtStoredEdges(this, state.savedTop, state.savedLeft, QPoint(px(105), px(105)));
    loadedPosition_ = pos();
    // If placement had to move the window off its stored place, for example from partly off the
    // screens, the end writes back the shown place even though the user never moved it.
    storedPlaceReplaced_ = pos() != stored;
}

void frmMain::EndProgram()
{
    // A second call, such as one after fail has already ended the program, does nothing.
    if (ended_)
        return;
    // The place is written back only if it changed. For example, a window at (100, 50) stores Left
    // 1500 and Top 750 twips.
    if (pos() != loadedPosition_ || storedPlaceReplaced_) {
        state.savedTop = pos().y() * TwipsPerPixel;
        state.savedLeft = pos().x() * TwipsPerPixel;
        settings.SavePosition(state.savedTop, state.savedLeft);
    }
    // "&Close" is chosen in the tray form's own menu, which is still
    // delivering the choice: the form may only go once that is over.
    if (m_frmSysTray) {
        m_frmSysTray->Unload();
        m_frmSysTray->deleteLater();
        endedTray_ = m_frmSysTray;
        m_frmSysTray = nullptr;
    }
    // Once eApp's events stop, m_frmSysTray is already null, and the disconnect and reconnect
    // handlers that use it can no longer be reached.
    eApp.Dispose();
    // Must be set before close(), or closeEvent would only hide the window.
    ending_ = true;
    close();
    ended_ = true;
    // Ends the event loop if one is running. Before the loop starts, callers see the end through
    // Form_Load's false or through Ended().
    QCoreApplication::exit(0);
}

} // namespace monitor
