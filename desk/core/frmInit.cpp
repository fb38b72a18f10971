// frmInit: the first-run set-up: the database host, and the import of the databases when the server has none.
#include "desk/core/frmInit.h"

#include "common/IniFile.h"
#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/core/SetupImport.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"
#include "desk/mail/frmMailSendDialog.h"
#include "platform/gui/MessageBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// The caption shared by most of the set-up's message boxes. The missing-dump message uses its own
// caption.
const QString initTitle = QStringLiteral("Ardena II initialization");

// Verdana at the given size. The welcome page uses 9 pt bold for the heading and 8.25 pt bold for
// the user line.
QFont verdana(double points, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A word-wrapped label aligned top-left at a twips rectangle, used both for short captions and for
// the long explanatory texts.
QLabel *text(QWidget *parent, const QString &caption, QRect twips)
{
    auto *label = new QLabel(caption, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(twips);
    return label;
}

// Sets the object name and returns the same pointer typed as W, so a widget can be built and named
// in one expression.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// Both tabs are built before Form_Load, because Form_Load writes into the host box and the user
// label.
frmInit::frmInit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("Ardena II - Initialization"));
    // The import reads its dump files from this sql folder beside the executable.
    SqlDir = QCoreApplication::applicationDirPath() + QStringLiteral("/sql");

    SSTab1 = named(new QTabWidget(this), "SSTab1");
    SSTab1->setGeometry(TwipsRect(120, 120, 6975, 4695));
    SSTab1->addTab(buildWelcome(), QStringLiteral("Welcome"));
    SSTab1->addTab(buildServer(), QStringLiteral("MySQL server"));
    // Centred on the screen: the set-up has no owner.
    FitDialogOnScreen(this, QSize(Px(7215), Px(4935)));
    ReturnPressesButton(this);
    // Return goes on from the welcome page: the focus on "continue >>", not on the tabs.
    cmdCont1->setFocus();
    Form_Load();
}

frmInit::~frmInit() = default;

QWidget *frmInit::buildWelcome()
{
    auto *tab = new QWidget;
    QLabel *heading = text(tab, QStringLiteral("Welcome to Ardena II"), TwipsRect(240, 240, 6375, 300));
    heading->setFont(verdana(9, true));
    lblUserName = named(text(tab, QString(), TwipsRect(240, 600, 6375, 255)), "lblUserName");
    lblUserName->setFont(verdana(8.25, true));
    text(tab,
         QStringLiteral("If you want to configure Ardena II for another user, please cancel the initialization process "
                        "now and start it again by clicking on Ardena II in your start menu!"),
         TwipsRect(240, 960, 6375, 660));
    text(tab,
         QStringLiteral("You must set up your installation of Ardena II before you can use this program. Please make "
                        "sure there is a MySQL server running either on this machine or a computer in your local "
                        "network. How to obtain a MySQL server free of charge and how to set it up is described on "
                        "https://mariadb.org/."),
         TwipsRect(240, 1740, 6375, 1320));
    cmdCont1 = named(new QPushButton(QStringLiteral("&continue >>"), tab), "cmdCont1");
    cmdCont1->setGeometry(TwipsRect(4920, 3600, 1695, 375));
    cmdCont1->setDefault(true);
    connect(cmdCont1, &QPushButton::clicked, this, &frmInit::cmdCont1_Click);
    return tab;
}

