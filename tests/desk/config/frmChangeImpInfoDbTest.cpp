// The important-information editor opened from the call window, and the call window's way into each dialog here.
#include "desk/config/ChangeImpInfo.h"
#include "desk/config/frmChangeImpInfo.h"
#include "desk/config/frmCustomerConfig.h"
#include "desk/config/frmLanguages.h"
#include "desk/config/frmMsnBlacklist.h"
#include "desk/config/frmOtherSettings.h"
#include "desk/config/frmSmtpSettings.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace {

// Fixture for the important-information editor reached from the call window. `opened` and
// `shownText` carry what the queued check saw back to the test body.
class ImpInfo : public CallWindowTest {
protected:
    // Double-clicks the information box and lets edit act on the editor it opens.
    void editImpInfo(const std::function<void(frmChangeImpInfo &)> &edit)
    {
        opened = false;
        // The lambda is queued before the double-click because the editor is modal. The lambda
        // runs in the editor's own event loop while `txtInfos_DblClick` has not yet returned.
        QTimer::singleShot(0, [this, edit] {
            auto *dialog = qobject_cast<frmChangeImpInfo *>(QApplication::activeModalWidget());
            // A failed ASSERT leaves only the lambda, so `opened` stays false for the test to
            // notice.
            ASSERT_NE(dialog, nullptr);
            opened = true;
            // The text is taken before `edit` runs, so it shows what the editor loaded.
            shownText = dialog->txtImpInfo->toPlainText();
            edit(*dialog);
            // The editor is closed only if `edit` left it open, so that the double-click call can
            // return either way.
            if (dialog->isVisible())
                dialog->reject(); // the title bar's close button
        });
        window->txtInfos_DblClick();
    }
    static QString stored(const char *msn)
    {
        return scalar("select ImpInfo from ardena_client.msn_data where MSN=?", {msn});
    }

    bool opened = false;
    QString shownText;
};

TEST_F(ImpInfo, ShowsTheStoredTextAndSavesWithLineBreaksAsTheDeskStoresThem)
{
    selectClient("0301234501");
    // The row changes after the call window has loaded the client. The editor therefore has to
    // read the database again to show this text.
    sql("update ardena_client.msn_data set ImpInfo='Changed by another desk' where MSN='0301234501'");
    editImpInfo([](frmChangeImpInfo &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Ardena II - Change Important Infos");
        // A doubled ampersand is how Qt shows a single "&" in button text.
        EXPECT_EQ(dialog.cmdSave->text(), "Save && close");
        dialog.txtImpInfo->setPlainText("Line one\nLine 'two'");
        dialog.cmdSave->click();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(shownText, "Changed by another desk");
    // The line break the box holds as `\n` is stored as CR LF, and the single quotes are stored as
    // they are.
    EXPECT_EQ(stored("0301234501"), "Line one\r\nLine 'two'");
    // Exactly one log row is expected: level 1, the MSN, and an empty caller number.
    EXPECT_EQ(scalar("select group_concat(concat(LogLevel, '|', MSN, '|', CallerNr)) from ardena_user.globallogs "
                     "where LogEvent=?",
                     {"changed 'important infos'"}),
              "1|0301234501|");
    // Saved under the desk's own account, before any unlock; the call window shows it after.
    EXPECT_EQ(dbConnection.User(), "ardena_user");
    EXPECT_TRUE(window->txtInfos->toPlainText().startsWith("Line one\nLine 'two'"));
    EXPECT_FALSE(frmSubtitle::busy());
}

TEST_F(ImpInfo, EmptiedBoxStoresEmptyText)
{
    selectClient("0891234505");
    editImpInfo([](frmChangeImpInfo &dialog) {
        dialog.txtImpInfo->clear();
        // Calls the save handler directly instead of clicking the button; an empty box must still
        // store an empty text.
        dialog.cmdSave_Click();
    });
    EXPECT_EQ(stored("0891234505"), "");
}

TEST_F(ImpInfo, ClosingStoresNothingButTheClientIsReloaded)
{
    selectClient("0301234501");
    editImpInfo([](frmChangeImpInfo &dialog) {
        dialog.txtImpInfo->setPlainText("not kept");
        sql("update ardena_client.msn_data set Info='New general info' where MSN='0301234501'");
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(stored("0301234501"), "Burst pipes and flooding: always take the full address!");
    EXPECT_TRUE(window->txtInfos->toPlainText().endsWith("New general info"));
}

TEST_F(ImpInfo, NoClientSelectedOpensNothing)
{
    ASSERT_EQ(window->cmbCompname->currentIndex(), -1);
    bool modal = false;
    // If a modal dialog does appear, this closes it so the test doesn't hang, and the flag records
    // that it appeared.
    QTimer::singleShot(0, [&modal] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            modal = true;
            dialog->close();
        }
    });
    window->txtInfos_DblClick();
    // Runs the queued check once the double-click has returned without opening anything.
    QCoreApplication::processEvents();
    EXPECT_FALSE(modal);
}

TEST_F(ImpInfo, ARowAnotherDeskDeletedIsNotWritten)
{
    selectClient("0401234504");
    // The row goes after the client was selected. The editor then shows an empty text, and saving
    // must neither recreate the row nor log a change.
    sql("delete from ardena_client.msn_data where MSN='0401234504'");
    editImpInfo([](frmChangeImpInfo &dialog) {
        EXPECT_EQ(dialog.txtImpInfo->toPlainText(), "");
        dialog.txtImpInfo->setPlainText("lost");
        dialog.cmdSave_Click();
    });
    EXPECT_EQ(scalar("select count(*) from ardena_client.msn_data where MSN='0401234504'"), "0");
    EXPECT_EQ(lastBoxText(), "MSN not found in database!");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'changed%'"), "0");
}

// Another desk stored other important infos while the editor was open: it asks before writing over them.
TEST_F(ImpInfo, AChangeAnotherDeskStoredIsOverwrittenOnlyWhenTheOperatorSaysSo)
{
    selectClient("0301234501");
    const QString before = stored("0301234501");
    editImpInfo([&](frmChangeImpInfo &dialog) {
        sql("update ardena_client.msn_data set ImpInfo='From the other desk' where MSN='0301234501'");
        dialog.txtImpInfo->setPlainText("Mine");
        // `script` queues the answers for the next boxes; this No must leave both the editor and
        // the other desk's text as they are.
        MessageBox::script({MessageBox::Answer::No});
        dialog.cmdSave_Click();
        EXPECT_TRUE(dialog.isVisible()) << "No keeps the window open";
        EXPECT_EQ(dialog.txtImpInfo->toPlainText(), "Mine");
        EXPECT_EQ(stored("0301234501"), "From the other desk");
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].buttons, MessageBox::Buttons::YesNo);
        EXPECT_EQ(MessageBox::shown()[0].text, "The important infos of this MSN have been changed by someone else "
                                               "since this window opened. Do you want to overwrite them?");
        // The second save asks again, and this Yes lets "Mine" replace the other desk's text.
        MessageBox::script({MessageBox::Answer::Yes});
        dialog.cmdSave_Click();
        EXPECT_FALSE(dialog.isVisible());
    });
    // Shows that the text really changed under the editor, so the conflict check was needed.
    EXPECT_NE(before, "From the other desk");
    EXPECT_EQ(stored("0301234501"), "Mine");
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'changed %important infos%'"),
              "1");
}

