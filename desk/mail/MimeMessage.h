// The message the mail class sends between "354" and ".": input value and writer.
//
// Entry points, in the order the SMTP dialogue (clsSendMail::Send) uses them:
//   1. PrepareBody (MimeBody.h) when the Message property is set;
//   2. EmbedHTMLImages(input) once per Send, before the estimate;
//   3. EstimateMessageSize(input, ...) for the progress percentage;
//   4. WriteMimeMessage(input, sink) after the server's "354".
// ComposeMimeMessage runs 2 and 4 into memory.
//
// The writer chooses the body's charset (MailCharset::ForText under charSet,
// MimeCodePage.h), breaks its long lines (EncodeBody, MimeBody.h) and decides
// "8bit" or "7bit" from those bytes, so Is8Bit is no input. Header words are
// encoded under the same charSet. CR, LF and other control characters in
// header values (subject, names, addresses, reply-to, attachment names) go
// out as blanks. Dot-stuffing is the socket sink's: the writer sends the text.
#pragma once

#include "desk/mail/MimeAttachment.h"
#include "desk/mail/MimeSink.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace mime {

// Everything the message layout reads, named after the mail class's members.
struct MimeMessageInput {
    QString from;            // sender address, trimmed
    QString fromDisplayName; // FromDisplayName
    QString replyToAddress;  // ReplyToAddress; empty: no Reply-to line
    QStringList toList;      // ToList
    QStringList toNames;     // ToNames; a missing or empty entry: no display name
    QStringList ccList;      // CcList
    QStringList ccNames;     // CcNames
    QStringList bccList;     // BccList: counted in the estimate, never in a header
    QString subject;         // Subject
    QString message;         // Message: the body as PrepareBody returned it
    bool asHTML = false;     // AsHTML
    QString contentBase;     // ContentBase, already normalised by its property
    QString charSet = QStringLiteral("iso-8859-1"); // CharSet: code page of body and header words
    int encodeType = 0;      // EncodeType: 0 MIME with Base64, other values plain text with uuencode
    int priority = 3;        // Priority: headers only when not 3
    QString priorityText;    // PriorityText
    bool receipt = false;    // Receipt
    QList<MimeAttachment> attachments;
    bool multipartRelated = false; // set by EmbedHTMLImages(input)

    QDateTime when;          // the clock for Date, Message-ID and boundary; invalid: now
    QString timeZoneText;    // TimeZoneText; empty: the local offset at `when`
    QString localHostName;   // LookupHostName of the socket's local address, for the Message-ID
    QString remoteHost;      // the server connected to: the Message-ID host when the above is empty
};

// Send's step 4: when AsHTML and there are attachments, rewrites the body's
// image references to "cid:" names, marks those attachments embedded and
// sets multipartRelated. Returns multipartRelated.
bool EmbedHTMLImages(MimeMessageInput &input);

// Bytes the dialogue expects to send, for the Progress percentage (32 bits,
// kept at the largest value rather than overflowing).
qint32 EstimateMessageSize(const MimeMessageInput &input, bool useAuthentication,
                           const QString &username, const QString &password);

// Writes header, body and attachments into the sink. Returns false when the
// message was not written whole (sink.fail has then been called, or the
// dialogue was aborted).
bool WriteMimeMessage(const MimeMessageInput &input, MimeSink &sink);

// The whole message in memory (EmbedHTMLImages, then WriteMimeMessage).
// Returns an empty array when an attachment cannot be read.
QByteArray ComposeMimeMessage(MimeMessageInput input);

} // namespace mime
