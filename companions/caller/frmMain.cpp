// frmMain: start-up of the bridge, its event log and status bar, tray menu and end.
#include "companions/caller/frmMain.h"

#include "common/IniFile.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/WindowPlacement.h"
#include "common/db/Error.h"
#include "common/db/TapiServerHost.h"
#include "companions/caller/CallerSettings.h"
#include "companions/tray/frmSysTray.h"
#include "platform/gui/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Ardena II Caller");

// Integer division truncates: 7935 twips give 529 pixels, 4000 give 266, 120 give 8.
constexpr int Px(int twips)
{
    return twips / 15;
}

} // namespace

// m_processEnd ends the event loop with code 0; EndProcess calls it only when it is set.
frmMain::frmMain(const QString &programFolder, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_bridge(programFolder), m_processEnd([] { QCoreApplication::exit(0); })
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kTitle);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Read-only stops typing, but AppendLog's cursor inserts still write.
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    stbInfos = new QStatusBar(this);
    stbInfos->setObjectName(QStringLiteral("stbInfos"));
    stbInfos->setSizeGripEnabled(false);
    // Panel widths in twips, 266, 96 and 160 pixels after Px.
    const int widths[3] = {4000, 1440, 2400};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(stbInfos);
        m_panels[i]->setObjectName(QStringLiteral("stbInfosPanel%1").arg(i + 1));
        m_panels[i]->setFixedWidth(Px(widths[i]));
        stbInfos->addWidget(m_panels[i]);
    }

    auto *layout = new QVBoxLayout(this);
    // No bottom margin, so the status bar sits on the window's lower edge; 8 pixels elsewhere and
    // between the two widgets.
    layout->setContentsMargins(Px(120), Px(120), Px(120), 0);
    layout->setSpacing(Px(120));
    layout->addWidget(Text1, 1);
    layout->addWidget(stbInfos);
    FitDesignWithinScreen(this, QSize(Px(7935), Px(4920)));

    connect(&m_bridge, &CallBridge::AppendLog, this, &frmMain::AppendLog);
    connect(&m_bridge, &CallBridge::StatusText, this, &frmMain::SetPanel);
    // Balloons that come before the tray form exists or after EndProgram cleared it are dropped.
    connect(&m_bridge, &CallBridge::ShowBalloonTip, this,
            [this](const QString &message, const QString &title, int icon, qint64 timeOut) {
                if (m_frmSysTray)
                    m_frmSysTray->ShowBalloonTip(message, title, icon, timeOut);
            });
}

frmMain::~frmMain()
{
    delete m_frmSysTray;
    delete m_endedTray;
}

bool frmMain::Form_Load()
{
    // Read once here; the settings and the TAPI host lookup both use this path.
    m_iniFilePath = IniFilePath();

    // Checked before the tray form exists and before any connection, so this end goes straight to
    // EndProcess.
    if (!m_bridge.DeskProgramExists()) {
        MessageBox::show(nullptr, QString(),
                         QStringLiteral("ardena.exe was not found!\r\n"
                                        "Ardena II Caller cannot work without the main program!"));
        EndProcess();
        return false;
    }

    m_frmSysTray = new frmSysTray();
    connect(m_frmSysTray, &frmSysTray::MenuClick, this, &frmMain::m_frmSysTray_MenuClick);
    connect(m_frmSysTray, &frmSysTray::SysTrayDoubleClick, this, &frmMain::m_frmSysTray_SysTrayDoubleClick);
    connect(m_frmSysTray, &frmSysTray::SysTrayMouseDown, this, &frmMain::m_frmSysTray_SysTrayMouseDown);
    m_frmSysTray->AddMenuItem(QStringLiteral("&Open Ardena II Caller..."), QStringLiteral("open"), true);
    m_frmSysTray->AddMenuItem(QStringLiteral("-"), QString(), false);
    m_frmSysTray->AddMenuItem(QStringLiteral("Switch 'Do not disturb'-mode"), QStringLiteral("dnd"), false);
    m_frmSysTray->AddMenuItem(QStringLiteral("&Close"), QStringLiteral("close"), false);
    m_frmSysTray->SetToolTip(kTitle);

    // The window stays hidden until the tray's open item or a double click shows it.
    hide();

    const CallerSettings settings = ReadCallerSettings(m_iniFilePath);
    if (settings.sqlServer.isEmpty()) {
        MessageBox::show(nullptr, kTitle,
                         QStringLiteral("Configuration cannot be found!\r\n"
                                        "Make sure Ardena II is set up correctly."));
        EndProgram();
        return false;
    }

    try {
        // ReadTapiServerHost may throw db::Error; both error kinds end the program through
        // ShowUnhandledError.
        const QString host = db::ReadTapiServerHost(settings.sqlServer, m_iniFilePath);
        // The banner is written before Connect, so even a failed connection leaves it in the log.
        AppendLog(CallBridge::BannerLine());
        if (!m_bridge.Connect(host, settings.tapiUser, settings.tapiPass)) {
            MessageBox::show(nullptr, kTitle, CallBridge::ConnectFailureText(host));
            EndProgram();
            return false;
        }
        // Order matters: lines open only on a connected Application, and ReportConnected needs the
        // first line, so a throw in either skips the status texts.
        m_bridge.OpenLines();
        m_bridge.ReportConnected();
    } catch (const db::Error &e) {
        ShowUnhandledError(e.number(), e.description());
        return false;
    } catch (const BridgeError &e) {
        ShowUnhandledError(e.number(), e.description());
        return false;
    }
    // True only when connected, every line opened and the state reported.
    return true;
}

