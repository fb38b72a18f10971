// Header pieces of a message: encoded words, addresses, Date, Message-ID, boundary.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace mime {

// A header value with CR, LF and every other control character turned into a
// blank, so that no value can end its header line or start a new one.
QString CleanHeaderValue(const QString &value);

// The text in double quotes; a quote or backslash inside is escaped so that
// it cannot end the quoted string early.
QString QuotedString(const QString &text);

// The text itself (in double quotes when `quote`) when it is plain ASCII and
// fits a header line; otherwise encoded words "=?charset?B?...?=" of at most
// 42 characters and 75 bytes each, split between characters, joined by
// CR LF + TAB and never quoted. Each word is labelled as MailCharset::ForText
// chooses for its own characters under `charSet`; ISO-8859-1 words keep that
// name in capitals.
QString EncodeHeaderText(const QString &text, bool quote, const QString &charSet = QStringLiteral("ISO-8859-1"));

// name part + " <" + address + ">": the name encoded and quoted when it is not
// blank, else the trimmed address in double quotes.
QString MailboxValue(const QString &address, const QString &name, const QString &charSet = QStringLiteral("ISO-8859-1"));

// MailboxValue items joined by ", " CR LF TAB; an empty name gives the
// trimmed address in double quotes as the name part. Missing names are empty.
QString AddressListValue(const QStringList &addresses, const QStringList &names,
                         const QString &charSet = QStringLiteral("ISO-8859-1"));

// The value of a file name parameter after "name=" or "filename=" for names
// that are not plain ASCII, as readers of RFC 2047 encoded words expect it:
// the encoded words in double quotes. Plain names: the quoted name.
QString EncodedWordParameter(const QString &name, const QString &charSet);

// A file name parameter as RFC 2231 writes it: for plain ASCII,
// attribute="name"; otherwise attribute*=charset''%XX..., in continuations
// (attribute*0*=, attribute*1*= ...) joined by ";" CR LF TAB when it is long.
QString FileNameParameter(const QString &attribute, const QString &name, const QString &charSet);

// An attachment name as an ASCII token without blanks, for the Content-ID
// with its "cid:" reference and for the uuencode "begin" line: a name that is
// one already stays as it is ("logo.gif"); every other character goes out as
// "=" and two hex digits per UTF-8 byte ("Preis=C3=BC.gif").
QString AsciiNameToken(const QString &name);

// Date, boundary and offset read `when` in its own time zone: the clock's
// local time for QDateTime::currentDateTime().

// The offset from UTC of `when`: sign, two digits of hours,
// two of minutes ("+0100", "-0330").
QString MakeTimeZoneText(const QDateTime &when);

// "Sun, 5 Jan 2003 14:05:09 +0100".
QString FormatMailDate(const QDateTime &when, const QString &timeZoneText);

// Between the angle brackets of the Message-ID: UTC time with milliseconds,
// ".", 20 random letters and digits, "@" and the host (left out when empty).
QString MakeMessageID(const QDateTime &when, const QString &host);

// "----_=_NextPart_000_" + 8 hex digits of the local day number (days since
// 30 December 1899) + "." + 8 of the time of day in 1/100000000 of a day.
QString MakeBoundary(const QDateTime &when);

} // namespace mime
