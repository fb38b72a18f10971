// The mail class's properties: defaults, refusals with their texts, stored settings.
#include "desk/mail/MailSettingsStore.h"
#include "platform/Registry.h"
#include "tests/desk/mail/MailTestSupport.h"

using namespace mailtest;
using mail::MailSettingsStore;

namespace {

// Every test reads the user hive's values under MailSettingsStore::kKey straight through
// platform::Registry, so it can check what clsSendMail stored without going through the class;
// hives is constructed anew for each test.
class SendMailProps : public testing::Test {
protected:
    // An absent value gives an empty optional, which proves that a refused setting was never
    // written.
    static std::optional<QString> stored(const QString &name)
    {
        return platform::Registry::readString(platform::Hive::User, MailSettingsStore::kKey, name);
    }
    // An empty list means nothing at all was written under the key.
    static QStringList storedNames()
    {
        return platform::Registry::valueNames(platform::Hive::User, MailSettingsStore::kKey);
    }
    TempHives hives;
};

} // namespace

// These defaults are what later tests fall back on; for example, ConnectRetry 4 and ConnectTimeout
// 40 are still there after a refused setter.
TEST_F(SendMailProps, Defaults)
{
    clsSendMail m;
    EXPECT_EQ(m.CharSet(), "iso-8859-1");
    EXPECT_FALSE(m.AsHTML());
    EXPECT_EQ(m.ConnectRetry(), 4);
    EXPECT_EQ(m.ConnectTimeout(), 40);
    EXPECT_EQ(m.Delimiter(), ";");
    EXPECT_EQ(m.EmailAddressValidation(), 1);
    EXPECT_EQ(m.EncodeType(), 0);
    EXPECT_EQ(m.MaxRecipients(), 100);
    EXPECT_EQ(m.MessageTimeout(), 60);
    EXPECT_FALSE(m.PersistentSettings());
    EXPECT_EQ(m.Priority(), 3);
    // At the default priority 3 the text is empty; TextsAndOptions maps 1 and 2 to High and 5 to
    // Low.
    EXPECT_EQ(m.priorityText(), "");
    EXPECT_EQ(m.SMTPHostValidation(), 3);
    EXPECT_EQ(m.SMTPPort(), 25);
    EXPECT_TRUE(m.errorList().isEmpty());
}

// Refused numbers are dropped silently; only the port adds a text to errorList.
TEST_F(SendMailProps, NumbersOutOfRange)
{
    clsSendMail m;
    // Both 0 and 21 are refused, and 20 is accepted below, so each refused value leaves the 4.
    m.setConnectRetry(0);
    m.setConnectRetry(21);
    // The test pins the timeout's edges: 0 and 121 are refused, and 1 is accepted.
    m.setConnectTimeout(121);
    m.setConnectTimeout(0);
    EXPECT_EQ(m.ConnectRetry(), 4);
    EXPECT_EQ(m.ConnectTimeout(), 40);
    m.setConnectRetry(20);
    m.setConnectTimeout(1);
    EXPECT_EQ(m.ConnectRetry(), 20);
    EXPECT_EQ(m.ConnectTimeout(), 1);
    // Negative values are not refused but lose their sign: -30 becomes 30 and -5 becomes 5.
    m.setMessageTimeout(-30);
    m.setMaxRecipients(-5);
    EXPECT_EQ(m.MessageTimeout(), 30);
    EXPECT_EQ(m.MaxRecipients(), 5);
    m.setMaxRecipients(0);
    EXPECT_EQ(m.MaxRecipients(), 0);   // only creation turns 0 into 100
    EXPECT_TRUE(m.errorList().isEmpty());

    // Port 0 is refused and the port stays 25; unlike the other numbers, this adds a text.
    m.setSMTPPort(0);
    EXPECT_EQ(m.SMTPPort(), 25);
    EXPECT_EQ(m.errorList().texts(), QStringList{"Invalid Remote Port"});
    // The count staying at 1 shows a second refusal does not add the same text twice.
    m.setSMTPPort(70000);
    EXPECT_EQ(m.errorList().count(), 1);
    // A valid port removes the port's text, which leaves errorList empty.
    m.setSMTPPort(587);
    EXPECT_EQ(m.SMTPPort(), 587);
    EXPECT_TRUE(m.errorList().isEmpty());
}