void frmMain::ShowUnhandledError(qint32 number, const QString &description)
{
    // For example number 429 gives "Run-time error '429':", a blank line, then the description.
    MessageBox::show(nullptr, kTitle,
                     QStringLiteral("Run-time error '") + QString::number(number) + QStringLiteral("':\r\n\r\n") +
                         description);
    EndProgram();
}

void frmMain::EndProgram()
{
    // Only the first call finds the tray form; later calls skip straight to Dispose, which then
    // does nothing.
    if (m_frmSysTray) {
        m_frmSysTray->Unload();
        // A menu choice may be what ends the program: the form goes once its event is over.
        m_frmSysTray->deleteLater();
        m_endedTray = m_frmSysTray;
        m_frmSysTray = nullptr;
    }
    // The bridge is disposed before the window closes, so no event arrives while the program ends.
    m_bridge.Dispose();
    // Lets closeEvent accept this close instead of just hiding the window.
    m_unloading = true;
    close();
    EndProcess();
}

void frmMain::EndProcess()
{
    // m_ended records the end even when m_processEnd is empty.
    m_ended = true;
    if (m_processEnd)
        m_processEnd();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window; the end of the program closes it.
    if (!m_unloading) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
}

void frmMain::ShowMainWindow()
{
    // Centred only on the first show; later shows keep the window where it was left.
    if (!m_centred) {
        m_centred = true;
        CentreOnScreen(this);
    }
    show();
    // raise and activateWindow bring a window already shown behind others to the front.
    raise();
    activateWindow();
}

void frmMain::m_frmSysTray_MenuClick(int, const QString &sKey)
{
    // The keys are those given to AddMenuItem in Form_Load; the separator's empty key matches
    // none.
    if (sKey == QLatin1String("open")) {
        ShowMainWindow();
    } else if (sKey == QLatin1String("dnd")) {
        // The tooltip follows the new state returned by the switch.
        if (m_bridge.SwitchDndMode())
            m_frmSysTray->SetToolTip(QStringLiteral("Ardena II Caller ('Do not disturb'-mode enabled!)"));
        else
            m_frmSysTray->SetToolTip(kTitle);
    } else if (sKey == QLatin1String("close")) {
        EndProgram();
    }
}

void frmMain::m_frmSysTray_SysTrayDoubleClick(int)
{
    ShowMainWindow();
}

void frmMain::m_frmSysTray_SysTrayMouseDown(int eButton)
{
    // Only the right button opens the menu; a double click is handled separately.
    if (eButton == frmSysTray::vbRightButton)
        m_frmSysTray->ShowMenu();
}

void frmMain::AppendLog(const QString &line)
{
    // A copy of the cursor is moved to the end, so the append does not depend on any selection;
    // setting it back scrolls the new line into view.
    QTextCursor end = Text1->textCursor();
    end.movePosition(QTextCursor::End);
    // The line end is added here because the signal's lines come without one.
    end.insertText(line + QLatin1Char('\n'));
    Text1->setTextCursor(end);
}

frmSysTray *frmMain::trayForm() const
{
    return m_frmSysTray;
}

QString frmMain::LogText() const
{
    return Text1->toPlainText();
}

void frmMain::SetPanel(int panel, const QString &text)
{
    // Panel numbers outside 1 to 3 are ignored rather than indexing past the array.
    if (panel >= 1 && panel <= 3)
        m_panels[panel - 1]->setText(text);
}

QString frmMain::PanelText(int panel) const
{
    // Out-of-range panel numbers give an empty text.
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}
