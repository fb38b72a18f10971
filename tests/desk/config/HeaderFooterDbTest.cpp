// The header and footer editor against the demo data, and what a delivered message makes of the texts.
#include "desk/config/HeaderFooter.h"
#include "desk/config/frmHeaderFooter.h"
#include "desk/core/GenerateText.h"
#include "tests/desk/config/BodyEditorFixture.h"

#include <QPlainTextEdit>

namespace {

// Helpers for putting the header and footer texts straight into the settings table.
class HeaderFooterWindow : public DesignerDbTest {
protected:
    // The update has no where clause, so it writes both columns on every settings row.
    static void setTexts(const QString &header, const QString &footer)
    {
        sql("update ardena_master.settings set MailHeader=?, MailFooter=?", {header, footer});
    }
};

TEST_F(HeaderFooterWindow, ShowsAndSavesBothTextsWithTheirLineEnds)
{
    setTexts("Acme answering\r\nservice", "-- \r\n%UserName%");
    frmHeaderFooter w;
    EXPECT_EQ(w.windowTitle(), "Ardena II - Header/Footer");
    EXPECT_EQ(w.txtMailHeader->toPlainText(), "Acme answering\nservice");
    EXPECT_EQ(w.txtMailFooter->toPlainText(), "-- \n%UserName%");

    // A quote and a backslash must be stored as typed, while the LF goes back to the table as CR
    // LF.
    w.txtMailFooter->setPlainText("Regards\n'%UserInitials%' \\ done");
    w.cmdMsgCommonSave_Click();
    EXPECT_EQ(scalar("select MailHeader from ardena_master.settings"), "Acme answering\r\nservice");
    EXPECT_EQ(scalar("select MailFooter from ardena_master.settings"), "Regards\r\n'%UserInitials%' \\ done");
    // DBVersion shares the row, so an unchanged value shows that the save wrote only the two text
    // columns.
    EXPECT_EQ(scalar("select DBVersion from ardena_master.settings"), "2241") << "no other column is touched";
    EXPECT_EQ(logged("changed header/footer"), 1);
    EXPECT_EQ(subtitle(), "Settings have been saved!");

    // A save of unchanged texts writes nothing and logs nothing.
    w.cmdMsgCommonSave_Click();
    EXPECT_EQ(logged("changed header/footer"), 1);

    w.txtMailHeader->clear();
    w.txtMailFooter->clear();
    w.cmdMsgCommonSave_Click();
    // concat returns NULL if any argument is NULL, so "[]" shows that both columns now hold empty
    // strings rather than NULL.
    EXPECT_EQ(scalar("select concat('[', MailHeader, MailFooter, ']') from ardena_master.settings"), "[]");
}

TEST_F(HeaderFooterWindow, WithoutASettingsRowNothingIsWrittenOrClaimed)
{
    // With no settings row the window opens empty, and the save neither inserts a row nor logs or
    // shows the saved subtitle.
    sql("delete from ardena_master.settings");
    frmHeaderFooter w;
    EXPECT_EQ(w.txtMailHeader->toPlainText(), "");
    w.txtMailHeader->setPlainText("lost?");
    w.cmdMsgCommonSave_Click();
    EXPECT_EQ(scalar("select count(*) from ardena_master.settings"), "0");
    EXPECT_EQ(logged("changed header/footer"), 0);
    EXPECT_EQ(subtitle(), "");
}

// A text column keeps 65,535 characters as stored (a line break as CR LF): a longer header or footer is
// refused with a word, never stored cut; one at the width exactly is stored whole.
TEST_F(HeaderFooterWindow, WhatDoesNotFitItsColumnIsRefusedNotCut)
{
    setTexts("Acme", "Bye");
    frmHeaderFooter w;
    // 32767 a, one LF, 32766 b and "END" make 65537 characters in the box; the LF counts as two,
    // giving 65538, three over the limit.
    w.txtMailHeader->setPlainText(QString(32767, QLatin1Char('a')) + "\n" + QString(32766, QLatin1Char('b')) + "END");
    w.cmdMsgCommonSave_Click();
    EXPECT_EQ(lastBoxText(), "The mail header is too long to be saved: it may be at most 65535 characters long, a "
                             "line break counting as two; it now has 65538.");
    EXPECT_EQ(scalar("select MailHeader from ardena_master.settings"), "Acme");
    EXPECT_EQ(logged("changed header/footer"), 0);
    EXPECT_EQ(subtitle(), "");

    MessageBox::clear();
    w.txtMailHeader->setPlainText("Acme");
    // 65536 euro signs with no line break count 65536: the limit is in characters, so a sign that
    // takes several bytes still counts once.
    w.txtMailFooter->setPlainText(QString(65536, QChar(0x20AC)));
    w.cmdMsgCommonSave_Click();
    EXPECT_EQ(lastBoxText(), "The mail footer is too long to be saved: it may be at most 65535 characters long, a "
                             "line break counting as two; it now has 65536.");
    EXPECT_EQ(scalar("select MailFooter from ardena_master.settings"), "Bye");

    // 65530 signs, an LF counted as two, and "END" make exactly 65535, so the footer is stored
    // whole, with CR LF in place of the LF.
    w.txtMailFooter->setPlainText(QString(65530, QChar(0x20AC)) + "\nEND");
    w.cmdMsgCommonSave_Click();
    EXPECT_EQ(scalar("select MailFooter from ardena_master.settings"), QString(65530, QChar(0x20AC)) + "\r\nEND");
    EXPECT_EQ(subtitle(), "Settings have been saved!");
}

// The header is saved holding two keys; when a message expands %Header%, only %CurrentDate% is
// replaced and %CompanyName% stays as typed.
TEST_F(HeaderFooterWindow, ADeliveredMessageExpandsOnlyTheLaterKeysInsideTheHeader)
{
    frmHeaderFooter w;
    w.txtMailHeader->setPlainText("%CurrentDate% for %CompanyName%");
    w.cmdMsgCommonSave_Click();

    CallInputs inputs;
    inputs.clientMSN = "0301234501";
    // A fixed time makes the expected date text predictable; FormatTemplateDate gives the same
    // form GenerateText uses.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 30));
    const TemplateValues values = GatherTemplateValues(dbConnection, inputs, 1, "a@b.test", "Ann", now);
    EXPECT_EQ(GenerateText("%Header%", values), FormatTemplateDate(now) + " for %CompanyName%");
}

} // namespace
