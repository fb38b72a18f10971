// The message the mail class sends between "354" and ".": input value and writer.
#include "desk/mail/MimeMessage.h"

#include "desk/mail/ContentType.h"
#include "desk/mail/MimeBody.h"
#include "desk/mail/MimeCodePage.h"
#include "platform/AnsiCodePage.h"
#include "desk/mail/MimeHeader.h"

#include <QFileInfo>
#include <limits>

namespace mime {

namespace {

const QLatin1String kCrLf("\r\n");

// Writes the layout, one header item after the other; stops at the first
// failure so that the sink hears of it once.
class Writer {
public:
    // when_ falls back to the clock once, so the boundary, Message-ID and Date all read the same
    // instant. Multipart needs encodeType 0 and at least one attachment.
    Writer(const MimeMessageInput &input, MimeSink &sink)
        : in_(input), sink_(sink), when_(input.when.isValid() ? input.when : QDateTime::currentDateTime()),
          multipart_(input.encodeType == 0 && !input.attachments.isEmpty()),
          boundary_(MakeBoundary(when_)),
          fromValue_(MailboxValue(input.from, input.fromDisplayName, input.charSet)),
          bodyCharset_(MailCharset::ForText(input.message, input.charSet))
    {
    }

    bool write()
    {
        // && stops at the first failing step, so nothing is sent after a failure. The order is
        // headers, MIME headers, the blank line ending the header, body, attachments, then the
        // closing boundary for multipart.
        return header() && mimeHeader() && line(QString()) && body() && attachments()
               && (!multipart_ || line(QLatin1String("--") + boundary_ + QLatin1String("--")));
    }

private:
    bool send(const QByteArray &bytes)
    {
        // A refused send reports "Socket not Open" and ends the chain. An abort noticed after a
        // send also ends it, but without a fail call.
        if (!sink_.sendData(bytes)) {
            sink_.fail(QStringLiteral("Socket not Open"));
            return false;
        }
        return !sink_.aborted();
    }

    // The CR LF is appended before conversion and the line goes out in one send.
    bool line(const QString &text) { return send(ToAnsi(text + kCrLf)); }
    // Names are ASCII by now (encoded words), domains in IDNA form: only a
    // local part sent with SMTPUTF8 is left outside ASCII, and goes as UTF-8.
    bool addressLine(const QString &text) { return send((text + kCrLf).toUtf8()); }

    bool header()
    {
        // The Message-ID host is the local host name, or the remote host when that is empty.
        const QString host = in_.localHostName.isEmpty() ? in_.remoteHost : in_.localHostName;
        const QString cc = AddressListValue(in_.ccList, in_.ccNames, in_.charSet);
        // A zone text from the caller overrides the one computed from when_. It is cleaned because
        // it goes into the Date line as it is.
        const QString timeZone = in_.timeZoneText.isEmpty() ? MakeTimeZoneText(when_) : in_.timeZoneText;
        return line(QLatin1String("Message-ID: <") + MakeMessageID(when_, host) + QLatin1Char('>'))
               && addressLine(QLatin1String("From: ") + fromValue_)
               && addressLine(QLatin1String("To: ") + AddressListValue(in_.toList, in_.toNames, in_.charSet))
               && (cc.isEmpty() || addressLine(QLatin1String("Cc: ") + cc))
               && line(QLatin1String("Subject: ") + EncodeHeaderText(in_.subject, false, in_.charSet))
               && (in_.replyToAddress.isEmpty()
                   || addressLine(QLatin1String("Reply-to: <") + CleanHeaderValue(in_.replyToAddress) + QLatin1Char('>')))
               && line(QLatin1String("Date: ") + FormatMailDate(when_, CleanHeaderValue(timeZone)));
    }

