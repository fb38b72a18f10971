// clsSendMail: creation, property setters with their checks, stored settings, look-ups.
#include "desk/mail/clsSendMail.h"

#include "desk/mail/AddressCheck.h"
#include "desk/mail/ContentType.h"
#include "desk/mail/HostLookup.h"
#include "desk/mail/IcmpPing.h"
#include "desk/mail/MailError.h"
#include "desk/mail/MailSettingsStore.h"
#include "desk/mail/MailSocket.h"
#include "desk/mail/MimeBody.h"
#include "desk/mail/MimeCodePage.h"
#include "desk/mail/MimeEncoders.h"
#include "desk/mail/modMXQuery.h"

#include <QFileInfo>

namespace {

// These texts are also the keys under which ErrorList adds and removes entries, so each setter can
// clear its own earlier error.
const QString kRecipientError = QStringLiteral("Missing or Invalid Recipient E-mail Address");
const QString kCcError = QStringLiteral("Invalid Cc: Recipient E-mail Address");
const QString kBccError = QStringLiteral("Invalid Bcc: Recipient E-mail Address");
const QString kSenderError = QStringLiteral("Missing or Invalid Sender E-mail Address");
const QString kSmtpHostError = QStringLiteral("Invalid or Missing SMTP Host Name");
const QString kPop3HostError = QStringLiteral("Invalid or Missing POP3 Host Name");
const QString kPortError = QStringLiteral("Invalid Remote Port");
const QString kAttachError = QStringLiteral("The file you tried to attach does not exist");
const QString kReplyToError = QStringLiteral("Invalid Reply-to E-mail Address");

// Numeric conversion of a stored text; blanks around it are ignored.
int toNumber(const QString &text, int fallback)
{
    // Surrounding blanks are ignored. For example, " 12 " gives 12, while "abc" or "" gives the
    // fallback.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// Boolean conversion: a number (not 0 is true) or the words True and False.
bool toBoolean(const QString &text)
{
    // The words True and False match in any letter case; "-1" is true, and any other text that is
    // not a number, such as "yes", is false.
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    return toNumber(t, 0) != 0;
}

// A boolean is stored as -1 or 0, which toBoolean reads back through its number branch.
QString storedBoolean(bool v) { return v ? QStringLiteral("-1") : QStringLiteral("0"); }

} // namespace

clsSendMail::clsSendMail(QObject *parent) : QObject(parent), sckMail(new mail::MailSocket(this))
{
    // Each socket event is routed to a member; the connected event only sets SocketConnected.
    sckMail->setHandlers({[this] { SocketConnected = true; },
                          [this] { onClosed(); },
                          [this](const QByteArray &b) { onDataArrival(b); },
                          [this](int n, const QString &d) { onError(n, d); },
                          [this](qint64 sent, qint64 left) { onSendProgress(sent, left); },
                          [this](bool verified, const QString &detail) { onEncrypted(verified, detail); }});
    // The PersistentSettings switch itself is always read from the store, while the other stored
    // settings are loaded only when it is nonzero.
    m_PersistentSettings = qint16(toNumber(ReadStoredSetting(QStringLiteral("PersistentSettings"), QStringLiteral("0")), 0));
    if (PersistentSettings())
        loadStoredSettings();
    // A zero or negative limit, for example a stored 0, falls back to 100.
    if (m_MaxRecipients <= 0)
        m_MaxRecipients = 100;
}

clsSendMail::~clsSendMail()
{
    // An open or pending socket is closed through CloseConnection before the object goes away.
    if (sckMail->state() != mail::MailSocket::Closed)
        CloseConnection();
}

void clsSendMail::loadStoredSettings()
{
    // The fallback is passed both as the default text and as the number used when the stored text
    // does not parse.
    auto number = [this](const char *key, int fallback) {
        return toNumber(ReadStoredSetting(QString::fromLatin1(key), QString::number(fallback)), fallback);
    };
    // Values go straight into the members: no setter runs, so nothing is written back and no
    // ErrorList entry changes.
    m_from = ReadStoredSetting(QStringLiteral("From"), {});
    m_FromDisplayName = ReadStoredSetting(QStringLiteral("FromDisplayName"), {});
    m_POP3Host = ReadStoredSetting(QStringLiteral("Pop3Host"), {});
    m_SMTPHost = ReadStoredSetting(QStringLiteral("RemoteHost"), {});
    m_SMTPPort = number("RemotePort", 25);
    m_SMTPHostValidation = number("SMTPHostValidation", 3);
    m_EmailAddressValidation = number("EmailValidation", 1);
    m_ConnectTimeout = number("ConnectTimeout", 40);
    m_MessageTimeout = number("MessageTimeout", 60);
    m_ConnectRetry = number("ConnectRetry", 4);
    m_EncodeType = number("EncodeType", 0);
    m_Username = ReadStoredSetting(QStringLiteral("Username"), {});
    m_UseAuthentication = toBoolean(ReadStoredSetting(QStringLiteral("UseAuthentication"), QStringLiteral("False")));
    m_UsePopAuthentication = toBoolean(ReadStoredSetting(QStringLiteral("UsePopAuthentication"), QStringLiteral("False")));
    m_MaxRecipients = number("MaxRecipients", 100);
}

// Reading works whether or not settings are persistent; only SaveStoredSetting checks the switch.
QString clsSendMail::ReadStoredSetting(const QString &key, const QString &fallback) const
{
    return mail::MailSettingsStore::read(key, fallback);
}

void clsSendMail::SaveStoredSetting(const QString &key, const QString &text) const
{
    if (PersistentSettings())
        mail::MailSettingsStore::write(key, text);
}

// Lists ------------------------------------------------------------------

void clsSendMail::setList(QStringList &list, const QString &NewValue)
{
    // The text is split on the current delimiter, then the items are cleaned in place.
    list = mail::splitList(NewValue, m_Delimiter);
    mail::CleanListItems(list);
}

void clsSendMail::CheckAddressList(const QString &listText, const QStringList &cleaned, const QString &errorText)
{
    // The old error is removed first, so a corrected value clears it, and each list adds its error
    // at most once.
    ErrorList.RemoveError(errorText);
    // Whatever the validation level, an address must not carry line breaks
    // or angle brackets into the envelope or the header.
    for (const QString &item : cleaned) {
        // This check runs on the cleaned items at every validation level.
        if (mail::hasUnsafeAddressChars(item)) {
            ErrorList.AddError(errorText);
            return;
        }
    }
    // Full address syntax is checked only at level 1, and it is checked on the raw split text
    // rather than on the cleaned items.
    if (m_EmailAddressValidation != 1)
        return;
    for (const QString &item : mail::splitList(listText, m_Delimiter)) {
        if (!mail::IsValidEmailAddress(item)) {
            ErrorList.AddError(errorText);
            return;
        }
    }
}

void clsSendMail::setRecipient(const QString &NewValue)
{
    setList(ToList, NewValue);
    CheckAddressList(NewValue, ToList, kRecipientError);
}

void clsSendMail::setCcRecipient(const QString &NewValue)
{
    setList(CcList, NewValue);
    CheckAddressList(NewValue, CcList, kCcError);
}

void clsSendMail::setBccRecipient(const QString &NewValue)
{
    setList(BccList, NewValue);
    CheckAddressList(NewValue, BccList, kBccError);
}

// Display names are split and cleaned but never checked.
void clsSendMail::setRecipientDisplayName(const QString &NewValue) { setList(ToNames, NewValue); }
void clsSendMail::setCcDisplayName(const QString &NewValue) { setList(CcNames, NewValue); }

void clsSendMail::setAttachment(const QString &NewValue)
{
    // Every derived total is reset first, so a new value replaces the old attachment list
    // entirely.
    AttachmentPaths = mail::splitList(NewValue, m_Delimiter);
    AttachmentCount = int(AttachmentPaths.size());
    AttachmentBytes = 0;
    AttachmentNameChars = 0;
    ErrorList.RemoveError(kAttachError);
    // Names and embedded flags are sized to the path count so their indexes match AttachmentPaths.
    AttachmentNames = QStringList(AttachmentCount, QString());
    AttachmentEmbedded = QList<bool>(AttachmentCount, false);
    for (int i = 0; i < AttachmentCount; ++i) {
        const QString &path = AttachmentPaths[i];
        const QFileInfo info(path);
        // The loop stops at the first path that is not a regular file, which leaves the later
        // names empty and the byte and character totals partial.
        if (!info.isFile()) {
            ErrorList.AddError(kAttachError);
            return;
        }
        // The name follows the last path separator, "\" as written on Windows or "/".
        const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
        // When the path has no separator, cut is -1 and the whole path becomes the name. For
        // example, "C:\dir\a.txt" gives "a.txt".
        AttachmentNames[i] = path.mid(cut + 1);
        AttachmentBytes += info.size();
        AttachmentNameChars += int(AttachmentNames[i].size());
    }
}

// Sender and texts ----------------------------------------------------------

void clsSendMail::setCharSet(const QString &NewCharSet)
{
    // An empty value is ignored and the previous charset is kept.
    if (!NewCharSet.isEmpty())
        m_CharSet = NewCharSet;
}

void clsSendMail::setFrom(const QString &NewValue)
{
    m_from = mail::trimBlanks(NewValue);
    // The unsafe-character check sees the trimmed address, while the syntax check and the stored
    // value use the untrimmed NewValue.
    CheckAddressList(NewValue, {m_from}, kSenderError);
    SaveStoredSetting(QStringLiteral("From"), NewValue);
}

void clsSendMail::setFromDisplayName(const QString &NewValue)
{
    m_FromDisplayName = mail::trimBlanks(NewValue);
    SaveStoredSetting(QStringLiteral("FromDisplayName"), NewValue);
}

// The value goes between angle brackets of its own header line: one that
// could close them or end the line would write headers of its choosing.
void clsSendMail::setReplyToAddress(const QString &NewValue)
{
    m_ReplyToAddress = mail::trimBlanks(NewValue);
    ErrorList.RemoveError(kReplyToError);
    // Only line breaks and angle brackets are checked here; address syntax is not.
    if (mail::hasUnsafeAddressChars(m_ReplyToAddress))
        ErrorList.AddError(kReplyToError);
}

void clsSendMail::setContentBase(const QString &NewValue)
{
    // An empty value clears the base without adding the scheme or the slash.
    if (NewValue.isEmpty()) {
        m_ContentBase = NewValue;
        return;
    }
    QString v = NewValue;
    v.replace(u'\\', u'/');
    if (!v.contains(u"http://", Qt::CaseInsensitive))
        v.prepend(u"http://");
    if (!v.endsWith(u'/'))
        v.append(u'/');
    m_ContentBase = v;
}

void clsSendMail::setMessage(const QString &NewValue)
{
    // Is8Bit depends on the charset at the time Message is set; changing CharSet afterwards does
    // not recompute it.
    m_Message = mime::PrepareBody(NewValue);
    // The bytes that go out are those of the body's own code page.
    Is8Bit = mime::Is8Bit(mime::MailCharset::ForText(m_Message, m_CharSet).encode(m_Message));
}

void clsSendMail::setPriority(int NewValue)
{
    m_Priority = NewValue;
    // Only 1, 3 and 5 set a text; any other value keeps the previous PriorityText.
    if (NewValue == 1)
        PriorityText = QStringLiteral("High");
    else if (NewValue == 3)
        PriorityText = QStringLiteral("Normal");
    else if (NewValue == 5)
        PriorityText = QStringLiteral("Low");
}

// Numbers and switches ------------------------------------------------------

void clsSendMail::setConnectRetry(int NewValue)
{
    // A value outside 1 to 20 is dropped silently: it adds no error and stores nothing.
    if (NewValue < 1 || NewValue > 20)
        return;
    m_ConnectRetry = NewValue;
    SaveStoredSetting(QStringLiteral("ConnectRetry"), QString::number(NewValue));
}

void clsSendMail::setConnectTimeout(int NewValue)
{
    // A value outside 1 to 120 is dropped the same way.
    if (NewValue < 1 || NewValue > 120)
        return;
    m_ConnectTimeout = NewValue;
    SaveStoredSetting(QStringLiteral("ConnectTimeout"), QString::number(NewValue));
}

void clsSendMail::setMessageTimeout(int NewValue)
{
    // The sign is dropped, so -30 is kept and stored as 30.
    m_MessageTimeout = std::abs(NewValue);
    SaveStoredSetting(QStringLiteral("MessageTimeout"), QString::number(m_MessageTimeout));
}

void clsSendMail::setMaxRecipients(int NewValue)
{
    // The sign is dropped here too; 0 is kept as 0.
    m_MaxRecipients = std::abs(NewValue);
    SaveStoredSetting(QStringLiteral("MaxRecipients"), QString::number(m_MaxRecipients));
}

void clsSendMail::setEmailAddressValidation(int NewValue)
{
    m_EmailAddressValidation = NewValue;
    SaveStoredSetting(QStringLiteral("EmailValidation"), QString::number(NewValue));
}

void clsSendMail::setEncodeType(int NewValue)
{
    m_EncodeType = NewValue;
    SaveStoredSetting(QStringLiteral("EncodeType"), QString::number(NewValue));
}

void clsSendMail::setUsername(const QString &NewValue)
{
    m_Username = NewValue;
    SaveStoredSetting(QStringLiteral("Username"), NewValue);
}

void clsSendMail::setUseAuthentication(bool NewValue)
{
    m_UseAuthentication = NewValue;
    SaveStoredSetting(QStringLiteral("UseAuthentication"), storedBoolean(NewValue));
}

void clsSendMail::setUsePopAuthentication(bool NewValue)
{
    m_UsePopAuthentication = NewValue;
    SaveStoredSetting(QStringLiteral("UsePopAuthentication"), storedBoolean(NewValue));
}

void clsSendMail::setPersistentSettings(bool NewValue)
{
    // The switch is written straight to the store, bypassing SaveStoredSetting, so switching
    // persistence off is recorded as well.
    m_PersistentSettings = NewValue ? -1 : 0;
    mail::MailSettingsStore::write(QStringLiteral("PersistentSettings"), storedBoolean(NewValue));
}

void clsSendMail::setSMTPPort(int NewValue)
{
    // An out-of-range port adds the error and keeps the previous port.
    if (NewValue < 1 || NewValue > 65535) {
        ErrorList.AddError(kPortError);
        return;
    }
    m_SMTPPort = NewValue;
    SaveStoredSetting(QStringLiteral("RemotePort"), QString::number(NewValue));
    ErrorList.RemoveError(kPortError);
}

// Hosts --------------------------------------------------------------------

bool clsSendMail::hostAccepted(const QString &host)
{
    // Level 1 checks the domain syntax, level 2 needs a ping reply, level 3 needs an address
    // lookup result, and any other level accepts the host. Ping's output arguments are discarded.
    switch (m_SMTPHostValidation) {
    case 1:
        return mail::IsValidDomain(host);
    case 2: {
        QString address = host, rtt, size;
        bool match = false;
        return mail::Ping(address, rtt, size, match);
    }
    case 3: {
        QString name = host;
        return !mail::GetIPAddress(name).isEmpty();
    }
    default:
        return true;
    }
}

void clsSendMail::setHost(QString &member, const QString &NewValue, const QString &errorText,
                          const QString &storeKey)
{
    QString host = NewValue;
    // NUL characters are removed before the host is checked or stored.
    host.remove(QChar(u'\0'));
    // A rejected host leaves the member unchanged. An empty host skips the check, the store and
    // the error list, and it clears the member.
    if (!host.isEmpty() && !hostAccepted(host)) {
        ErrorList.AddError(errorText);
        return;
    }
    if (!host.isEmpty()) {
        SaveStoredSetting(storeKey, host);
        ErrorList.RemoveError(errorText);
    }
    member = host;
}

void clsSendMail::setSMTPHost(const QString &NewValue)
{
    setHost(m_SMTPHost, NewValue, kSmtpHostError, QStringLiteral("RemoteHost"));
}

void clsSendMail::setPOP3Host(const QString &NewValue)
{
    setHost(m_POP3Host, NewValue, kPop3HostError, QStringLiteral("Pop3Host"));
}

void clsSendMail::setSMTPHostValidation(int NewValue)
{
    m_SMTPHostValidation = NewValue;
    SaveStoredSetting(QStringLiteral("SMTPHostValidation"), QString::number(NewValue));
    // Checks the current host again under the new level; a rejection only adds the error, because
    // the value stays the same.
    if (!m_SMTPHost.isEmpty())
        setSMTPHost(m_SMTPHost);
}

// Look-ups -----------------------------------------------------------------

QString clsSendMail::GetIPAddress(QString &sHostName) { return mail::GetIPAddress(sHostName); }
QString clsSendMail::GetIPHost() { return mail::GetIPHost(); }

QString clsSendMail::GetContentType(const QString &strFile, const QString &strDefault)
{
    return mime::GetContentType(strFile, strDefault);
}

QString clsSendMail::DecodeBase64String(const QString &str2Decode) { return mime::DecodeBase64String(str2Decode); }
bool clsSendMail::IsValidEmailAddress(const QString &AddressString) { return mail::IsValidEmailAddress(AddressString); }

bool clsSendMail::Ping(QString &Address, QString &RoundTripTime, QString &DataSize, bool &DataMatch)
{
    return mail::Ping(Address, RoundTripTime, DataSize, DataMatch);
}

QString clsSendMail::MXQuery(const QString &IPDomain)
{
    // Blanks are trimmed before the domain is shown in the status text or looked up.
    const QString domain = mail::trimBlanks(IPDomain);
    emit Status(domain.isEmpty() ? QStringLiteral("Performing MX Query")
                                 : QStringLiteral("Performing MX Query, Domain: ") + domain);
    try {
        return mail::modMXQuery::LookupMX(domain);
    } catch (const mail::MailError &e) {
        emit Status(e.description);
        return {};
    }
}
