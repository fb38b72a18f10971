// The call desk used by keys alone, with real key events on the test desktop: the unlock, the password change,
// the set-up's first pages, a note sent from the call window and a list edited in a dialog, each without the mouse.
#include "desk/config/frmSelEditor.h"
#include "desk/core/frmArdena.h"
#include "desk/core/frmChangePassword.h"
#include "desk/core/frmConfigPassword.h"
#include "desk/core/frmInit.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/desk/core/WhenShown.h"
#include "tests/support/KeyboardUse.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using test::TestDatabase;

class DeskByKeys : public CallWindowTest {
protected:
    bool masterLogsOnWith(const QString &password)
    {
        // A fresh connection, apart from the fixture's dbConnection, so that it tests only the
        // password given.
        db::Connection c;
        try {
            c.Open(TestDatabase::host(), QStringLiteral("ardena_master"), password);
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }
};

TEST_F(DeskByKeys, CtrlUThePasswordAndReturnUnlock)
{
    // Keys are sent only once the window has given focus to a widget on opening.
    ASSERT_NE(test::focusOnOpening(window.get()), nullptr);
    // From a box with a caller's address typed: a line box would take Ctrl+U itself and empty the line.
    window->txtEmailortel->setFocus();
    ASSERT_TRUE(test::typeText(QStringLiteral("anna@example.org")));
    bool typed = false;
    // The handler runs when the unlock window opened by Ctrl+U appears, and does the typing there,
    // while pressKeyUntil is still waiting.
    whenShown(QStringLiteral("frmConfigPassword"), [&](QWidget *unlock) {
        EXPECT_NE(test::focusOnOpening(unlock), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<frmConfigPassword *>(unlock)->txtUnlockpwd);
        // typed is set only if both the password and Return went through; it is checked after the
        // press returns.
        typed = test::typeText(TestDatabase::masterPassword()) && test::pressKey(QStringLiteral("Return"));
        // Keys that went elsewhere leave it open: closed here, the test fails instead of hanging.
        if (!test::waitWithEvents([unlock] { return !unlock->isVisible(); }))
            unlock->close();
    });
    // Ctrl+U is pressed until the unlock item is disabled, which is what a finished unlock does;
    // on failure the number of message boxes shown is reported.
    ASSERT_TRUE(test::pressKeyUntil(QStringLiteral("ctrl+u"), [&] { return !window->mnuUnlock->isEnabled(); }))
        << "still locked; boxes: " << MessageBox::shown().size();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_EQ(window->stbPanels[0]->text(), "Logged in as: [MASTER]");
    EXPECT_EQ(dbConnection.User(), "ardena_master");
    // The address in the box is unchanged, so Ctrl+U reached the menu and not the line box.
    EXPECT_EQ(window->txtEmailortel->text(), "anna@example.org");
}

TEST_F(DeskByKeys, TheNewPasswordTypedTwiceAndReturnChangeIt)
{
    // Logged on as master, so the change applies to that account; a fresh logon checks it at the
    // end.
    TestDatabase::connectMaster(dbConnection);
    frmChangePassword change(window.get());
    ASSERT_EQ(test::focusOnOpening(&change), change.txtNewpwd1);
    ASSERT_TRUE(test::typeText(QStringLiteral("n3w pw")));
    ASSERT_TRUE(test::pressKey(QStringLiteral("Tab")));
    ASSERT_EQ(QApplication::focusWidget(), change.txtNewpwd2);
    ASSERT_TRUE(test::typeText(QStringLiteral("n3w pw")));
    // Return is pressed until the dialog closes; on failure the last message box's text is
    // reported.
    ASSERT_TRUE(test::pressKeyUntil(QStringLiteral("Return"), [&] { return !change.isVisible(); }))
        << (MessageBox::shown().empty() ? std::string() : MessageBox::shown().back().text.toStdString());
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_TRUE(masterLogsOnWith(QStringLiteral("n3w pw")));
}

TEST_F(DeskByKeys, ReturnGoesOnThroughTheSetUpsPages)
{
    window->hide();
    frmInit setup;
    // Return on the focused continue button moves to page 1 and puts the focus in the host box.
    ASSERT_EQ(test::focusOnOpening(&setup), setup.cmdCont1);
    ASSERT_TRUE(test::pressKey(QStringLiteral("Return")));
    ASSERT_EQ(setup.SSTab1->currentIndex(), 1);
    ASSERT_EQ(QApplication::focusWidget(), setup.txtMySQLHost) << test::nameOf(QApplication::focusWidget());
    // Cleared first, because the typed keys add to what the box holds.
    setup.txtMySQLHost->clear();
    ASSERT_TRUE(test::typeText(TestDatabase::host()));
    ASSERT_TRUE(test::pressKey(QStringLiteral("Tab")));
    ASSERT_EQ(QApplication::focusWidget(), setup.cmdCheckMySQL);
    // Return on the check button runs the connection test, which closes the set-up and shows one
    // message box; the host then reaches sqlServerHost.
    ASSERT_TRUE(test::pressKeyUntil(QStringLiteral("Return"), [&] { return !setup.isVisible(); }));
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text, "Connecton established successfully!");
    EXPECT_EQ(sqlServerHost, TestDatabase::host());
}