    bool mimeHeader()
    {
        // Messages with a non-zero encodeType carry no MIME headers at all.
        if (in_.encodeType != 0)
            return true;
        bool ok = line(QStringLiteral("MIME-Version: 1.0"));
        // Priority 3 writes no priority headers.
        if (ok && in_.priority != 3)
            ok = line(QLatin1String("X-Priority: ") + QString::number(in_.priority))
                 && line(QLatin1String("X-MSMail-Priority: ") + CleanHeaderValue(in_.priorityText));
        if (ok && in_.receipt)
            ok = addressLine(QLatin1String("Disposition-Notification-To: ") + fromValue_);
        if (ok && multipart_)
            ok = line(in_.multipartRelated ? QStringLiteral("Content-Type: multipart/related;")
                                           : QStringLiteral("Content-Type: multipart/mixed;"))
                 && line(QLatin1String("\tboundary=\"") + boundary_ + QLatin1String("\"") + kCrLf)
                 && line(QStringLiteral("This is a multi-part message in MIME format.") + kCrLf)
                 && line(QLatin1String("--") + boundary_);
        if (!ok)
            return false;
        // bodyBytes() encodes the body here and keeps it, so the 7bit/8bit choice rests on the
        // same bytes that body() sends.
        const bool eightBit = Is8Bit(bodyBytes());
        ok = line(in_.asHTML ? QStringLiteral("Content-Type: text/html;") : QStringLiteral("Content-Type: text/plain;"))
             && line(QLatin1String("\tcharset=") + QuotedString(CleanHeaderValue(bodyCharset_.label())))
             && line(QLatin1String("Content-Transfer-Encoding: ") + (eightBit ? QLatin1String("8bit") : QLatin1String("7bit")));
        if (ok && in_.asHTML && !in_.contentBase.isEmpty())
            ok = line(QLatin1String("Content-Base: ") + QuotedString(CleanHeaderValue(in_.contentBase)));
        return ok;
    }

    // The extra CR LF ends the body's last line, which EncodeBody leaves open.
    bool body() { return send(bodyBytes() + "\r\n"); }

    const QByteArray &bodyBytes()
    {
        // Encoded on first use and kept for later calls.
        if (bodyBytes_.isNull())
            bodyBytes_ = EncodeBody(in_.message, bodyCharset_);
        return bodyBytes_;
    }

    bool attachments()
    {
        if (in_.attachments.isEmpty())
            return true;
        // A blank line separates the body from the first attachment.
        if (!line(QString()))
            return false;
        for (const MimeAttachment &attachment : in_.attachments) {
            const QString name = CleanHeaderValue(attachment.name);
            sink_.status((attachment.embedded ? QLatin1String("Sending Embedded File, ") : QLatin1String("Sending Attachment, "))
                         + name + QLatin1String("..."));
            // encodeType chooses per message, not per attachment, between uuencode and Base64
            // parts.
            if (!(in_.encodeType != 0 ? uuAttachment(attachment) : base64Attachment(attachment, name)))
                return false;
            // A false answer from the sink stops the remaining attachments and the closing
            // boundary.
            if (!sink_.attachmentSent())
                return false;
        }
        return true;
    }

    bool uuAttachment(const MimeAttachment &attachment)
    {
        // The zero-length line "`" ends the data; decoders stop short without it.
        return line(QLatin1String("begin 600 ") + AsciiNameToken(attachment.name)) && SendFile(attachment.path, FileEncoding::UU, sink_)
               && line(QStringLiteral("`")) && line(QStringLiteral("end"));
    }

    bool base64Attachment(const MimeAttachment &attachment, const QString &name)
    {
        // Readers of RFC 2231 take filename*=, older ones the encoded words of name=.
        return line(QLatin1String("--") + boundary_)
               && line(QLatin1String("Content-Type: ") + GetContentType(name, QStringLiteral("application/octet-stream")) + QLatin1Char(';'))
               && line(QLatin1String("\tname=") + EncodedWordParameter(name, in_.charSet))
               && line(QStringLiteral("Content-Transfer-Encoding: base64"))
               && line(QStringLiteral("Content-Disposition: attachment;"))
               && line(QLatin1Char('\t') + FileNameParameter(QStringLiteral("filename"), name, in_.charSet))
               && (!(attachment.embedded && in_.multipartRelated) || line(QLatin1String("Content-ID: <") + AsciiNameToken(attachment.name) + QLatin1Char('>')))
               && line(QString()) && SendFile(attachment.path, FileEncoding::Base64, sink_) && send("\r\n");
    }

