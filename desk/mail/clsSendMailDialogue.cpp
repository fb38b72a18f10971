// clsSendMail's SMTP and POP3 dialogue: Send, the connect phase, waits, replies and failures.
#include "desk/mail/clsSendMail.h"

#include "desk/mail/AddressCheck.h"
#include "desk/mail/DotStuffer.h"
#include "desk/mail/MailAddress.h"
#include "desk/mail/MailSocket.h"
#include "desk/mail/MimeCodePage.h"
#include "platform/AnsiCodePage.h"
#include "desk/mail/MimeEncoders.h"
#include "desk/mail/MimeMessage.h"
#include "desk/mail/modMXQuery.h"

#include <QDeadlineTimer>
#include <QScopedValueRollback>

#include <cmath>
#include <exception>
#include <utility>

using mail::MailSocket;

namespace {

const QString kTimeoutText = QStringLiteral("Timeout occurred: The SMTP Host did not respond to the request");
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QString kSmtpClosedText = QStringLiteral("Connection closed: The SMTP Host closed the connection");
// What the desk knows once the "." has left: the system acknowledged the
// bytes, not the server, which may have stored the mail or dropped it.
const QString kFinalTimeoutText = QStringLiteral(
    "No answer to the end of the message: the whole message was sent, but the SMTP Host did not confirm it in time.");
const QString kFinalClosedText = QStringLiteral(
    "Connection closed after the end of the message: the whole message was sent, but the SMTP Host did not confirm it.");
const QString kFinalOtherText = QStringLiteral("The whole message was sent, but the SMTP Host did not confirm it.");
const QString kFinalOddReplyText = QStringLiteral(
    "Unexpected answer to the end of the message: the whole message was sent, but the SMTP Host did not confirm it: ");
const QString kPop3ClosedText = QStringLiteral("Connection closed: The POP3 Host closed the connection");
const QString kSmtpTooLongText = QStringLiteral("Reply too long: The SMTP Host sent a reply line over 512 bytes or a reply over 64 KB");
const QString kPop3TooLongText = QStringLiteral("Reply too long: The POP3 Host sent a reply line over 512 bytes or a reply over 64 KB");
const QString kSmtpUnexpectedText = QStringLiteral("Unexpected reply: The SMTP Host sent a reply no command asked for: ");
const QString kPop3UnexpectedText = QStringLiteral("Unexpected reply: The POP3 Host sent a reply no command asked for: ");

// The most of the message the program holds for a server that takes it
// slower than we read it: a few Base64 chunks.
constexpr qint64 kMaxQueued = 64 * 1024;
// The least the server must take in each MessageTimeout seconds of a message:
// one Base64 chunk of an attachment.
constexpr qint64 kLeastBytes = 11400;

// The name the socket connects to: without the blanks around it, which the
// host check ignores too; in its IDNA form, or as typed when it has none (the
// look-up then fails and says so).
QString connectName(const QString &host)
{
    const QString name = mail::trimBlanks(host);
    const QString ace = mail::AceDomain(name);
    return ace.isEmpty() ? name : ace;
}

// The first word of each line of a reply after its code ("250-STARTTLS", "STLS").
bool OffersKeyword(const QString &reply, qsizetype codeChars, QStringView keyword)
{
    for (const QStringView line : QStringView(reply).split(u"\r\n")) {
        const QStringView word = line.mid(std::min(codeChars, line.size())).trimmed();
        if (word.left(word.indexOf(u' ') < 0 ? word.size() : word.indexOf(u' ')).compare(keyword, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A whole 4xx or 5xx reply: the server refused what it was asked.
bool IsRefusal(const QString &code)
{
    return code.size() == 3 && (code[0] == u'4' || code[0] == u'5') && code[1].isDigit() && code[2].isDigit();
}

} // namespace

// Streams the composed message into the socket with the dialogue's waits.
// Every byte between "354" and the final "." passes here, so this is the one
// place that dot-stuffs, after the writer has limited the line lengths.
class clsSendMail::SocketSink : public mime::MimeSink {
public:
    explicit SocketSink(clsSendMail &m) : m(m) {}
    bool sendData(const QByteArray &bytes) override { return m.awaitRoom() && m.sendRaw(stuff(bytes)); }
    bool sendChunk(const QByteArray &bytes) override
    {
        m.ChunkAcked = false;
        if (!m.awaitRoom() || !m.sendRaw(stuff(bytes)))
            return false;
        m.WaitForFlag(m.ChunkAcked, 2, false);
        return true;
    }
    void status(const QString &text) override { emit m.Status(text); }
    void pumpEvents() override { m.pumpEvents(); }
    bool attachmentSent() override { return m.queueThrottle(); }
    bool aborted() const override { return m.Aborted; }
    void fail(const QString &description) override
    {
        if (m.Aborted)
            return;   // already reported, e.g. the connection closed
        m.AddError(description);
        m.ReportFailure();
        m.Aborted = true;
    }

private:
    QByteArray stuff(const QByteArray &bytes) { return stuffer.stuff(bytes); }

    clsSendMail &m;
    mime::DotStuffer stuffer;
};

// Send -----------------------------------------------------------------------

void clsSendMail::Send()
{
    const QScopedValueRollback dialogue(m_inDialogue, true);
    m_failureRaised = MessageTaken = FinalReplyDue = Unconfirmed = false;
    EnvelopeRecipients.clear();
    LastMovement.invalidate();
    RateWindow.invalidate();
    bool ok = false;
    try {
        ok = runSend();
    } catch (const std::exception &e) {
        AddError(QString::fromLocal8Bit(e.what()));
    }
    // Every way a send can fail ends in exactly one SendFailed.
    if (!ok && !m_failureRaised) {
        if (ErrorList.isEmpty())
            AddError(kTimeoutText);
        ReportFailure();
    }
}

bool clsSendMail::runSend()
{
    if (m_from.isEmpty())
        AddError(QStringLiteral("Missing or Invalid Sender E-mail Address"));
    if (m_AsHTML && m_EncodeType == 1)
        AddError(QStringLiteral("Sending HTML requires MIME encoding"));
    if (ToList.isEmpty() && CcList.isEmpty() && BccList.isEmpty())
        AddError(QStringLiteral("No Recipient E-mail Address Specified"));
    if (ToList.size() + CcList.size() + BccList.size() > m_MaxRecipients)
        AddError(QStringLiteral("Too many recipients"));
    ToNames.resize(ToList.size());
    CcNames.resize(CcList.size());
    // Addresses go out as typed, a domain outside ASCII in its IDNA form; a
    // local part outside ASCII needs a server that offers SMTPUTF8.
    QStringList needUtf8;
    const auto wire = [&](const QString &address) {
        const QString form = mail::WireAddress(address);
        if (form.isEmpty() && !address.isEmpty())
            AddError(QStringLiteral("Invalid Domain in E-mail Address: ") + address);
        if (mail::NeedsSmtpUtf8(address) && !needUtf8.contains(address))
            needUtf8 << address;
        return form;
    };
    const auto wireList = [&](const QStringList &list) {
        QStringList out;
        for (const QString &address : list)
            out << wire(address);
        return out;
    };
    const QString from = wire(m_from);
    QStringList bcc;
    for (const QString &address : BccList)
        bcc << mail::trimBlanks(address);
    const QStringList to = wireList(ToList), cc = wireList(CcList);
    bcc = wireList(bcc);
    const QString replyTo = m_ReplyToAddress.isEmpty() ? QString() : wire(m_ReplyToAddress);
    if (!ErrorList.isEmpty()) {
        ReportFailure();
        return false;
    }

    mime::MimeMessageInput input;
    input.from = from;
    input.fromDisplayName = m_FromDisplayName;
    input.replyToAddress = replyTo;
    input.toList = to;
    input.toNames = ToNames;
    input.ccList = cc;
    input.ccNames = CcNames;
    input.bccList = bcc;
    input.subject = m_Subject;
    input.message = m_Message;
    input.asHTML = m_AsHTML;
    input.contentBase = m_ContentBase;
    input.charSet = m_CharSet;
    input.encodeType = m_EncodeType;
    input.priority = m_Priority;
    input.priorityText = PriorityText;
    input.receipt = m_Receipt;
    for (int i = 0; i < AttachmentCount; ++i)
        input.attachments.append({AttachmentPaths[i], AttachmentNames.value(i), false});
    if (AttachmentCount > 0) {
        mime::EmbedHTMLImages(input);
        for (int i = 0; i < AttachmentCount; ++i)
            AttachmentEmbedded[i] = input.attachments[i].embedded;
    }
    EstimatedBytes = mime::EstimateMessageSize(input, m_UseAuthentication, m_Username, m_Password);
    Aborted = false;

    if (sckMail->state() != MailSocket::Connected && !ConnectToServer())
        return false;
    if (Aborted)
        return false;
    if (!needUtf8.isEmpty() && !SmtpUtf8Offered) {
        for (const QString &address : needUtf8)
            AddError(QStringLiteral("The SMTP Host does not offer SMTPUTF8, which the address needs: ") + address);
        ReportFailure();
        return false;
    }

    BytesSent = 0;
    emit Status(QStringLiteral("Sending Sender Information..."));
    ReplyOK = false;
    sendEnvelope(QStringLiteral("MAIL FROM: <") + from + u'>' + (needUtf8.isEmpty() ? QString() : QStringLiteral(" SMTPUTF8")));
    if (!WaitForFlag(ReplyOK, m_MessageTimeout, true) || Aborted)
        return false;

    emit Status(QStringLiteral("Sending Recipient Information..."));
    EnvelopeRecipients = to + cc + bcc;
    for (const QString &address : std::as_const(EnvelopeRecipients)) {
        ReplyOK = false;
        sendEnvelope(QStringLiteral("RCPT TO: <") + address + u'>');
        if (!WaitForFlag(ReplyOK, m_MessageTimeout, true) || Aborted)
            return false;
    }

    emit Status(QStringLiteral("Sending Message..."));
    DataReady = false;
    sendCommand(QStringLiteral("DATA"));
    if (!WaitForFlag(DataReady, m_MessageTimeout, true) || Aborted)
        return false;
    LastMovement.start();
    RateWindow.start();
    BytesTaken = RateWindowStart = BytesSent - sckMail->bytesInSystem();

    ReplyOK = false;
    input.localHostName = mail::modMXQuery::LookupHostName(sckMail->localAddress());
    input.remoteHost = sckMail->RemoteHost;
    SocketSink sink(*this);
    if (!mime::WriteMimeMessage(input, sink) || Aborted)
        return false;

    ReplyOK = false;
    // A "." that never left does not make the outcome unknown.
    if (!sendForReply(QByteArrayLiteral(".\r\n")))
        return false;
    FinalReplyDue = true;
    if (!waitWhileMoving(ReplyOK))
        return false;
    LastMovement.invalidate();
    RateWindow.invalidate();

    emit Progress(100);
    emit Status(QStringLiteral("Transmission Complete..."));
    if (!KeepOpen)
        CloseConnection();
    emit SendSuccesful();
    return true;
}

bool clsSendMail::Connect()
{
    KeepOpen = true;
    const QScopedValueRollback dialogue(m_inDialogue, true);
    m_failureRaised = MessageTaken = FinalReplyDue = false;
    return ConnectToServer();
}

void clsSendMail::Disconnect()
{
    KeepOpen = false;
    CloseConnection();
}

// Connect phase ---------------------------------------------------------------

bool clsSendMail::ConnectToServer()
{
    try {
        if (sckMail->state() == MailSocket::Connected)
            return true;
        if (!checkLogonTexts())
            return false;
        QString domain;
        if (!helloDomain(domain))
            return false;
        if (sckMail->state() != MailSocket::Closed) {
            sckMail->Close();
            pumpEvents();
        }
        if (m_SMTPHost.isEmpty())
            m_SMTPHost = MXQuery(QString());
        if (m_SMTPHost.isEmpty()) {
            AddError(QStringLiteral("Invalid or Missing SMTP Host Name"));
            ReportFailure();
            return false;
        }

        if (m_UsePopAuthentication) {
            emit Status(QStringLiteral("Connecting to POP3 Server (") + m_POP3Host + QStringLiteral(")..."));
            Aborted = SocketConnected = Pop3Done = TlsReady = ClearEnded = false;
            Pop3Step = 0;
            m_pop3Phase = Pop3Phase::Greeting;
            if (m_POP3Host.isEmpty()) {
                AddError(QStringLiteral("Invalid or Missing POP3 Host Name"));
                ReportFailure();
                return false;
            }
            m_replies.setMode(mail::ReplyReader::Mode::Pop3);
            m_replies.clear();
            RepliesDue = 1;   // the greeting
            sckMail->RemoteHost = connectName(m_POP3Host);
            sckMail->RemotePort = 110;
            if (!connectAttempts(false))
                return false;
            const bool done = WaitForFlag(Pop3Done, m_ConnectTimeout, false);
            sckMail->Close();
            pumpEvents();
            if (Aborted)
                return false;
            if (!done) {
                // Without the POP3 login the SMTP server would refuse us anyway.
                ReportTimeout();
                return false;
            }
            emit Status(QStringLiteral("POP3 Authentication Successful..."));
        }

        ReplyOK = DataReady = AuthOffered = AuthAccepted = Aborted = SocketConnected = TlsReady = ClearEnded = false;
        if (sckMail->state() != MailSocket::Closed) {
            sckMail->Close();
            pumpEvents();
        }
        m_replies.setMode(mail::ReplyReader::Mode::Smtp);
        m_replies.clear();
        RepliesDue = 1;   // the greeting
        sckMail->RemoteHost = connectName(m_SMTPHost);
        sckMail->RemotePort = m_SMTPPort;
        pumpEvents();
        emit Status(QStringLiteral("Connecting to SMTP Server (") + m_SMTPHost + QStringLiteral(")..."));
        if (!connectAttempts(true))
            return false;
        pumpEvents();
        WaitForFlag(ReplyOK, m_ConnectTimeout, false);
        if (Aborted)
            return false;   // already reported
        if (sckMail->state() != MailSocket::Connected || !SocketConnected || !ReplyOK) {
            ReportTimeout();
            return false;
        }

        emit Status(QStringLiteral("Initializing Communications..."));
        if (!helloAndStartTls(domain))
            return false;

        if (m_UseAuthentication) {
            const bool offered = WaitForFlag(AuthOffered, 5, false);
            if (Aborted)
                return false;
            if (offered) {
                emit Status(QStringLiteral("Sending Login Authentication..."));
                // Mechanism names in capitals: servers such as aiosmtpd refuse "Login".
                AuthPrompts = 0;
                AuthPending = true;
                sendCommand(QStringLiteral("AUTH LOGIN"));
                const bool accepted = WaitForFlag(AuthAccepted, 5, false);
                AuthPending = false;
                if (Aborted)
                    return false;   // the refusal has been reported
                if (!accepted) {
                    emit Status(QStringLiteral("Host Login Failed!"));
                    Aborted = true;
                    return false;
                }
                emit Status(QStringLiteral("Host Login OK!"));
            } else {
                emit Status(QStringLiteral("Login Not Supported by Host, Continuing..."));
            }
        }
        return true;
    } catch (const std::exception &e) {
        const QString description = QString::fromLocal8Bit(e.what());
        emit Status(QStringLiteral("Connect error: ") + description);
        AddError(description);
        return false;
    }
}

bool clsSendMail::connectAttempts(bool smtp)
{
    for (int i = 0; i < m_ConnectRetry; ++i) {
        if (sckMail->state() == MailSocket::Connected) {
            SocketConnected = true;
            return true;
        }
        if (smtp)
            SocketConnected = false;
        if (sckMail->state() == MailSocket::Closed)
            sckMail->Connect();
        if (WaitForFlag(SocketConnected, m_ConnectTimeout, false))
            return true;
        if (Aborted)
            return false;
        if (sckMail->state() == MailSocket::Error) {
            sckMail->Close();
            if (smtp)
                pumpEvents();
        }
    }
    return true;
}

// What EHLO and HELO name: the part of from after its first "@", a domain
// outside ASCII in its IDNA form. One that has no such form, or that could
// end the command line, fails before any connection.
bool clsSendMail::helloDomain(QString &domain)
{
    const qsizetype at = m_from.indexOf(u'@');
    const QString typed = at >= 0 ? m_from.mid(at + 1) : m_from;
    const QString ace = mail::AceDomain(typed);
    domain = ace.isEmpty() ? typed : ace;
    if (mail::hasUnsafeAddressChars(domain))
        AddError(QStringLiteral("Missing or Invalid Sender E-mail Address"));
    else if (!mail::IsAscii(domain))
        AddError(QStringLiteral("Invalid Domain in E-mail Address: ") + m_from);
    else
        return true;
    ReportFailure();
    return false;
}

// A user name or password goes out in Windows-1252 bytes: one that holds any
// other character fails, rather than turning it into "?".
bool clsSendMail::checkLogonTexts()
{
    if (!m_UseAuthentication && !m_UsePopAuthentication)
        return true;
    if (!IsAnsiText(m_Username))
        AddError(QStringLiteral("Invalid Username: it holds characters outside Windows-1252"));
    if (!IsAnsiText(m_Password))
        AddError(QStringLiteral("Invalid Password: it holds characters outside Windows-1252"));
    // USER and PASS carry the texts as they are: a line break would end the
    // command there and send the rest as commands of its own.
    const auto breaksLine = [](const QString &text) { return text.contains(u'\r') || text.contains(u'\n'); };
    if (m_UsePopAuthentication && breaksLine(m_Username))
        AddError(QStringLiteral("Invalid Username: POP3 cannot carry its line break"));
    if (m_UsePopAuthentication && breaksLine(m_Password))
        AddError(QStringLiteral("Invalid Password: POP3 cannot carry its line break"));
    if (ErrorList.isEmpty())
        return true;
    ReportFailure();
    return false;
}

// EHLO (HELO when the server knows no EHLO); when the reply offers STARTTLS,
// TLS and EHLO again inside it before anything else is said. Once offered,
// a failed STARTTLS or handshake fails the send: never on in clear.
bool clsSendMail::helloAndStartTls(const QString &domain)
{
    if (!hello(domain))
        return false;
    if (!StartTlsOffered || TlsReady)
        return true;
    return startTls() && hello(domain);
}

bool clsSendMail::hello(const QString &domain)
{
    ReplyOK = EhloRefused = StartTlsOffered = SmtpUtf8Offered = AuthOffered = false;
    EhloPending = true;
    sendCommand(QStringLiteral("EHLO ") + domain);
    const bool answered = WaitForFlag(ReplyOK, m_ConnectTimeout, true);
    EhloPending = false;
    if (!answered || !EhloRefused)
        return answered;
    ReplyOK = false;
    sendCommand(QStringLiteral("HELO ") + domain);
    return WaitForFlag(ReplyOK, m_ConnectTimeout, true);
}

bool clsSendMail::startTls()
{
    emit Status(QStringLiteral("Starting TLS..."));
    ReplyOK = false;
    StartTlsPending = true;
    sendCommand(QStringLiteral("STARTTLS"));
    const bool answered = WaitForFlag(ReplyOK, m_ConnectTimeout, true);
    StartTlsPending = false;
    if (!answered || Aborted)
        return false;
    m_replies.clear();
    sckMail->startTls(sckMail->RemoteHost);
    return WaitForFlag(TlsReady, m_ConnectTimeout, true) && !Aborted;
}

void clsSendMail::onEncrypted(bool verified, const QString &detail)
{
    TlsReady = true;
    ClearEnded = false;
    emit Status(verified ? QStringLiteral("TLS Started, Certificate Verified")
                         : QStringLiteral("TLS Started, Certificate Not Verified: ") + detail);
    if (m_replies.mode() == mail::ReplyReader::Mode::Pop3 && m_pop3Phase == Pop3Phase::Handshake) {
        m_pop3Phase = Pop3Phase::Login;
        pop3LoginStep();
    }
}

// Waits -----------------------------------------------------------------------

bool clsSendMail::WaitForFlag(const bool &flag, int seconds, bool report)
{
    if (seconds < 1)
        return false;
    // A monotonic clock: a wait across midnight still lasts its full time.
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    for (;;) {
        // A failure in the same read as the awaited reply ends the dialogue:
        // no step may follow its SendFailed.
        if (Aborted)
            return false;
        if (flag)
            return true;
        if (deadline.hasExpired()) {
            if (report)
                ReportTimeout();
            return false;
        }
        sckMail->pump(int(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime()))));
    }
}

void clsSendMail::pumpEvents() { sckMail->pump(0); }

bool clsSendMail::queueThrottle()
{
    while (BytesQueued > 4096) {
        QDeadlineTimer deadline(qint64(m_MessageTimeout) * 1000);
        const qint64 queued = BytesQueued;
        while (BytesQueued == queued && BytesQueued >= 4096) {
            if (Aborted)
                return false;
            if (deadline.hasExpired() || stalled()) {
                ReportTimeout();
                return false;
            }
            sckMail->pump(10);
        }
    }
    return !Aborted;
}

// Between "354" and the final reply, what counts is what the server has
// taken (acknowledged), not what the system has buffered for it: the system
// may hold megabytes that a slow link still has to carry. The send fails when
// the server takes nothing for MessageTimeout seconds, or less than one Base64
// chunk (kLeastBytes) in a MessageTimeout window while bytes still wait for
// it: a server that trickles would otherwise hold the send for hours.
bool clsSendMail::stalled()
{
    if (!LastMovement.isValid())
        return false;
    const qint64 pending = sckMail->bytesInSystem();
    const qint64 taken = BytesSent - pending;
    if (taken > BytesTaken) {
        BytesTaken = taken;
        LastMovement.start();
    }
    const qint64 limit = qint64(m_MessageTimeout) * 1000;
    if (LastMovement.hasExpired(limit))
        return true;
    if (!RateWindow.hasExpired(limit))
        return false;
    if (taken - RateWindowStart < kLeastBytes && (pending > 0 || sckMail->bytesQueued() > 0))
        return true;
    RateWindow.start();
    RateWindowStart = taken;
    return false;
}

// Before each piece of the message: while more than kMaxQueued bytes wait in
// the program, no more is read from the file; MessageTimeout seconds without
// progress fail the send.
bool clsSendMail::awaitRoom()
{
    for (;;) {
        if (Aborted)
            return false;
        if (stalled()) {
            ReportTimeout();
            return false;
        }
        if (sckMail->bytesQueued() <= kMaxQueued)
            return true;
        sckMail->pump(10);
    }
}

// The reply to the final ".": as long as the message still moves, and then
// MessageTimeout seconds.
bool clsSendMail::waitWhileMoving(const bool &flag)
{
    for (;;) {
        if (Aborted)
            return false;
        if (flag)
            return true;
        if (stalled()) {
            if (FinalReplyDue && messageReachedServer())
                ReportUnconfirmed(kFinalTimeoutText);
            else
                ReportTimeout();
            return false;
        }
        sckMail->pump(10);
    }
}

// Once the server's system has acknowledged every byte, the "." included,
// the server may have taken the message and only its answer is missing; a
// byte still in the program or never acknowledged means it cannot have.
bool clsSendMail::messageReachedServer() const
{
    return sckMail->bytesQueued() == 0 && sckMail->bytesInSystem() == 0;
}

bool clsSendMail::sendCommand(const QString &text) { return sendForReply(ToAnsi(text) + kCrLf); }

// MAIL FROM and RCPT TO: ASCII, or UTF-8 with SMTPUTF8.
bool clsSendMail::sendEnvelope(const QString &text) { return sendForReply(text.toUtf8() + kCrLf); }

// A line the server answers with one reply. Pipelining is not used, so any
// reply beyond those counted here is out of step.
bool clsSendMail::sendForReply(const QByteArray &line)
{
    ++RepliesDue;
    return sendRaw(line);
}

bool clsSendMail::sendRaw(const QByteArray &bytes)
{
    if (sckMail->SendData(bytes))
        return true;
    connectionLost();
    return false;
}

// Failures --------------------------------------------------------------------

void clsSendMail::ReportFailure()
{
    // Whatever ends the dialogue once the whole message, "." included, has
    // reached the server, short of a refusal, leaves the outcome unknown.
    if (FinalReplyDue && messageReachedServer()) {
        ReportUnconfirmed(kFinalOtherText);
        return;
    }
    // A failure while the end of the message is still on its way: it must
    // never arrive, or the server would take a mail reported as not sent.
    // It goes before the failure is told, which may wait for the operator.
    if (std::exchange(FinalReplyDue, false) && sckMail->state() != MailSocket::Closed) {
        emit Status(QStringLiteral("Closing Connection..."));
        sckMail->discardQueued();
        sckMail->Close();
    }
    const QString explanation = ErrorList.explanation();
    if (!m_failureRaised) {
        m_failureRaised = true;
        emit SendFailed(explanation);
    }
    if (sckMail->state() != MailSocket::Closed)
        CloseConnection();
    Aborted = true;
    ErrorList.clear();
}

void clsSendMail::ReportTimeout()
{
    AddError(kTimeoutText);
    ReportFailure();
}

// The answer to the final "." is lost: not a failure before the message, and
// not a delivery either. The text names who may have it.
void clsSendMail::ReportUnconfirmed(const QString &what)
{
    Unconfirmed = true;
    FinalReplyDue = false;
    AddError(what + QStringLiteral(" The mail may have been delivered to ") + EnvelopeRecipients.join(QStringLiteral(", "))
             + QStringLiteral("; check with them before sending it again."));
    ReportFailure();
}

void clsSendMail::CloseConnection()
{
    if (m_closing)
        return;
    m_closing = true;
    if (sckMail->state() != MailSocket::Closed)
        emit Status(QStringLiteral("Closing Connection..."));
    if (sckMail->state() == MailSocket::Connected) {
        ReplyOK = false;
        sendCommand(QStringLiteral("QUIT"));
        WaitForFlag(ReplyOK, 2, false);
    }
    sckMail->Close();
    pumpEvents();
    m_closing = false;
}

// Socket events ---------------------------------------------------------------

void clsSendMail::onClosed()
{
    SocketConnected = false;
    if (m_replies.mode() == mail::ReplyReader::Mode::Pop3) {
        // After our QUIT the POP3 server closes: the login is done.
        if (Pop3Step == 3) {
            Pop3Done = true;
            Pop3Step = 0;
        }
        if (Pop3Done)
            return;
    }
    connectionLost();
}

// The server closed the connection, or a write failed, while the dialogue
// still expects a reply: that wait would only end at its time-out.
void clsSendMail::connectionLost()
{
    if (!m_inDialogue || m_closing || Aborted || MessageTaken)
        return;
    if (FinalReplyDue && messageReachedServer()) {
        ReportUnconfirmed(kFinalClosedText);
        return;
    }
    AddError(m_replies.mode() == mail::ReplyReader::Mode::Pop3 ? kPop3ClosedText : kSmtpClosedText);
    ReportFailure();
}

void clsSendMail::onError(int, const QString &description)
{
    if (MessageTaken) {
        sckMail->Close();
        return;
    }
    // A reset after the final "." ends the connection as a close does.
    if (FinalReplyDue && m_inDialogue && !m_closing && !Aborted && messageReachedServer()) {
        ReportUnconfirmed(kFinalClosedText);
        return;
    }
    AddError(description);
    ReportFailure();
}

void clsSendMail::onSendProgress(qint64 sent, qint64 remaining)
{
    BytesSent += sent;
    ChunkAcked = true;
    int percent = 0;
    if (EstimatedBytes > 0)
        percent = int(std::nearbyint(float(BytesSent) / float(EstimatedBytes) * 100.0f));
    percent = std::min(percent, 100);
    if (percent != LastPercent) {
        LastPercent = percent;
        if (sckMail->state() == MailSocket::Connected)
            emit Progress(percent);
    }
    BytesQueued = remaining;
}

void clsSendMail::onDataArrival(const QByteArray &bytes)
{
    if (sckMail->state() != MailSocket::Connected || ClearEnded)
        return;
    if (!m_inDialogue && !m_closing) {
        // Between sends on a kept connection nothing has been asked: any
        // byte, a whole reply or a piece of one, is out of step and would
        // be taken for the start of the next send's first reply.
        sckMail->Close();
        return;
    }
    m_replies.append(bytes);
    // One reply at a time: once a reply has failed the dialogue or closed
    // the connection, the rest of a flood is never looked at.
    QString reply;
    while (sckMail->state() == MailSocket::Connected && !ClearEnded && m_replies.next(reply))
        dispatchReply(reply);
    if (!m_replies.tooLong() || sckMail->state() == MailSocket::Closed)
        return;
    // A server that floods is not asked to QUIT: the connection goes at once.
    // What the server had of the message is known only before that.
    const bool messageReached = FinalReplyDue && messageReachedServer();
    sckMail->Close();
    if (!m_inDialogue || Aborted || MessageTaken)
        return;
    AddError(m_replies.mode() == mail::ReplyReader::Mode::Pop3 ? kPop3TooLongText : kSmtpTooLongText);
    if (messageReached)
        ReportUnconfirmed(kFinalOtherText);
    else
        ReportFailure();
}

void clsSendMail::dispatchReply(const QString &reply)
{
    if (RepliesDue <= 0) {
        unexpectedReply(reply);
        return;
    }
    --RepliesDue;
    if (m_closing) {
        ReplyOK = true;   // whatever the answer to QUIT, the close goes on
        return;
    }
    const bool finalReply = std::exchange(FinalReplyDue, false);
    const QString code = reply.left(3).toUpper();
    // After the go-ahead for TLS, what still comes in clear may be a man in
    // the middle's: nothing of it is taken for a reply.
    if ((StartTlsPending && code == u"220")
        || (m_replies.mode() == mail::ReplyReader::Mode::Pop3 && m_pop3Phase == Pop3Phase::Stls && code == u"+OK"))
        ClearEnded = true;
    if (EhloPending && code.startsWith(u'5')) {
        EhloRefused = true;   // EHLO unknown: HELO follows
        ReplyOK = true;
    } else if (code == u"220" || code == u"221" || code == u"251") {
        ReplyOK = true;
    } else if (code == u"250") {
        ReplyOK = true;
        if (reply.contains(u"auth", Qt::CaseInsensitive) && reply.contains(u"login", Qt::CaseInsensitive))
            AuthOffered = true;
        if (EhloPending) {
            StartTlsOffered = OffersKeyword(reply, 4, u"STARTTLS");
            SmtpUtf8Offered = OffersKeyword(reply, 4, u"SMTPUTF8");
        }
    } else if (finalReply && !IsRefusal(code) && messageReachedServer()) {
        // Any other answer to the end of the message, one of the dialogue's
        // own codes ("354", "235") among them, neither takes nor refuses it.
        ReportUnconfirmed(kFinalOddReplyText + reply.section(QStringLiteral("\r\n"), 0, 0) + u'.');
    } else if (code == u"235") {
        AuthAccepted = true;
    } else if (code == u"334" && AuthPending && AuthPrompts < 3) {
        // A prompt nobody asked for gets no secret; after the user name, the
        // password and the cancel, a further prompt is the server's fault.
        answerAuthPrompt();
    } else if (code == u"354") {
        DataReady = true;
    } else if (code == u"211" || code == u"214") {
    } else if (code == u"+OK") {
        pop3Step(reply);
    } else if (code == u"-ER" && m_replies.mode() == mail::ReplyReader::Mode::Pop3 && m_pop3Phase == Pop3Phase::Capa) {
        m_pop3Phase = Pop3Phase::Login;   // no CAPA, so no STLS: as before
        pop3LoginStep();
    } else if (code == u"-ER") {
        Pop3Done = false;
        Pop3Step = 0;
        Aborted = true;
        AddError(reply);
        ReportFailure();
    } else {
        AddError(reply);
        ReportFailure();
    }
    // Once the server has accepted the message it is delivered: what the
    // server says or does after that can end the connection, never turn the
    // send into a failure that would have the message sent again.
    if (finalReply && ReplyOK && !Aborted)
        MessageTaken = true;
}

// A reply no command asked for: the server is out of step with us, and
// whatever else it says cannot be matched to a command. A running dialogue
// fails at once, unless the message has been accepted already; otherwise
// the connection is closed without an event, and the next Send connects again.
void clsSendMail::unexpectedReply(const QString &reply)
{
    if (!m_inDialogue || m_closing || Aborted || MessageTaken) {
        sckMail->Close();
        return;
    }
    const bool pop3 = m_replies.mode() == mail::ReplyReader::Mode::Pop3;
    AddError((pop3 ? kPop3UnexpectedText : kSmtpUnexpectedText) + reply.section(QStringLiteral("\r\n"), 0, 0));
    ReportFailure();
}

void clsSendMail::answerAuthPrompt()
{
    // AUTH LOGIN asks for the user name, then the password. The prompt texts
    // differ from server to server ("Username:", "User Name"), so the order
    // decides, not the words. Each answer is one unwrapped Base64 line; an
    // empty value is an empty line. A further prompt cancels the login.
    switch (++AuthPrompts) {
    case 1:
        sendForReply(mime::EncodeBase64Line(ToAnsi(m_Username)) + kCrLf);
        break;
    case 2:
        sendForReply(mime::EncodeBase64Line(ToAnsi(m_Password)) + kCrLf);
        break;
    default:
        sendForReply(QByteArrayLiteral("*\r\n"));
        break;
    }
}

// Before the login the server is asked for its capabilities, and TLS starts
// when it offers STLS; Pop3Step counts only the login's own replies.
void clsSendMail::pop3Step(const QString &reply)
{
    switch (m_pop3Phase) {
    case Pop3Phase::Greeting:
        m_pop3Phase = Pop3Phase::Capa;
        m_replies.expectMultiLine();
        sendCommand(QStringLiteral("CAPA"));
        return;
    case Pop3Phase::Capa:
        if (OffersKeyword(reply, 0, u"STLS")) {
            m_pop3Phase = Pop3Phase::Stls;
            emit Status(QStringLiteral("Starting TLS..."));
            sendCommand(QStringLiteral("STLS"));
            return;
        }
        m_pop3Phase = Pop3Phase::Login;
        break;
    case Pop3Phase::Stls:
        m_pop3Phase = Pop3Phase::Handshake;
        m_replies.clear();
        m_replies.setMode(mail::ReplyReader::Mode::Pop3);
        sckMail->startTls(sckMail->RemoteHost);
        return;
    case Pop3Phase::Handshake:
        return;
    case Pop3Phase::Login:
        break;
    }
    pop3LoginStep();
}

void clsSendMail::pop3LoginStep()
{
    switch (Pop3Step) {
    case 0:
        sendCommand(QStringLiteral("USER ") + m_Username);
        Pop3Step = 1;
        break;
    case 1:
        sendCommand(QStringLiteral("PASS ") + m_Password);
        Pop3Step = 2;
        break;
    case 2:
        sendCommand(QStringLiteral("QUIT"));
        Pop3Step = 3;
        break;
    default:
        Pop3Done = true;
        Pop3Step = 0;
        break;
    }
}
