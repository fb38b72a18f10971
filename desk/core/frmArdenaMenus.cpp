// frmArdena's menu bar: its items, what each opens, and which stay off until the master unlock.
#include "desk/core/frmArdena.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

// The object name lets the action be found by name later.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QMenu *menu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *m = bar->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    return m;
}

} // namespace

void frmArdena::buildMenus()
{
    // menuBar() creates the bar on first use.
    QMenuBar *bar = menuBar();
    mnuFile = menu(bar, "mnuFile", QStringLiteral("&File"));
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("E&xit"));
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExit_Click(); });

    mnuMessage = menu(bar, "mnuMessage", QStringLiteral("&Message"));
    mnuSave = item(mnuMessage, "mnuSave", QStringLiteral("&Save for later use"));
    mnuPreview = item(mnuMessage, "mnuPreview", QStringLiteral("Preview"));
    mnuSendMessage = item(mnuMessage, "mnuSendMessage", QStringLiteral("Send message"));
    // The ringing layout has no send buttons; its Message menu stays off.
    if (cmdPreview)
        connect(mnuPreview, &QAction::triggered, cmdPreview, &QPushButton::click);
    if (cmdSend)
        connect(mnuSendMessage, &QAction::triggered, cmdSend, &QPushButton::click);
    // Save has its own handler, not a button.
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });

    mnuExtras = menu(bar, "mnuExtras", QStringLiteral("E&xtras"));
    mnuJournal = item(mnuExtras, "mnuJournal", QStringLiteral("&Journal"));
    mnuGlobalLogs = item(mnuExtras, "mnuGlobalLogs", QStringLiteral("Global &Logs"));
    mnuSummary = item(mnuExtras, "mnuSummary", QStringLiteral("&Summary"));
    // openDialog returns silently for a name with no registered factory, so these items do nothing
    // until the report dialogs register from their own files.
    connect(mnuJournal, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmJournal")); });
    connect(mnuGlobalLogs, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmGlobalLogs")); });
    connect(mnuSummary, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmSummary")); });

    mnuConfiguration = menu(bar, "mnuConfiguration", QStringLiteral("&Configuration"));
    mnuUnlock = item(mnuConfiguration, "mnuUnlock", QStringLiteral("&UNLOCK"));
    // Ctrl+U opens the unlock dialog.
    mnuUnlock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    connect(mnuUnlock, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmConfigPassword")); });
    mnuConfiguration->addSeparator();
    mnuMSNConfiguration = item(mnuConfiguration, "mnuMSNConfiguration", QStringLiteral("MSN &Configuration"));
    connect(mnuMSNConfiguration, &QAction::triggered, this,
            [this] { openDialog(QStringLiteral("frmMsnConfig"), [this] { cmbCompname_Click(); }); });
    mnuCustomerConfiguration = item(mnuConfiguration, "mnuCustomerConfiguration", QStringLiteral("Customer Configuration"));
    connect(mnuCustomerConfiguration, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmCustomerConfig")); });
    mnuMSNBlacklist = item(mnuConfiguration, "mnuMSNBlacklist", QStringLiteral("MSN &Blacklist"));
    connect(mnuMSNBlacklist, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmMsnBlacklist")); });

    mnuMessageDesigner = mnuConfiguration->addMenu(QStringLiteral("&Message-Designer"));
    mnuMessageDesigner->setObjectName(QStringLiteral("mnuMessageDesigner"));
    mnuHeaderFooter = item(mnuMessageDesigner, "mnuHeaderFooter", QStringLiteral("&Header/Footer"));
    mnuBodyEditor = item(mnuMessageDesigner, "mnuBodyEditor", QStringLiteral("&Body-Editor"));
    mnuSelEditor = item(mnuMessageDesigner, "mnuSelEditor", QStringLiteral("&Selection-Editor"));
    connect(mnuHeaderFooter, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmHeaderFooter")); });
    connect(mnuBodyEditor, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmBodyEditor")); });
    connect(mnuSelEditor, &QAction::triggered, this, [this] {
        openDialog(QStringLiteral("frmSelEditor"), [this] {
            // lstLanguages_Click runs again, then the client index is put back; setCurrentIndex
            // does not fire activated, so cmbCompname_Click does not run here.
            const int selected = cmbCompname->currentIndex();
            lstLanguages_Click();
            cmbCompname->setCurrentIndex(selected);
        });
    });

    mnuLanguages = item(mnuConfiguration, "mnuLanguages", QStringLiteral("Lan&guages"));
    connect(mnuLanguages, &QAction::triggered, this, [this] {
        openDialog(QStringLiteral("frmLanguages"), [this] {
            // The index is saved before InitLanguages and restored after it, and cmbCompname_Click
            // is called explicitly, because setCurrentIndex alone does not emit activated.
            const int selected = cmbCompname->currentIndex();
            InitLanguages();
            cmbCompname->setCurrentIndex(selected);
            cmbCompname_Click();
        });
    });
    mnuSMTPSettings = item(mnuConfiguration, "mnuSMTPSettings", QStringLiteral("&SMTP settings"));
    connect(mnuSMTPSettings, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmSmtpSettings")); });
    mnuOtherSettings = item(mnuConfiguration, "mnuOtherSettings", QStringLiteral("&Other settings"));
    connect(mnuOtherSettings, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmOtherSettings")); });
    mnuConfiguration->addSeparator();
    mnuChangePassword = item(mnuConfiguration, "mnuChangePassword", QStringLiteral("Change &password"));
    connect(mnuChangePassword, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmChangePassword")); });
    // Off until the master unlock.
    for (QAction *locked : {mnuMSNConfiguration, mnuCustomerConfiguration, mnuMSNBlacklist, mnuLanguages,
                            mnuSMTPSettings, mnuOtherSettings, mnuChangePassword})
        locked->setEnabled(false);
    mnuMessageDesigner->setEnabled(false);

    mnuQMark = menu(bar, "mnuQMark", QStringLiteral("&?"));
    mnuOnTop = item(mnuQMark, "mnuOnTop", QStringLiteral("on &Top"));
    mnuOnTop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // Checkable and checked to match chkOnTop, which also starts ticked.
    mnuOnTop->setCheckable(true);
    mnuOnTop->setChecked(true);
    // triggered comes after the action has toggled its mark, so mnuOnTop_Click reads the new
    // state.
    connect(mnuOnTop, &QAction::triggered, this, [this] { mnuOnTop_Click(); });
    mnuQMark->addSeparator();
    mnuAbout = item(mnuQMark, "mnuAbout", QStringLiteral("&About"));
    // frmAbout is one of the dialogs the core registers itself.
    connect(mnuAbout, &QAction::triggered, this, [this] { openDialog(QStringLiteral("frmAbout")); });
}
