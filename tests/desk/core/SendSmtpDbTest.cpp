// The send action through the call window's view against a real SMTP server (aiosmtpd) and the database.
#include "desk/core/SendMessage.h"

#include "desk/core/DefaultPrinter.h"
#include "desk/core/frmArdenaSendView.h"
#include "desk/mail/clsSendMail.h"
#include "desk/mail/frmMailSendDialog.h"
#include "platform/gui/MessageBox.h"
#include "tests/desk/core/SendTestSupport.h"
#include "tests/platform/QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTemporaryFile>
#include <QUuid>
#include <gtest/gtest.h>

using test::TestDatabase;

namespace {

// The server's stored messages that mention the marker.
QStringList received(const QString &marker) {
    // Scans only the new subfolder of the maildir under ARDENA_TEST_STATE_DIR, where each file
    // holds one stored message.
    QDir dir(qEnvironmentVariable("ARDENA_TEST_STATE_DIR") + "/mail/smtp/maildir/new");
    QStringList found;
    for (const QString &name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            // Latin-1 maps each byte to one character, so any message bytes read without loss and
            // ASCII markers still match; parsed() writes the same bytes back with toLatin1.
            const QString text = QString::fromLatin1(f.readAll());
            // The marker is random for each test run, so messages that earlier tests or cases left
            // in the same maildir are not counted.
            if (text.contains(marker))
                found << text;
        }
    }
    return found;
}

