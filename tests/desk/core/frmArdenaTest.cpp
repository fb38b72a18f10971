// The call window's frame: layout by name, menus, on-top switch, the dialog rule, duration and the saved position.
#include "common/IniFile.h"
#include "desk/core/frmArdena.h"
#include "desk/core/modDeklaration.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

TEST(frmArdena, LayoutByControlNames)
{
    QtTestApp();
    frmArdena window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ardena II - Message Center"));
    // Twips become pixels at 15 per pixel: 14535 / 15 = 969.
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("client"))->width(), 14535 / 15);

    struct Frame {
        const char *name;
        const char *caption;
        QRect twips;
    } frames[] = {
        {"fraCompname", "Name of company", {120, 120, 14295, 975}},
        {"fraGrmsg", "Greetingmessage", {120, 1200, 8775, 2775}},
        {"fraInfos", "Information about the client", {9000, 1200, 5415, 2775}},
        {"fraCaller", "Information about the caller", {120, 4080, 7335, 1215}},
        {"fraButtons", "Buttons - Layer 1", {7560, 4080, 6855, 1215}},
        {"fraMessage", "Message", {120, 5400, 8655, 2175}},
        {"fraSend", "Recipients", {8880, 5400, 5535, 2175}},
    };
    for (const Frame &f : frames) {
        auto *box = window.findChild<QGroupBox *>(QLatin1String(f.name));
        ASSERT_NE(box, nullptr) << f.name;
        EXPECT_EQ(box->title(), QLatin1String(f.caption));
        // Each frame's rectangle is its twips divided by 15 with integer truncation, e.g. fraGrmsg
        // 1200 / 15 = 80 and 8775 / 15 = 585.
        EXPECT_EQ(box->geometry(), QRect(f.twips.x() / 15, f.twips.y() / 15, f.twips.width() / 15, f.twips.height() / 15))
            << f.name;
    }
    for (const char *name : {"txtCompname", "txtGrmsg", "cmbCompname", "txtInfos", "txtCallcomp", "txtCallperson",
                             "txtCallcity", "txtCallphonenr", "cmdButtonShift", "lstLanguages", "cmbYouvebeen",
                             "cmbThecaller", "txtEmailortel", "txtMoreinfos", "sstMsgType", "cmdPreview", "cmdSend",
                             "txtUserInitials", "chkOnTop", "stbInfos"})
        EXPECT_NE(window.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;

    // There are twelve extension buttons: the sixth is visible and the seventh is hidden, and the
    // first starts disabled.
    ASSERT_EQ(window.cmdExtbutton.size(), 12u);
    EXPECT_EQ(window.cmdExtbutton[0]->text(), QStringLiteral("Button 1"));
    EXPECT_TRUE(window.cmdExtbutton[5]->isVisibleTo(&window));
    EXPECT_FALSE(window.cmdExtbutton[6]->isVisibleTo(&window));
    EXPECT_FALSE(window.cmdExtbutton[0]->isEnabled());
    ASSERT_EQ(window.chkMsgType.size(), 4u);
    // The first type box starts disabled while the fourth, Print, can be ticked.
    EXPECT_FALSE(window.chkMsgType[0]->isEnabled());
    EXPECT_TRUE(window.chkMsgType[3]->isEnabled());
    EXPECT_EQ(window.chkMsgType[3]->text(), QStringLiteral("Print"));
    EXPECT_EQ(window.lstMessages.size(), 3u);
    EXPECT_EQ(window.cmdSend->text(), QStringLiteral("&send message"));
    EXPECT_FALSE(window.txtCallphonenr->isEnabled());
    EXPECT_EQ(window.txtUserInitials->maxLength(), 3);
    EXPECT_TRUE(window.chkOnTop->isChecked());
    // Panel 0 names the shared logon until an unlock, and panel 3 starts the duration at zero.
    EXPECT_EQ(window.stbPanels[0]->text(), QStringLiteral("Logged in as: [USER]"));
    EXPECT_EQ(window.stbPanels[3]->text(), QStringLiteral("Duration: 00:00:00"));
}