// With PersistentSettings off, even setters that succeed write nothing.
TEST_F(SendMailProps, PersistenceOffWritesNothing)
{
    clsSendMail m;
    m.setSMTPPort(587);
    m.setFrom("a@example.com");
    m.setUsername("u");
    m.setConnectRetry(7);
    m.setUseAuthentication(true);
    EXPECT_TRUE(storedNames().isEmpty());
}

// Each object lives in its own block, so the next construction reads only what the one before it
// stored.
TEST_F(SendMailProps, PersistenceRoundTrip)
{
    {
        clsSendMail m;
        m.setPersistentSettings(true);
        m.setSMTPPort(587);
        // The corrected value is stored, so "30" is written, not "-30".
        m.setMessageTimeout(-30);
        m.setConnectRetry(21);   // refused: not stored
        // The spaces are kept in what is stored.
        m.setFrom(" a@example.com ");
        m.setUsername("user");
        // No stored value may equal this password, and the next object reads Password back empty.
        m.setPassword("secret");
        // A true flag is stored as "-1".
        m.setUseAuthentication(true);
        // The level is lowered before SMTPHost, so the made-up host name goes in at level 0, which
        // accepts any text.
        m.setSMTPHostValidation(0);
        m.setSMTPHost("smtp.example.test");
    }
    EXPECT_EQ(stored("MessageTimeout"), "30");
    EXPECT_EQ(stored("From"), " a@example.com ");
    EXPECT_EQ(stored("UseAuthentication"), "-1");
    EXPECT_FALSE(stored("ConnectRetry"));
    for (const QString &name : storedNames())
        EXPECT_NE(stored(name), "secret") << name.toStdString();
    {
        // Nothing is set here: persistence is on only because PersistentSettings itself was
        // stored.
        clsSendMail m;
        EXPECT_TRUE(m.PersistentSettings());
        EXPECT_EQ(m.SMTPPort(), 587);
        EXPECT_EQ(m.MessageTimeout(), 30);
        EXPECT_EQ(m.from(), " a@example.com ");   // read back without any check or trim
        EXPECT_EQ(m.Username(), "user");
        EXPECT_EQ(m.Password(), "");
        EXPECT_TRUE(m.UseAuthentication());
        EXPECT_EQ(m.SMTPHost(), "smtp.example.test");
        EXPECT_EQ(m.SMTPHostValidation(), 0);
        // CharSet was never set, so it keeps its default.
        EXPECT_EQ(m.CharSet(), "iso-8859-1");
        // Turning persistence off makes the next object start from defaults again: port 25 and no
        // host.
        m.setPersistentSettings(false);
    }
    clsSendMail m;
    EXPECT_FALSE(m.PersistentSettings());
    EXPECT_EQ(m.SMTPPort(), 25);
    EXPECT_EQ(m.SMTPHost(), "");
}

// Text written straight into the store is read as follows: "-1" and "True" both mean true, the
// blank in " 2525" is accepted, and "0" recipients becomes 100.
TEST_F(SendMailProps, StoredWordsAndBlanksAreRead)
{
    MailSettingsStore::write("PersistentSettings", "-1");
    MailSettingsStore::write("RemotePort", " 2525");
    MailSettingsStore::write("UsePopAuthentication", "True");
    MailSettingsStore::write("MaxRecipients", "0");
    clsSendMail m;
    EXPECT_EQ(m.SMTPPort(), 2525);
    EXPECT_TRUE(m.UsePopAuthentication());
    // Only the Pop flag was written, so this one stays at its default.
    EXPECT_FALSE(m.UseAuthentication());
    EXPECT_EQ(m.MaxRecipients(), 100);
}

