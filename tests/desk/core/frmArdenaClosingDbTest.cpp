// The call window closed after a send whose note the database never confirmed: the note is looked up first.
#include "desk/core/frmArdena.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/DeskFixture.h"
#include "tests/fakes/db/StatementLossProxy.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace {

const QString msn = QStringLiteral("0301234501");
const QString caller = QStringLiteral("0307654321");
const QString callerLine = QStringLiteral(
    "the caller 0307654321 (Company: Lee Consulting, Person: Ann Lee, City: Berlin) and this call's count");

class ClosingAfterALostNote : public DeskDbTest {
protected:
    QString times() const
    {
        return scalar(QStringLiteral("select TimesOfCalls from ardena_user.callers where CallerNr=?"), {caller});
    }
};

// The COMMIT of the send's note and caller count goes unanswered and the
// desk cannot reach the server to find out; the operator then closes the
// window, or leaves by "Exit". Whatever the server did, the caller is
// counted once, the answered call ends, and the box says what became of
// the note.
TEST_F(ClosingAfterALostNote, TheCloseLooksTheNoteUpCountsOnceAndSaysWhatBecameOfIt)
{
    using Loss = fakes::StatementLossProxy::Loss;
    const struct {
        const char *name;
        Loss loss;
        bool serverBack; // the server answers again by the close
        bool viaExit;
        const char *notes; // stored notes afterwards
        QString box;
    } cases[] = {
        {"committed, server back", Loss::Reply, true, false, "1",
            QStringLiteral("The call window was closed without sending a message.\r\n\r\n"
                           "The message was stored, but it was not sent: the journal holds it.")},
        {"committed, server back, Exit", Loss::Reply, true, true, "1",
            QStringLiteral("The call window was closed without sending a message.\r\n\r\n"
                           "The message was stored, but it was not sent: the journal holds it.")},
        {"not committed, server back", Loss::Statement, true, false, "0",
            QStringLiteral("The call window was closed without sending a message.\r\n\r\n"
                           "The message was neither stored nor sent.")},
        {"committed, server still away", Loss::Reply, false, false, "1",
            QStringLiteral("The call window was closed without sending a message.\r\n\r\n"
                           "The database did not confirm that the message was stored: it may have been stored. "
                           "It was not sent.\r\n\r\n"
                           "These records could not be stored in the database:\r\n- ")
                + callerLine
                + QStringLiteral(" (perhaps stored with the message)\r\n"
                                 "- the end of this call: other desks may still show it as answered\r\n\r\n"
                                 "Database error: ")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase::reset();
        const QString before = times();
        fakes::StatementLossProxy proxy((qEnvironmentVariable("ARDENA_TEST_NET") + QStringLiteral(".31")).toStdString(),
            test::TestDatabase::host().toStdString());
        ASSERT_TRUE(proxy.listening());
        writeIni({{"SQLServer", QString::fromStdString(proxy.host())}});
        MessageBox::clear();
        sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, caller});
        {
            frmArdena window;
            ASSERT_TRUE(window.Form_Load(QStringLiteral("/con ") + msn + QLatin1Char(' ') + caller));
            QListWidget *office = window.lstMessages[0];
            ASSERT_GE(office->count(), 1);
            for (int i = 0; i < office->count(); ++i)
                office->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
            window.lstMessages_Click(0);
            for (int type = 1; type < 4; ++type)
                window.SetTypeBox(type, 0);

            proxy.loseNext("commit", c.loss);
            proxy.refuseNew(true); // the desk's own connection goes on
            window.cmdSend->click();
            ASSERT_TRUE(proxy.lost());
            ASSERT_EQ(MessageBox::shown().size(), 1u);
            EXPECT_TRUE(MessageBox::shown()[0].text.startsWith(
                QStringLiteral("The database did not confirm that the message was stored: it may have been stored.")))
                << MessageBox::shown()[0].text.toStdString();
            ASSERT_FALSE(window.Ended());

            proxy.refuseNew(!c.serverBack);
            MessageBox::clear();
            if (c.viaExit)
                window.mnuExit->trigger();
            else
                window.close();
            EXPECT_TRUE(window.Ended());
        }
        ASSERT_FALSE(MessageBox::shown().empty());
        EXPECT_EQ(MessageBox::shown().front().text,
            QStringLiteral("Are you sure you want to close the window without sending a message?"));
        const QString box = MessageBox::shown().back().text;
        EXPECT_TRUE(box == c.box || (!c.serverBack && box.startsWith(c.box))) << box.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.msg_content")), c.notes);
        // The send's transaction counted the caller, or the close box did: once. "Exit" counts only with a note.
        EXPECT_EQ(times(), QString::number(before.toInt() + (c.viaExit && *c.notes == '0' ? 0 : 1)));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_client.msg_outbox")), QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls where con=1")),
            c.serverBack ? QStringLiteral("0") : QStringLiteral("1"));
        dbConnection.Close();
    }
}

} // namespace