TEST_F(ImpInfo, AQuoteInTheMSNIsOnlyACharacter)
{
    // In the SQL literal, `''` is one quote, so the MSN is the four characters `05'1`.
    sql("insert into ardena_client.msn_data (MSN, CompanyName, ImpInfo) values ('05''1', 'Quote Co', 'q')");
    EXPECT_EQ(LoadImpInfo(dbConnection, "05'1"), "q");
    EXPECT_EQ(SaveImpInfo(dbConnection, "05'1", "q", "it's kept", "q").outcome, SaveOutcome::Saved);
    EXPECT_EQ(stored("05'1"), "it's kept");
    // Another client's text is unchanged, so the quoted MSN reached only its own row.
    EXPECT_EQ(stored("0301234501"), "Burst pipes and flooding: always take the full address!");
}

TEST_F(ImpInfo, BoxStopsAtTheColumnsWidthCountingLineBreaksTwice)
{
    frmChangeImpInfo dialog("0301234501");
    dialog.txtImpInfo->setPlainText(QString(1000, 'a') + "\n" + QString(1000, 'b'));
    // The line break counts as CR LF, so the box holds 1000 + 2 + 998 = 2000 characters and cuts
    // the rest of the b's.
    EXPECT_EQ(dialog.txtImpInfo->toPlainText(), QString(1000, 'a') + "\n" + QString(998, 'b'));
}

// Each menu item of the call window opens its dialog here.
TEST_F(ImpInfo, MenusOpenTheirDialogs)
{
    // Each menu action is paired with the object name of the dialog it is expected to open.
    const std::pair<QAction *, const char *> items[] = {
        {window->mnuCustomerConfiguration, "frmCustomerConfig"}, {window->mnuMSNBlacklist, "frmMsnBlacklist"},
        {window->mnuLanguages, "frmLanguages"},                   {window->mnuSMTPSettings, "frmSmtpSettings"},
        {window->mnuOtherSettings, "frmOtherSettings"},
    };
    test::TestDatabase::connectMaster(dbConnection); // as the master unlock leaves it
    // The desk links the dialogs' library whole; making each once links them in here.
    const std::function<QDialog *()> dialogs[] = {
        [] { return new frmCustomerConfig; }, [] { return new frmMsnBlacklist; }, [] { return new frmLanguages; },
        [] { return new frmSmtpSettings; },   [] { return new frmOtherSettings; },
    };
    for (const auto &make : dialogs)
        delete make();
    for (const auto &[item, form] : items) {
        QString opened;
        // Queued before `trigger` for the same reason as in `editImpInfo`. The lambda records
        // which modal dialog opened and rejects it, and `opened` stays empty if none did.
        QTimer::singleShot(0, [&opened] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = dialog->objectName();
                dialog->reject();
            }
        });
        // The item is enabled first because Qt ignores `trigger` on a disabled action.
        item->setEnabled(true);
        item->trigger();
        EXPECT_EQ(opened, form);
    }
}

} // namespace