    // in_ refers to the caller's input, so the Writer must not outlive it.
    const MimeMessageInput &in_;
    MimeSink &sink_;
    const QDateTime when_;
    const bool multipart_;
    const QString boundary_;
    const QString fromValue_;
    const MailCharset bodyCharset_;
    // Null until bodyBytes() first runs.
    QByteArray bodyBytes_;
};

// Per address: 15 + the address length (twice for To and Cc, where it also
// appears in the header), 6 more from the second on.
qint64 AddressesSize(const QStringList &addresses, int lengthFactor)
{
    qint64 size = 0;
    // Example: two To addresses of 10 characters with factor 2 give (15 + 20) + (15 + 20 + 6) =
    // 76.
    for (qsizetype i = 0; i < addresses.size(); ++i)
        size += 15 + lengthFactor * addresses[i].size() + (i > 0 ? 6 : 0);
    return size;
}

// Names are counted once per address, a missing name as empty.
qint64 NamesSize(const QStringList &addresses, const QStringList &names)
{
    qint64 size = 0;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        size += (i < names.size() ? names[i].size() : 0) + 11;
    return size;
}

qint64 AttachmentsSize(const MimeMessageInput &in)
{
    const qint64 n = in.attachments.size();
    if (n == 0)
        return 0;
    qint64 bytes = 0; // AttachmentBytes
    qint64 nameChars = 0; // AttachmentNameChars
    for (const MimeAttachment &a : in.attachments) {
        // QFileInfo::size gives 0 for a file that does not exist, so the estimate counts it as
        // empty.
        bytes += QFileInfo(a.path).size();
        nameChars += a.name.size();
    }
    if (in.encodeType == 0)
        return 4 * bytes / 3 + 2 * (bytes / 57) + 2 * nameChars + 182 * n + 332;
    // uuencode grows by 4/3 plus three characters per 45-byte line.
    return 4 * bytes / 3 + 3 * (bytes / 45) + nameChars + 20 * n;
}

} // namespace

bool EmbedHTMLImages(MimeMessageInput &input)
{
    // Only HTML bodies with attachments are rewritten. The result sets multipartRelated, which the
    // writer reads for the Content-Type and the Content-IDs.
    if (input.asHTML && !input.attachments.isEmpty())
        input.multipartRelated = EmbedHTMLImages(input.message, input.attachments);
    else
        input.multipartRelated = false;
    return input.multipartRelated;
}

qint32 EstimateMessageSize(const MimeMessageInput &in, bool useAuthentication,
                           const QString &username, const QString &password)
{
    // Lengths are counted in UTF-16 units, not encoded bytes, so the size is an estimate.
    qint64 size = in.from.size() + 93;
    if (useAuthentication) {
        size += 25 + in.from.size();
        if (!username.isEmpty())
            size += 4 * username.size() / 3;
        if (!password.isEmpty())
            size += 4 * password.size() / 3;
    }
    size += AddressesSize(in.toList, 2) + NamesSize(in.toList, in.toNames);
    size += AddressesSize(in.ccList, 2) + NamesSize(in.ccList, in.ccNames);
    // Bcc addresses count once, with factor 1, since the writer puts them in no header.
    size += AddressesSize(in.bccList, 1);
    if (!in.fromDisplayName.isEmpty())
        size += in.fromDisplayName.size() + 3;
    size += in.from.size() + in.subject.size() + in.message.size();
    if (!in.replyToAddress.isEmpty())
        size += in.replyToAddress.size() + 14;
    if (in.encodeType == 0) {
        size += 64;
        if (!in.contentBase.isEmpty() && in.asHTML)
            size += 18 + in.contentBase.size();
        if (in.receipt)
            size += 36 + in.fromDisplayName.size() + in.from.size();
    }
    size += AttachmentsSize(in);
    // The size is clamped to qint32's maximum rather than wrapping.
    return qint32(std::min<qint64>(size, std::numeric_limits<qint32>::max()));
}

bool WriteMimeMessage(const MimeMessageInput &input, MimeSink &sink)
{
    // Writes the input as given. Callers that want "cid:" references call EmbedHTMLImages first,
    // as ComposeMimeMessage does.
    return Writer(input, sink).write();
}

// input is taken by value, so the embedding rewrite changes only this copy.
QByteArray ComposeMimeMessage(MimeMessageInput input)
{
    EmbedHTMLImages(input);
    MimeBufferSink sink;
    if (!WriteMimeMessage(input, sink))
        return {};
    return sink.data;
}

} // namespace mime