TEST_F(DeskByKeys, ANoteTypedThenTabToSendAndReturnSends)
{
    selectClient("0301234501");
    for (int type = 0; type < 4; ++type)
        window->SetTypeBox(type, 0);
    ASSERT_NE(test::focusOnOpening(window.get()), nullptr);
    window->txtMoreinfos->setFocus();
    ASSERT_TRUE(test::typeText(QStringLiteral("Calls back at ten")));
    // Ctrl+Tab puts a tab into the note, whereas a plain Tab moves the focus on.
    ASSERT_TRUE(test::pressKey(QStringLiteral("ctrl+Tab")));
    ASSERT_TRUE(test::typeText(QStringLiteral("sharp")));
    EXPECT_EQ(window->txtMoreinfos->toPlainText(), "Calls back at ten\tsharp");
    // The focus is walked by Tab at most 20 times, so a tab order that never reaches send fails
    // instead of looping.
    for (int step = 0; step < 20 && QApplication::focusWidget() != window->cmdSend; ++step)
        ASSERT_TRUE(test::pressKey(QStringLiteral("Tab")));
    ASSERT_EQ(QApplication::focusWidget(), window->cmdSend) << "Tab never reaches send";
    ASSERT_TRUE(test::pressKeyUntil(QStringLiteral("Return"), [] { return !MessageBox::shown().empty(); }));
    // No recipient ticked: the send refuses, which it does only when it runs.
    EXPECT_EQ(MessageBox::shown().back().text, "Please select a recipient!");
    EXPECT_EQ(window->txtMoreinfos->toPlainText(), "Calls back at ten\tsharp");
    // Shift+Tab moves the focus back off send.
    EXPECT_TRUE(test::pressKey(QStringLiteral("shift+Tab")));
    EXPECT_NE(QApplication::focusWidget(), window->cmdSend);
}

TEST_F(DeskByKeys, ReturnInADialogsBoxPressesNothingAndOnAButtonPressesIt)
{
    TestDatabase::connectMaster(dbConnection);
    frmSelEditor editor(window.get());
    ASSERT_NE(test::focusOnOpening(&editor), nullptr);
    QListWidget *list = editor.lstDisplayText[0];
    // At least two items are needed so that "move down" has an item 0 to move below item 1.
    ASSERT_GE(list->count(), 2);
    const QString first = list->item(0)->text();
    int saves = 0;
    // Counts presses of save, so that neither Return can have saved unnoticed.
    QObject::connect(editor.cmdSave, &QPushButton::clicked, [&saves] { ++saves; });
    // The dialog names no default button: Return in a box stores nothing.
    editor.txtShortText[0]->setFocus();
    ASSERT_TRUE(test::typeText(QStringLiteral("Rang")));
    ASSERT_TRUE(test::pressKey(QStringLiteral("Return")));
    EXPECT_EQ(saves, 0) << "Return in the short text saved the lists";
    EXPECT_EQ(list->item(0)->text(), first);
    for (int step = 0; step < 10 && QApplication::focusWidget() != editor.cmdMoveDown[0]; ++step)
        ASSERT_TRUE(test::pressKey(QStringLiteral("Tab")));
    ASSERT_EQ(QApplication::focusWidget(), editor.cmdMoveDown[0]) << "Tab never reaches move down";
    // On the button, Return presses it: the first item moves to row 1, and save stays unpressed.
    ASSERT_TRUE(test::pressKey(QStringLiteral("Return")));
    EXPECT_EQ(list->item(1)->text(), first) << "Return on \"move down\" moved nothing";
    EXPECT_EQ(saves, 0);
}

} // namespace