QWidget *frmInit::buildServer()
{
    // The root password, the two options and the initialize button start disabled. Only
    // showImportState enables them, after a check finds a server without the databases.
    auto *tab = new QWidget;
    Label3 = named(text(tab, QStringLiteral("MySQL server host:"), TwipsRect(240, 360, 1800, 255)), "Label3");
    txtMySQLHost = named(new QLineEdit(tab), "txtMySQLHost");
    txtMySQLHost->setGeometry(TwipsRect(2040, 300, 3000, 345));
    cmdCheckMySQL = named(new QPushButton(QStringLiteral("chec&k"), tab), "cmdCheckMySQL");
    cmdCheckMySQL->setGeometry(TwipsRect(5160, 285, 1455, 375));
    connect(cmdCheckMySQL, &QPushButton::clicked, this, &frmInit::cmdCheckMySQL_Click);

    auto *line = new QFrame(tab);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(TwipsRect(240, 900, 6375, 30));

    Label4 = named(text(tab, QStringLiteral("root password:"), TwipsRect(240, 1200, 1800, 255)), "Label4");
    txtMySQLRootPW = named(new QLineEdit(tab), "txtMySQLRootPW");
    txtMySQLRootPW->setEchoMode(QLineEdit::Password);
    txtMySQLRootPW->setGeometry(TwipsRect(2040, 1140, 3000, 345));
    const QString options[] = {QStringLiteral("Create empty database"),
                               QStringLiteral("Create database with demonstration data (recommendend for new users)")};
    // Both option buttons get the same object name. The index property tells them apart, and
    // optCreateDB[1] asks for demonstration data.
    for (int i = 0; i < 2; ++i) {
        auto *option = named(new QRadioButton(options[i], tab), "optCreateDB");
        option->setProperty("index", i);
        option->setGeometry(TwipsRect(240, 1680 + i * 360, 6375, 315));
        optCreateDB.push_back(option);
    }
    // The empty database is the preselected choice.
    optCreateDB[0]->setChecked(true);
    cmdInitMySQL = named(new QPushButton(QStringLiteral("&initialize"), tab), "cmdInitMySQL");
    cmdInitMySQL->setGeometry(TwipsRect(5160, 2580, 1455, 375));
    connect(cmdInitMySQL, &QPushButton::clicked, this, &frmInit::cmdInitMySQL_Click);
    for (QWidget *w : {static_cast<QWidget *>(Label4), static_cast<QWidget *>(txtMySQLRootPW),
                       static_cast<QWidget *>(optCreateDB[0]), static_cast<QWidget *>(optCreateDB[1]),
                       static_cast<QWidget *>(cmdInitMySQL)})
        w->setEnabled(false);
    return tab;
}

void frmInit::Form_Load()
{
    // iniFilePath falls back to IniFilePath() when empty, and the host falls back to localhost
    // when the file has no SQLServer value.
    txtMySQLHost->setText(ReadIniValue(iniFilePath.isEmpty() ? IniFilePath() : iniFilePath, QStringLiteral("ardena"),
                                       QStringLiteral("SQLServer"), QStringLiteral("localhost")));
    lblUserName->setText(QStringLiteral("Current user: ") + currentUserName);
}

void frmInit::cmdCont1_Click()
{
    SSTab1->setCurrentIndex(1);
    txtMySQLHost->setFocus(); // what the user does next there
}

// There are three outcomes. Connected shows the message and closes the window as done.
// NotInitialized shows the message and switches to the import controls. Any other result only
// shows the message, and the host stays editable.
void frmInit::cmdCheckMySQL_Click()
{
    const QString host = txtMySQLHost->text();
    const SetupImport::Check check = SetupImport::CheckHost(host);
    const QString message = SetupImport::CheckMessage(check, host);
    if (check.result == SetupImport::CheckResult::Connected) {
        MessageBox::show(this, QString(), message);
        unloadDone();
        return;
    }
    MessageBox::show(this, initTitle, message);
    if (check.result == SetupImport::CheckResult::NotInitialized)
        showImportState();
}

void frmInit::showImportState()
{
    // The host controls are locked, so the import runs against the host that was just checked.
    for (QWidget *w : {static_cast<QWidget *>(Label3), static_cast<QWidget *>(txtMySQLHost),
                       static_cast<QWidget *>(cmdCheckMySQL)})
        w->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(Label4), static_cast<QWidget *>(txtMySQLRootPW),
                       static_cast<QWidget *>(optCreateDB[0]), static_cast<QWidget *>(optCreateDB[1]),
                       static_cast<QWidget *>(cmdInitMySQL)})
        w->setEnabled(true);
    txtMySQLRootPW->setFocus(); // the host box it came from is off now
}

