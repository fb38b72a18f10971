// The unlock windows in the call window: wrong and right master password, the one-time root conversion.
#include "desk/core/frmConfigPassword.h"

#include "desk/core/frmArdena.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/desk/core/WhenShown.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

using test::TestDatabase;

class Unlock : public CallWindowTest {
protected:
    void SetUp() override
    {
        CallWindowTest::SetUp();
        sql("delete from ardena_user.globallogs");
    }
    // These are the entries the master logon turns on. The designer submenu counts through its
    // menu action.
    std::vector<QAction *> lockedMenus() const
    {
        return {window->mnuMSNConfiguration, window->mnuCustomerConfiguration, window->mnuMSNBlacklist,
                window->mnuMessageDesigner->menuAction(), window->mnuLanguages, window->mnuSMTPSettings,
                window->mnuOtherSettings, window->mnuChangePassword};
    }
    bool anyMenuOn() const
    {
        for (QAction *a : lockedMenus())
            if (a->isEnabled())
                return true;
        return false;
    }
    // Joins every log row as Event@Level, sorted by event and split by '|'; coalesce gives "" for
    // an empty table, where group_concat would give null.
    static QString logEvents()
    {
        return scalar("select coalesce(group_concat(concat(LogEvent, '@', LogLevel) order by LogEvent separator '|'),"
                      " '') from ardena_user.globallogs");
    }
};

TEST_F(Unlock, AWrongPasswordByEnterKeepsEverythingLocked)
{
    frmConfigPassword unlock(window.get());
    unlock.txtUnlockpwd->setText("wrong");
    // Emitting returnPressed takes the Enter-key path instead of the button.
    emit unlock.txtUnlockpwd->returnPressed();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena");
    EXPECT_EQ(MessageBox::shown()[0].text, "login failed!");
    EXPECT_EQ(unlock.txtUnlockpwd->text(), "");
    // A failed logon leaves the shared connection on the shared account.
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_FALSE(anyMenuOn());
    EXPECT_TRUE(window->mnuUnlock->isEnabled());
    EXPECT_EQ(window->stbPanels[0]->text(), "Logged in as: [USER]");
    EXPECT_EQ(logEvents(), "login as MASTER failed@2");
}

TEST_F(Unlock, TheMenuOpensTheWindowAndTheMasterPasswordUnlocks)
{
    // The unlock window opened by the menu is filled in and confirmed by this hook once it is
    // shown.
    whenShown("frmConfigPassword", [](QWidget *w) {
        auto *unlock = static_cast<frmConfigPassword *>(w);
        unlock->txtUnlockpwd->setText(TestDatabase::masterPassword());
        unlock->cmdUnlock->click();
    });
    window->mnuUnlock->trigger();
    EXPECT_TRUE(MessageBox::shown().empty()) << lastBoxText().toStdString();
    for (QAction *a : lockedMenus())
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(window->mnuUnlock->isEnabled());
    EXPECT_EQ(window->stbPanels[0]->text(), "Logged in as: [MASTER]");
    // A right password moves the shared connection to ardena_master.
    EXPECT_EQ(dbConnection.User(), "ardena_master");
    EXPECT_TRUE(frmSubtitle::busy());
    EXPECT_EQ(logEvents(), "logged in as MASTER@0");
}

class RootConversion : public Unlock {
protected:
    void SetUp() override
    {
        Unlock::SetUp();
        // A database never converted: DBVersion still a text, and empty.
        sql("alter table ardena_master.settings modify DBVersion varchar(10) not null default ''");
        // An empty text version marks a database never converted, so the unlock first asks for the
        // root password in frmConfigPasswordRoot.
        sql("update ardena_master.settings set DBVersion=''");
    }
};

TEST_F(RootConversion, TheRootWindowAsksOnceAndTheChainRuns)
{
    whenShown("frmConfigPasswordRoot", [](QWidget *w) {
        auto *root = static_cast<frmConfigPasswordRoot *>(w);
        root->txtRootPW->setText(TestDatabase::rootPassword());
        root->cmdOK->click();
    });
    frmConfigPassword unlock(window.get());
    unlock.txtUnlockpwd->setText(TestDatabase::masterPassword());
    unlock.cmdUnlock->click();
    // The unlock window keeps the root password that was typed into the root window.
    EXPECT_EQ(unlock.RootPW, TestDatabase::rootPassword());
    // The chain of steps runs to version 2241 after the root logon.
    EXPECT_EQ(scalar("select DBVersion from ardena_master.settings"), "2241");
    EXPECT_EQ(window->stbPanels[0]->text(), "Logged in as: [MASTER]");
    EXPECT_TRUE(window->mnuChangePassword->isEnabled());
    // The root password is passed to the server only.
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like ?",
                     {"%" + TestDatabase::rootPassword() + "%"}),
              "0");
}

TEST_F(RootConversion, ClosingTheRootWindowFailsTheRootLogonAndCloses)
{
    // Closing the root window without OK counts as a failed root logon.
    whenShown("frmConfigPasswordRoot", [](QWidget *w) { w->close(); });
    frmConfigPassword unlock(window.get());
    unlock.show();
    unlock.txtUnlockpwd->setText(TestDatabase::masterPassword());
    unlock.cmdUnlock->click();
    EXPECT_EQ(unlock.RootPW, "");
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Updating database");
    EXPECT_EQ(MessageBox::shown()[0].text, "Logon as ROOT failed. You will be logged on as USER again.");
    EXPECT_FALSE(unlock.isVisible());
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_FALSE(anyMenuOn());
    // The version stays empty, so no step ran.
    EXPECT_EQ(scalar("select DBVersion from ardena_master.settings"), "");
    EXPECT_EQ(logEvents(), "login as ROOT failed@2");
}

// A step the server refuses: its error in a box, the window closes, the desk
// is back on the shared account and stays locked.
TEST_F(Unlock, AFailingStepKeepsTheMenusLockedAndSaysWhy)
{
    // msn_data half changed by hand: step 2240 cannot add its key.
    sql("alter table ardena_client.msn_data drop column CustomerID");
    // Version 2231 makes the chain start at step 2240, which needs the column dropped just above.
    sql("update ardena_master.settings set DBVersion='2231'");
    frmConfigPassword unlock(window.get());
    unlock.show();
    unlock.txtUnlockpwd->setText(TestDatabase::masterPassword());
    unlock.cmdUnlock->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Updating database");
    EXPECT_TRUE(MessageBox::shown()[0].text.startsWith("The database could not be updated to version 2240:\r\nMySQL error "))
        << lastBoxText().toStdString();
    EXPECT_FALSE(unlock.isVisible());
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_FALSE(anyMenuOn());
    EXPECT_TRUE(window->mnuUnlock->isEnabled());
    EXPECT_EQ(window->stbPanels[0]->text(), "Logged in as: [USER]");
    // The failed step leaves the version where it was, so no later step ran.
    EXPECT_EQ(scalar("select DBVersion from ardena_master.settings"), "2231");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogLevel=2 and LogEvent like "
                     "'Update of DB to 2240 failed: MySQL error %'"),
              "1");
}

} // namespace
