// The password window after the unlock: entries that differ, and a change that the master logon then needs.
#include "desk/core/frmChangePassword.h"

#include "common/db/Error.h"
#include "desk/core/frmSubtitle.h"
#include "tests/desk/core/DeskFixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using test::TestDatabase;

// Tries a fresh connection as ardena_master; any db::Error counts as a refused logon.
bool masterLogsOnWith(const QString &password)
{
    db::Connection c;
    try {
        c.Open(TestDatabase::host(), "ardena_master", password);
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

class ChangePassword : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        // The password window runs after the unlock, so the shared connection is opened as master
        // here and closed in TearDown before the base class tears down.
        TestDatabase::connectMaster(dbConnection);
        // The log table is emptied so each test sees only the rows its own actions write.
        sql("delete from ardena_user.globallogs");
        window = std::make_unique<frmChangePassword>();
        window->show();
    }
    void TearDown() override
    {
        dbConnection.Close();
        DeskDbTest::TearDown();
    }
    void type(const QString &first, const QString &second)
    {
        window->txtNewpwd1->setText(first);
        window->txtNewpwd2->setText(second);
        window->cmdChangepwd->click();
    }
    std::unique_ptr<frmChangePassword> window;
};

// Entries that differ only in case, and two empty ones: a box, the window
// stays, and the old password still logs on.
TEST_F(ChangePassword, RefusedEntriesChangeNothing)
{
    // The first pair differs only in letter case, so the comparison must be case-sensitive to
    // refuse it. The second pair is empty on both sides.
    const struct {
        const char *first, *second, *box;
    } cases[] = {
        {"Secret", "secret", "New password does not match with confirmation!"},
        {"", "", "The master password must not be empty! The old password is still valid."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        MessageBox::clear();
        type(c.first, c.second);
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].title, "Ardena");
        EXPECT_EQ(MessageBox::shown()[0].text, c.box);
        // After a refusal, both entry fields are cleared.
        EXPECT_EQ(window->txtNewpwd1->text(), "");
        EXPECT_EQ(window->txtNewpwd2->text(), "");
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
        // An empty password must not have become the master logon.
        EXPECT_FALSE(masterLogsOnWith(""));
        EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs"), "0");
    }
}

// The server's reason on a second line; the typed password nowhere.
TEST_F(ChangePassword, ARefusedChangeShowsTheServersReason)
{
    // A server-wide read-only mode makes the change fail with error 1290, and it is switched off
    // at once so later statements are not refused.
    sql("set global read_only=1");
    // The apostrophe checks that the password reaches the server intact when quoted.
    type("n3w'pw", "n3w'pw");
    sql("set global read_only=0");
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    const QString text = MessageBox::shown()[0].text;
    EXPECT_TRUE(text.startsWith("The password could not be changed!\r\nMySQL error 1290: The MariaDB server is "
                                "running with the --read-only option"))
        << text.toStdString();
    // No part of the typed password may appear in the box.
    EXPECT_FALSE(text.contains("n3w"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(masterLogsOnWith(TestDatabase::masterPassword()));
}

TEST_F(ChangePassword, ANewPasswordIsTheMasterLogonFromNowOn)
{
    type("n3w'pw", "n3w'pw");
    EXPECT_TRUE(MessageBox::shown().empty()) << lastBoxText().toStdString();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(frmSubtitle::busy());
    EXPECT_TRUE(masterLogsOnWith("n3w'pw"));
    EXPECT_FALSE(masterLogsOnWith(TestDatabase::masterPassword()));
    // The success writes exactly one log row, at level 1.
    EXPECT_EQ(scalar("select group_concat(concat(LogEvent, '@', LogLevel)) from ardena_user.globallogs"),
              "changed master password@1");
}

} // namespace