TEST(frmArdena, MenusAndTheirLockedItems)
{
    QtTestApp();
    frmArdena window;
    QStringList titles;
    for (QAction *top : window.menuBar()->actions())
        titles << top->text();
    // The top-level menus must keep this order.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&File"), QStringLiteral("&Message"), QStringLiteral("E&xtras"),
                                   QStringLiteral("&Configuration"), QStringLiteral("&?")}));
    for (const char *name : {"mnuExit", "mnuSave", "mnuPreview", "mnuSendMessage", "mnuJournal", "mnuGlobalLogs",
                             "mnuSummary", "mnuUnlock", "mnuOnTop", "mnuAbout"}) {
        auto *action = window.findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
    }
    // These items stay locked until the master unlock.
    for (const char *name : {"mnuMSNConfiguration", "mnuCustomerConfiguration", "mnuMSNBlacklist", "mnuHeaderFooter",
                             "mnuBodyEditor", "mnuSelEditor", "mnuLanguages", "mnuSMTPSettings", "mnuOtherSettings",
                             "mnuChangePassword"}) {
        auto *action = window.findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        // An item in the message designer submenu is checked through the submenu's own enabled
        // state, not the item's.
        const bool inDesigner = window.mnuMessageDesigner->actions().contains(action);
        EXPECT_FALSE(inDesigner ? window.mnuMessageDesigner->isEnabled() : action->isEnabled()) << name;
    }
    EXPECT_EQ(window.mnuUnlock->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    EXPECT_EQ(window.mnuOnTop->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    EXPECT_TRUE(window.mnuOnTop->isChecked());
}

TEST(frmArdena, OnTopSwitchAndTheDialogRule)
{
    QtTestApp();
    frmArdena window;
    // Applies chkOnTop's starting check mark to the window flags; the flag is only tested after
    // this call.
    window.ApplyOnTop();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);

    // The menu entry and the check box stay in step, and each trigger flips both and the flag.
    window.mnuOnTop->trigger(); // check mark off: the box follows
    EXPECT_FALSE(window.chkOnTop->isChecked());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    window.mnuOnTop->trigger();
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);

    QWidget *owner = nullptr;
    bool modal = false;
    // The factory for "frmJournal" is replaced. The zero timer fires only inside the dialog's
    // modal loop, so the parent and modality are read while the dialog is shown, and accept() lets
    // the menu call return.
    frmArdena::RegisterDialog(QStringLiteral("frmJournal"), [&](QWidget *parent) {
        auto *dialog = new QDialog;
        QTimer::singleShot(0, dialog, [dialog, &owner, &modal] {
            owner = dialog->parentWidget();
            modal = dialog->isModal();
            dialog->accept();
        });
        (void)parent;
        return dialog;
    });
    window.mnuJournal->trigger();
    // The factory ignores its parent argument and builds a dialog without a parent, so it is the
    // window that makes itself the owner.
    EXPECT_EQ(owner, &window);
    EXPECT_TRUE(modal);
    // The dialog took the window out of the topmost band for good; the menu still shows its mark.
    EXPECT_FALSE(window.chkOnTop->isChecked());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.mnuOnTop->isChecked());
    // The mark and the box were out of step, so this trigger clears only the mark, and the box
    // stays off.
    window.mnuOnTop->trigger(); // the next click only removes the mark
    EXPECT_FALSE(window.mnuOnTop->isChecked());
    EXPECT_FALSE(window.chkOnTop->isChecked());
}

TEST(frmArdena, AboutItemOpensTheAboutBox)
{
    QtTestApp();
    frmArdena window;
    QString opened;
    // The timer runs inside the about box's modal loop. The test records the active dialog's class
    // name, then rejects it so trigger() returns.
    QTimer::singleShot(0, [&opened] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        }
    });
    window.mnuAbout->trigger();
    EXPECT_EQ(opened, QStringLiteral("frmAbout"));
}

TEST(frmArdena, DurationPanelCountsFromTheCallStart)
{
    QtTestApp();
    // The window reads time from the installed ManualClock, so advancing it moves the duration
    // with no real waiting.
    ManualClock clock;
    ScopedClock use(clock);
    frmArdena window;
    callStartTime = clock.now();
    window.StartDurationTimer();
    // 3661000 ms is 3661 s, that is 1 h 1 min 1 s, shown as 01:01:01.
    clock.advance(3661000);
    EXPECT_EQ(window.stbPanels[3]->text(), QStringLiteral("Duration: 01:01:01"));
}

TEST(frmArdena, EndProgramSavesThePositionUnlessMinimised)
{
    QtTestApp();
    QTemporaryDir dir;
    // The global ini path is sent to a temporary directory so EndProgram writes its position into
    // a throwaway file.
    iniFilePath = dir.filePath(QStringLiteral("ardena.ini"));
    {
        frmArdena window;
        window.show();
        window.move(100, 40);
        window.EndProgram();
        EXPECT_TRUE(window.Ended());
        EXPECT_TRUE(programEnding);
    }
    // The keys are crossed: PosX holds the top edge, PosY the left edge.
    EXPECT_EQ(ReadIniValue(iniFilePath, QStringLiteral("ardena"), QStringLiteral("PosX"), QString()), QStringLiteral("600"));
    // The left edge of 100 px times 15 gives 1500 twips, and the top edge of 40 px gives the 600
    // checked just above.
    EXPECT_EQ(ReadIniValue(iniFilePath, QStringLiteral("ardena"), QStringLiteral("PosY"), QString()), QStringLiteral("1500"));
    {
        frmArdena window;
        window.show();
        window.move(10, 10);
        window.showMinimized();
        // A minimised window ends without writing, so the 600 from the first window remains.
        window.EndProgram();
    }
    EXPECT_EQ(ReadIniValue(iniFilePath, QStringLiteral("ardena"), QStringLiteral("PosX"), QString()), QStringLiteral("600"));
    {
        // Never on the screen: its place is only the one read at start.
        frmArdena window(nullptr, frmArdena::Layout::Hidden);
        window.move(10, 10);
        window.EndProgram();
    }
    // The hidden-layout window was moved to 10,10, yet PosX still reads 600, so nothing new was
    // written.
    EXPECT_EQ(ReadIniValue(iniFilePath, QStringLiteral("ardena"), QStringLiteral("PosX"), QString()), QStringLiteral("600"));
    // Both globals are reset so later tests see neither this ini file nor an ending program.
    iniFilePath.clear();
    programEnding = false;
}
