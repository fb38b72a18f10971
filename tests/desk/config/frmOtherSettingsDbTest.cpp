// The other-settings dialog against the demo data: each option to its column and back, the host, closing unsaved.
#include "desk/config/OtherSettings.h"
#include "desk/config/frmOtherSettings.h"
#include "tests/desk/core/DeskFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture that connects the master database, where the single settings row lives.
class OtherDialog : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        test::TestDatabase::connectMaster(dbConnection);
    }
    static QString options()
    {
        // Builds one select that joins every column of OtherSettingsColumns in order, then '|' and
        // TAPIServer, giving for example "0100|host".
        QString sql = "select concat(";
        for (std::size_t i = 0; i < OtherSettingsColumns.size(); ++i)
            sql += QString("`") + OtherSettingsColumns[i] + "`, ";
        return scalar(sql + "'|', TAPIServer) from ardena_master.settings");
    }
};

// Each box goes to its own column, alone, and comes back from it.
TEST_F(OtherDialog, EachOptionHasItsOwnColumn)
{
    // Exactly one option is ticked per round, so a box wired to the wrong column shows up as a 1
    // in the wrong position.
    for (std::size_t on = 0; on < OtherSettingsColumns.size(); ++on) {
        {
            frmOtherSettings form;
            for (std::size_t i = 0; i < OtherSettingsColumns.size(); ++i)
                form.options()[i]->setChecked(i == on);
            form.txtTAPIServer->setText("pbx.example.test");
            form.cmdSaveConfiguration_Click();
        }
        // With four columns and on = 1, the expected string is "0100".
        QString expected(int(OtherSettingsColumns.size()), '0');
        expected[int(on)] = '1';
        EXPECT_EQ(options(), expected + "|pbx.example.test") << OtherSettingsColumns[on];
        frmOtherSettings again;
        for (std::size_t i = 0; i < OtherSettingsColumns.size(); ++i)
            EXPECT_EQ(again.options()[i]->isChecked(), i == on) << OtherSettingsColumns[i];
    }
    EXPECT_EQ(frmOtherSettings().chkSubtitleBlacklistedMSN->objectName(), "chkSubtitleBlacklistedMSN");
}

TEST_F(OtherDialog, SaveLogsShowsTheSubtitleAndCloses)
{
    frmOtherSettings form;
    EXPECT_EQ(form.windowTitle(), "Ardena II - other settings");
    form.show();
    form.txtTAPIServer->setText("pbx2");
    // Clicking the button, instead of calling the slot, also covers its connection.
    form.cmdSaveConfiguration->click();
    EXPECT_EQ(scalar("select TAPIServer from ardena_master.settings"), "pbx2");
    // Exactly one log row is expected, with level 1 and empty MSN and caller number. A second row
    // would add a comma to the group_concat.
    EXPECT_EQ(scalar("select group_concat(concat(LogLevel, '|', MSN, '|', CallerNr)) from ardena_user.globallogs "
                     "where LogEvent=?",
                     {"changed 'other settings'"}),
              "1||");
    EXPECT_EQ(Subtitle().lblText[1]->text(), "Settings have been saved!");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(OtherDialog, ClosingWithoutSaveWritesNothing)
{
    const QString before = options();
    {
        frmOtherSettings form;
        // Flipping whatever was loaded guarantees a difference from the stored value.
        form.chkAskBeforeCancel->setChecked(!form.chkAskBeforeCancel->isChecked());
        form.reject();
    }
    EXPECT_EQ(options(), before);
}

} // namespace
