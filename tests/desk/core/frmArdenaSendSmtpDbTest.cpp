// A call taken over with "/con" and sent through the call window to a real SMTP server: mails, rows, the end.
#include "desk/core/frmArdena.h"
#include "tests/desk/core/DeskFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUuid>

namespace {

// The MSN the call came in on and the caller's number; the same pair goes into activecalls and
// onto the "/con" command line, so the window finds the call row it takes over.
const QString msn = QStringLiteral("0301234501");
const QString caller = QStringLiteral("0307654321");

// The server's stored messages that mention the marker.
int receivedWith(const QString &marker)
{
    // Looks in the test mail server's maildir "new" folder under ARDENA_TEST_STATE_DIR; a file
    // that cannot be opened is skipped and not counted.
    QDir dir(qEnvironmentVariable("ARDENA_TEST_STATE_DIR") + QStringLiteral("/mail/smtp/maildir/new"));
    int found = 0;
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        // Latin-1 turns any byte into a character, so a mail in any encoding can still be searched
        // for the ASCII marker.
        if (f.open(QIODevice::ReadOnly) && QString::fromLatin1(f.readAll()).contains(marker))
            ++found;
    }
    return found;
}

using ConnectedCallSend = DeskDbTest;

TEST_F(ConnectedCallSend, MailsReachTheServerAndTheDeskEnds)
{
    // Points the desk's SMTP setting at host .4 of the test network, where the real mail server
    // runs.
    sql(QStringLiteral("update ardena_master.settings set SMTPServer=?"), {qEnvironmentVariable("ARDENA_TEST_NET") + ".4"});
    sql(QStringLiteral("insert into ardena_user.activecalls (MSN, CallerNr, inc) values (?, ?, 1)"), {msn, caller});
    frmArdena window;
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/con ") + msn + QLatin1Char(' ') + caller));

    // Every e-mail recipient and the first SMS recipient; no fax, no printout.
    QListWidget *mail = window.lstMessages[0];
    QListWidget *sms = window.lstMessages[1];
    ASSERT_GE(mail->count(), 2);
    ASSERT_GE(sms->count(), 1);
    for (int i = 0; i < mail->count(); ++i)
        mail->item(i)->setCheckState(Qt::Checked);
    window.lstMessages_Click(0);
    for (int i = 0; i < sms->count(); ++i)
        sms->item(i)->setCheckState(i == 0 ? Qt::Checked : Qt::Unchecked);
    window.lstMessages_Click(1);
    window.SetTypeBox(2, 0);
    window.SetTypeBox(3, 0);
    // One mail per ticked e-mail entry plus the single SMS, e.g. 3 mail entries give 4; fax and
    // print are cleared so they add nothing.
    const int expected = mail->count() + 1;

    // A new caller name marks this call's mails; the caller question is answered Yes.
    const QString marker = QStringLiteral("Quinn") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    window.txtCallperson->setText(marker);
    // The new caller name raises a question box; the scripted Yes answers it so the send goes on.
    MessageBox::script({MessageBox::Answer::Yes});
    window.cmdSend->click();

    EXPECT_EQ(receivedWith(marker), expected);
    const QString id = scalar(QStringLiteral("select max(ID) from ardena_user.msg_content"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_client.msg_outbox where MsgSent=1 and MsgContentID=?"),
                     {id}),
              QString::number(expected));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.globallogs where LogLevel=1 and LogEvent like "
                                    "'sent message to %'")),
              QString::number(expected));
    // The msnlogs row of this call holds the e-mail count (expected - 1), one SMS, and no fax or
    // print.
    EXPECT_EQ(scalar(QStringLiteral("select concat_ws('|', Email, SMS, Fax, Print) from ardena_user.msnlogs "
                                    "where Calls<>1 or Calls is null")),
              QString::number(expected - 1) + QStringLiteral("|1|0|0"));
    // The taken-over call's activecalls row is gone once the send ends the desk.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ardena_user.activecalls")), QStringLiteral("0"));
    EXPECT_TRUE(window.Ended());
}

} // namespace