void frmInit::cmdInitMySQL_Click()
{
    // A second click while the dumps run (the window stays responsive) is ignored.
    if (importing_)
        return;
    // stopImport_ is reset, so a stop confirmed in an earlier run does not end this one.
    importing_ = true;
    stopImport_ = false;
    cmdInitMySQL->setEnabled(false);
    const QString host = txtMySQLHost->text();
    // The progress callback makes the send dialog on its first call and reuses it afterwards. Both
    // callbacks pump events, which is why a close can arrive during the import. The second
    // callback stops the import once it returns false, after the user confirms closing.
    const SetupImport::Import import = SetupImport::ImportDumps(
        host, txtMySQLRootPW->text(), optCreateDB[1]->isChecked(), SqlDir,
        [this](const QString &status, int percent, const QString &percentText) {
            if (!progress_)
                progress_ = new frmMailSendDialog(this);
            progress_->show();
            progress_->lblStatus->setText(status);
            progress_->pgbEmailSendPercent->setValue(percent);
            progress_->lblEmailSendPercent->setText(percentText);
            QCoreApplication::processEvents();
        },
        [this] {
            QCoreApplication::processEvents();
            return !stopImport_;
        });
    // progress_ exists only if the import reported progress at least once.
    if (progress_)
        progress_->hide();
    importing_ = false;
    cmdInitMySQL->setEnabled(true);
    // Initialized clears the root password and closes as done. DumpMissing keeps the window open.
    // The other results show their message, and they close the window only if the user asked to
    // stop during the import.
    switch (import.result) {
    case SetupImport::ImportResult::Initialized:
        txtMySQLRootPW->clear();
        MessageBox::show(this, initTitle, SetupImport::ImportMessage(import));
        unloadDone();
        return;
    case SetupImport::ImportResult::DumpMissing:
        MessageBox::show(this, QStringLiteral("Ardena initialization"), SetupImport::ImportMessage(import));
        return;
    case SetupImport::ImportResult::Incomplete: // the host stays unset: the desk could not start on it
    case SetupImport::ImportResult::UserLogonFailed:
    case SetupImport::ImportResult::RootLogonFailed:
    case SetupImport::ImportResult::NotStored:
    case SetupImport::ImportResult::Stopped:
        MessageBox::show(this, initTitle, SetupImport::ImportMessage(import));
        // done_ is set so that closeEvent accepts without asking again.
        if (stopImport_) { // the operator has confirmed the closing already
            done_ = true;
            close();
        }
        return;
    }
}

void frmInit::unloadDone()
{
    done_ = true;
    close();
}

void frmInit::closeEvent(QCloseEvent *event)
{
    // Order of checks: when done_ is set or sqlServerHost is non-empty, the window closes without
    // a question. When a stop is already pending, the close is ignored. Otherwise the user is
    // asked.
    if (done_ || !sqlServerHost.isEmpty()) {
        event->accept();
        return;
    }
    if (stopImport_) { // asked already: the import is stopping
        event->ignore();
        return;
    }
    const auto answer = MessageBox::show(this, initTitle,
                                         QStringLiteral("This will cancel the initialization process.\r\n"
                                                        "You can run it again by executing Ardena II\r\n\r\n"
                                                        "Are you sure?"),
                                         MessageBox::Buttons::YesNo);
    if (answer != MessageBox::Answer::Yes) {
        event->ignore();
    } else if (importing_) {
        // The import stops first (within its next wait), says so, and closes the window.
        stopImport_ = true;
        event->ignore();
    } else {
        event->accept();
    }
}

// Escape closes like the close box, with the question.
void frmInit::reject() { close(); }