TEST_F(SendMailProps, AddressListsAndTheirTexts)
{
    clsSendMail m;
    // Only the first character of the delimiter is kept.
    m.setDelimiter(",;");
    EXPECT_EQ(m.Delimiter(), ",");
    m.setRecipient("a@example.com, b@example.com");
    EXPECT_EQ(m.toList(), (QStringList{"a@example.com", "b@example.com"}));
    EXPECT_TRUE(m.errorList().isEmpty());

    m.setRecipient("a@example.com,");   // the empty last item is no address
    m.setCcRecipient("nobody");
    // Two @ signs make an address invalid.
    m.setBccRecipient("x@y@example.com");
    m.setFrom("me");
    EXPECT_EQ(m.errorList().texts(), (QStringList{"Missing or Invalid Recipient E-mail Address",
                                                  "Invalid Cc: Recipient E-mail Address",
                                                  "Invalid Bcc: Recipient E-mail Address",
                                                  "Missing or Invalid Sender E-mail Address"}));
    // An empty Cc is no error: its list and its text are both cleared.
    m.setCcRecipient("");
    EXPECT_TRUE(m.ccList().isEmpty());
    EXPECT_FALSE(m.errorList().contains("Invalid Cc: Recipient E-mail Address"));

    // Lowering the level does not clear the Bcc text set earlier; only Recipient and From, which
    // are set again, lose theirs.
    m.setEmailAddressValidation(0);
    m.setRecipient("anything");
    m.setFrom("whoever");
    EXPECT_EQ(m.errorList().texts(), QStringList{"Invalid Bcc: Recipient E-mail Address"});
}

// Even at level 0, each address field refuses line breaks, NUL and angle brackets.
TEST_F(SendMailProps, LineBreaksAndBracketsRefusedAtAnyLevel)
{
    clsSendMail m;
    m.setEmailAddressValidation(0);
    m.setRecipient("a@example.com\nRCPT TO: <evil@example.com");
    // A trailing NUL character alone is enough to refuse the address.
    m.setBccRecipient(QString("b@example.com") + QChar(0));
    m.setFrom("me@example.com>");
    m.setReplyToAddress("r@x.de>  Bcc: <v@x.de");
    EXPECT_EQ(m.errorList().texts(), (QStringList{"Missing or Invalid Recipient E-mail Address",
                                                  "Invalid Bcc: Recipient E-mail Address",
                                                  "Missing or Invalid Sender E-mail Address",
                                                  "Invalid Reply-to E-mail Address"}));
    m.setReplyToAddress("r@x.de");
    EXPECT_FALSE(m.errorList().contains("Invalid Reply-to E-mail Address"));
    // A break between items differs from the \n inside an address above: here the list still
    // yields two valid addresses.
    m.setRecipient("a@example.com;\r\nb@example.com");   // cleaning drops the CR LF
    EXPECT_FALSE(m.errorList().contains("Missing or Invalid Recipient E-mail Address"));
    EXPECT_EQ(m.toList(), (QStringList{"a@example.com", "b@example.com"}));
}

