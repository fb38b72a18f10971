// The send action through the call window's view against a real SMTP server (aiosmtpd) and the database.
#include "desk/core/SendMessage.h"

#include "desk/core/frmArdenaPrinter.h"
#include "desk/core/frmArdenaSendView.h"
#include "desk/mail/clsSendMail.h"
#include "desk/mail/frmMailSendDialog.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/SendTestSupport.h"
#include "tests/platform/QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

// The server's stored messages that mention the marker.
QStringList received(const QString &marker) {
    QDir dir(qEnvironmentVariable("ARDENA_TEST_STATE_DIR") + "/mail/smtp/maildir/new");
    QStringList found;
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromLatin1(f.readAll());
            if (text.contains(marker))
                found << text;
        }
    }
    return found;
}

TEST(SendSmtpDbTest, TwoMailsAndAnSmsReachTheServerWithTheirRows) {
    QtTestApp();
    sendtest::StartDesk();
    db::Connection root;
    TestDatabase::connectRoot(root);
    root.Execute("update ardena_master.settings set SMTPServer=?", {qEnvironmentVariable("ARDENA_TEST_NET") + ".4"});

    SendInputs in = sendtest::BakerCall();
    const QString marker = "Quinn" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    in.call.callerPerson = marker;
    in.msgType = {1, 1, 0, 0};
    in.recipients[0][1].ticked = true;
    in.recipients[1][0].ticked = true;

    MessageBox::script();
    MessageBox::clear();
    frmMailSendDialog dialog;
    std::vector<bool> running;
    FormSendView view(nullptr, dialog, [&](bool on) { running.push_back(on); });
    clsSendMail mail;
    SendMessage send(
        mail, view,
        [&](int type, int langId, const QString &a, const QString &n) {
            return ExpandStoredMessage(in.call, type, langId, a, n);
        },
        SendThroughMailClass, OpenDefaultPrinter);
    ASSERT_TRUE(send.Send(in));

    // The caller's name changed: the question came through the message-box seam (answered Yes).
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Warnung");
    EXPECT_TRUE(MessageBox::shown()[0].text.startsWith("You have changed information about the caller.\r\n"));
    MessageBox::unscript();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.lblStatus->text(), "Mail sent OK!");
    EXPECT_EQ(running, (std::vector<bool>{true, false}));

    const QStringList mails = received(marker);
    ASSERT_EQ(mails.size(), 3);
    EXPECT_EQ(mails.filter("To: \"Office\" <office@bakerandsons.example.org>").size(), 1);
    EXPECT_EQ(mails.filter("491701112233@sms.example.net").size(), 1);
    EXPECT_EQ(mails.filter("Dear Tom Baker,").size(), 1);

    const QString id = TestDatabase::scalar("select max(ID) from ardena_user.msg_content");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.msg_outbox where MsgSent=1 and MsgContentID="
                                   + id),
        "3");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs where LogLevel=1 and LogEvent like "
                                   "'sent message to %'"),
        "3");
    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', Email, SMS, Fax) from ardena_user.msnlogs"), "2|1|0");
}

} // namespace