// A stored message as Python's email package reads it (subject, content type, decoded text).
QJsonObject parsed(const QString &message) {
    // The message goes through a temporary file because the script takes a file name; the file is
    // removed when the object goes out of scope.
    QTemporaryFile file;
    // An empty object here makes the caller's content_type and text checks fail instead of
    // crashing.
    if (!file.open())
        return {};
    file.write(message.toLatin1());
    // Closing flushes the written bytes before the script opens the file by its name.
    file.close();
    QProcess p;
    p.start("/usr/bin/python3",
        {qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/tests/fixtures/smtp/parse_message.py", file.fileName()});
    // Waits at most 60 seconds; the exit code check then prints the script's stderr with the
    // failure.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not one JSON object yields an empty object.
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The send action through the call window's view and the mail class, with the stored templates.
struct MailClassSend {
    // dialog is declared before view because view's initializer takes a reference to it, and
    // members are constructed in declaration order.
    frmMailSendDialog dialog;
    // Each on/off value the view passes to its delivery callback, in call order.
    std::vector<bool> running;
    FormSendView view{nullptr, dialog, [this](bool on) { running.push_back(on); }};
    clsSendMail mail;

    // Builds a SendMessage around this mail class and view, with stored templates expanded for the
    // input's call, SendThroughMailClass as the sending step and OpenDefaultPrinter, and returns
    // Send's result.
    bool run(const SendInputs &in) {
        SendMessage send(
            mail, view,
            [&](int type, int langId, const QString &a, const QString &n) {
                // The lambda takes in by reference, so the expansion uses in.call as the test set
                // it, marker included.
                return ExpandStoredMessage(in.call, type, langId, a, n);
            },
            SendThroughMailClass, OpenDefaultPrinter);
        return send.Send(in);
    }
};

TEST(SendSmtpDbTest, TwoMailsAndAnSmsReachTheServerWithTheirRows) {
    QtTestApp();
    sendtest::StartDesk();
    db::Connection root;
    TestDatabase::connectRoot(root);
    // Points the desk's SMTP server setting at host .4 of the test network, where the test's SMTP
    // server receives the mails.
    root.Execute("update ardena_master.settings set SMTPServer=?", {qEnvironmentVariable("ARDENA_TEST_NET") + ".4"});

    SendInputs in = sendtest::BakerCall();
    // Replacing BakerCall's "Ann Lee" with a name that is unique for this run both marks the
    // messages for received() and changes the caller, which triggers the question checked below.
    const QString marker = "Quinn" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    in.call.callerPerson = marker;
    in.msgType = {1, 1, 0, 0};
    in.recipients[0][1].ticked = true;
    in.recipients[1][0].ticked = true;

    // The message box is scripted and its record cleared before the send, so the single shown box
    // below belongs to this send.
    MessageBox::script();
    MessageBox::clear();
    MailClassSend send;
    ASSERT_TRUE(send.run(in));

    // The caller's name changed: the question came through the message-box seam (answered Yes).
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Warnung");
    EXPECT_TRUE(MessageBox::shown()[0].text.startsWith("You have changed information about the caller.\r\n"));
    MessageBox::unscript();
    // After a successful send the dialog is hidden but keeps its last status text.
    EXPECT_FALSE(send.dialog.isVisible());
    EXPECT_EQ(send.dialog.lblStatus->text(), "Mail sent OK!");
    // The delivery callback ran exactly twice: on, then off.
    EXPECT_EQ(send.running, (std::vector<bool>{true, false}));

    const QStringList mails = received(marker);
    ASSERT_EQ(mails.size(), 3);
    // Of the three messages, one is addressed to Office by display name, one goes as mail to the
    // mobile number at the SMS domain, and one greets Tom Baker.
    EXPECT_EQ(mails.filter("To: \"Office\" <office@bakerandsons.example.org>").size(), 1);
    EXPECT_EQ(mails.filter("491701112233@sms.example.net").size(), 1);
    EXPECT_EQ(mails.filter("Dear Tom Baker,").size(), 1);

    // The newest msg_content row is taken as this send's content; all three outbox rows must point
    // to it and be marked sent.
    const QString id = TestDatabase::scalar("select max(ID) from ardena_user.msg_content");
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_client.msg_outbox where MsgSent=1 and MsgContentID="
                                   + id),
        "3");
    // One log row at level 1 for each message sent.
    EXPECT_EQ(TestDatabase::scalar("select count(*) from ardena_user.globallogs where LogLevel=1 and LogEvent like "
                                   "'sent message to %'"),
        "3");
    // The msnlogs row joined with "|" reads as two mails, one SMS and no fax.
    EXPECT_EQ(TestDatabase::scalar("select concat_ws('|', Email, SMS, Fax) from ardena_user.msnlogs"), "2|1|0");
}

// The caller's person with markup: escaped in the HTML mail, whose stored header
// keeps its markup; as typed in the subject and in the plain-text SMS.
TEST(SendSmtpDbTest, TypedMarkupArrivesAsTextInHtmlMail) {
    QtTestApp();
    sendtest::StartDesk();
    db::Connection root;
    TestDatabase::connectRoot(root);
    root.Execute("update ardena_master.settings set SMTPServer=?, MailHeader=?",
        {qEnvironmentVariable("ARDENA_TEST_NET") + ".4", "<h1>Telephone message</h1>"});
    root.Execute("update ardena_master.message set Subject=?, Text=? where LangID=1 and MessageType=0",
        {"Call from %CallerPerson%", "<html><body>%Header%<p>Call from %CallerPerson% of %CallerCompany%</p></body></html>"});

    SendInputs in = sendtest::BakerCall();
    const QString marker = "Quinn" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // Angle brackets, an ampersand and double quotes cover each character that the expected HTML
    // below escapes.
    const QString typed = "<b>x</b> & \"y\"";
    in.call.callerPerson = typed;
    // The marker goes into the company because callerPerson carries the markup under test.
    in.call.callerCompany = marker;
    in.msgType = {1, 1, 0, 0};
    // Office, ticked by BakerCall, gets the HTML mail and the mobile number gets the SMS, so one
    // message of each kind is expected.
    in.recipients[1][0].ticked = true;

    MessageBox::script();
    ASSERT_TRUE(MailClassSend().run(in));
    MessageBox::unscript();

    QJsonObject html, plain;
    // Each message is sorted by its parsed content type; any message that is not HTML lands in
    // plain, which is checked below to be text/plain.
    for (const QString &message : received(marker)) {
        const QJsonObject m = parsed(message);
        (m["content_type"].toString() == "text/html" ? html : plain) = m;
    }
    ASSERT_FALSE(html.isEmpty());
    ASSERT_FALSE(plain.isEmpty());
    const QString text = html["text"].toString();
    // The stored header stays markup while the typed name is escaped: < becomes &lt;, & becomes
    // &amp; and " becomes &quot;.
    EXPECT_TRUE(text.contains("<h1>Telephone message</h1><p>Call from &lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot; of "
                              + marker + "</p>"))
        << text.toStdString();
    // Rendering the HTML with QTextDocument must give back exactly the typed text, so the escaping
    // loses nothing.
    QTextDocument rendered;
    rendered.setHtml(text);
    EXPECT_EQ(rendered.toPlainText().trimmed(), "Telephone message\nCall from " + typed + " of " + marker);
    // The subject is not HTML, so the typed markup appears in it as typed.
    EXPECT_EQ(html["subject"].toString(), "Call from " + typed);
    EXPECT_EQ(plain["content_type"].toString(), "text/plain");
    // The SMS text puts the person after "called: " and the company in brackets.
    EXPECT_TRUE(plain["text"].toString().contains("called: " + typed + " (" + marker + ")"))
        << plain["text"].toString().toStdString();
}

// Stored texts x typed values: only the stored parts make a mail HTML; then
// what was typed arrives as text. Typed "<" first never makes it HTML.
TEST(SendSmtpDbTest, StoredPartsAloneDecideHtml) {
    // Each case stores a mail header and a template text; html says whether the mail should be
    // text/html, and body is one whole line expected in the decoded text.
    struct Case {
        const char *name, *header, *text;
        bool html;
        const char *body; // a line of the decoded body
    } cases[] = {
        {"html header first", "<h1>Telephone message</h1>", "%Header%<p>From %CallerPerson%</p>", true,
            "<h1>Telephone message</h1><p>From &lt;b&gt;Bob&lt;/b&gt; &amp; &lt;i&gt;Co&lt;/i&gt; &lt;Smith&gt;</p>"},
        {"plain header first", "Telephone message", "%Header%\r\nFrom %CallerPerson%", false,
            "From <b>Bob</b> & <i>Co</i> <Smith>"},
        {"typed value first", "<h1>unused</h1>", "%CallerPerson% called", false,
            "<b>Bob</b> & <i>Co</i> <Smith> called"},
        {"plain", "", "From %CallerPerson%", false, "From <b>Bob</b> & <i>Co</i> <Smith>"},
    };
    QtTestApp();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // StartDesk reloads the demo data, so one case's header and template do not carry into the
        // next.
        sendtest::StartDesk();
        db::Connection root;
        TestDatabase::connectRoot(root);
        root.Execute("update ardena_master.settings set SMTPServer=?, MailHeader=?",
            {qEnvironmentVariable("ARDENA_TEST_NET") + ".4", c.header});
        root.Execute("update ardena_master.message set Subject=?, Text=? where LangID=1 and MessageType=0",
            {"Call from %CallerCompany%", c.text});
        SendInputs in = sendtest::BakerCall();
        const QString marker = "Quinn" + QUuid::createUuid().toString(QUuid::Id128).left(8);
        in.call.callerCompany = marker;
        in.call.callerPerson = "<b>Bob</b> & <i>Co</i> <Smith>";
        // No recipient beyond BakerCall's ticked Office address is added, so exactly one mail is
        // expected per case.
        in.msgType = {1, 0, 0, 0};

        MessageBox::script();
        ASSERT_TRUE(MailClassSend().run(in));
        MessageBox::unscript();
        const QStringList mails = received(marker);
        ASSERT_EQ(mails.size(), 1);
        const QJsonObject m = parsed(mails[0]);
        EXPECT_EQ(m["content_type"].toString(), c.html ? "text/html" : "text/plain");
        // Splitting on CR LF or LF finds the line whatever line ending the parsed text uses, and
        // contains() then matches only a whole line.
        EXPECT_TRUE(m["text"].toString().split(QRegularExpression("\r?\n")).contains(QString::fromUtf8(c.body)))
            << m["text"].toString().toStdString();
    }
}

} // namespace