TEST_F(SendMailProps, DisplayNamesAreCleaned)
{
    clsSendMail m;
    // Tabs, CR LF and the blanks around each name are removed, and the names are joined by the
    // delimiter without spaces.
    m.setRecipientDisplayName("\tAnn ; Bob\r\n");
    EXPECT_EQ(m.toNames(), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(m.RecipientDisplayName(), "Ann;Bob");
}

TEST_F(SendMailProps, Hosts)
{
    clsSendMail m;
    // At level 1, "mail.example.xyz" is refused and the host keeps the earlier accepted value.
    m.setSMTPHostValidation(1);
    m.setSMTPHost("mail.example.com");
    m.setSMTPHost("mail.example.xyz");
    EXPECT_EQ(m.SMTPHost(), "mail.example.com");
    EXPECT_EQ(m.errorList().texts(), QStringList{"Invalid or Missing SMTP Host Name"});
    // The NUL is stripped and the dotted address passes, which clears the SMTP text.
    m.setSMTPHost(QString("10.1.2.3") + QChar(0));
    EXPECT_EQ(m.SMTPHost(), "10.1.2.3");
    EXPECT_TRUE(m.errorList().isEmpty());

    // A refused POP3 host leaves the value empty and adds a POP3 text of its own.
    m.setPOP3Host("pop");
    EXPECT_EQ(m.POP3Host(), "");
    EXPECT_EQ(m.errorList().texts(), QStringList{"Invalid or Missing POP3 Host Name"});
    m.setPOP3Host("");   // empty is accepted without a check, the text stays
    EXPECT_EQ(m.errorList().count(), 1);

    m.setSMTPHostValidation(0);
    m.setSMTPHost("anything");
    EXPECT_EQ(m.SMTPHost(), "anything");
    m.setSMTPHostValidation(1);   // re-checks the set host at the new level
    EXPECT_TRUE(m.errorList().contains("Invalid or Missing SMTP Host Name"));
    // The failed recheck only adds the text; the host stays set.
    EXPECT_EQ(m.SMTPHost(), "anything");

    m.setSMTPHostValidation(3);   // resolves: a dotted address needs no server
    m.setSMTPHost(testAddress(4));
    EXPECT_EQ(m.SMTPHost(), testAddress(4));
    EXPECT_FALSE(m.errorList().contains("Invalid or Missing SMTP Host Name"));
}

TEST_F(SendMailProps, TextsAndOptions)
{
    clsSendMail m;
    m.setContentBase("www.example.com\\pics");
    EXPECT_EQ(m.ContentBase(), "http://www.example.com/pics/");
    m.setContentBase("see http://x.test/");
    EXPECT_EQ(m.ContentBase(), "see http://x.test/");
    m.setContentBase("");
    EXPECT_EQ(m.ContentBase(), "");

    // An empty charset brings back the default.
    m.setCharSet("");
    EXPECT_EQ(m.CharSet(), "iso-8859-1");
    m.setPriority(1);
    EXPECT_EQ(m.priorityText(), "High");
    m.setPriority(2);
    EXPECT_EQ(m.priorityText(), "High");
    m.setPriority(5);
    EXPECT_EQ(m.priorityText(), "Low");

    // "~" is still 7-bit, while ü and ß make the message 8-bit.
    m.setMessage("plain ~ text");
    EXPECT_FALSE(m.is8Bit());
    m.setMessage(QString::fromUtf8("Gr\u00fc\u00dfe"));
    EXPECT_TRUE(m.is8Bit());
    // Reply-to and the display name are trimmed.
    m.setReplyToAddress("  r@example.com ");
    EXPECT_EQ(m.ReplyToAddress(), "r@example.com");
    m.setFromDisplayName(" Desk ");
    EXPECT_EQ(m.FromDisplayName(), "Desk");
}

TEST_F(SendMailProps, Attachments)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "12345");
    writeFile(dir.filePath("logo.gif"), "GIF89a");
    clsSendMail m;
    // The paths split on the default ";". Names are file names without folders, bytes are 5+6=11
    // and name characters are 5+8=13.
    m.setAttachment(dir.filePath("a.txt") + ";" + dir.filePath("logo.gif"));
    EXPECT_EQ(m.attachmentCount(), 2);
    EXPECT_EQ(m.attachmentNames(), (QStringList{"a.txt", "logo.gif"}));
    EXPECT_EQ(m.attachmentBytes(), 11);
    EXPECT_EQ(m.attachmentNameChars(), 13);
    EXPECT_TRUE(m.errorList().isEmpty());

    // The missing file adds the text and is left out, so only a.txt's 5 bytes count.
    m.setAttachment(dir.filePath("a.txt") + ";" + dir.filePath("missing.bin"));
    EXPECT_EQ(m.errorList().texts(), QStringList{"The file you tried to attach does not exist"});
    EXPECT_EQ(m.attachmentBytes(), 5);
    // An empty list clears both the files and the text.
    m.setAttachment("");
    EXPECT_EQ(m.attachmentCount(), 0);
    EXPECT_TRUE(m.errorList().isEmpty());
}
