// Header pieces of a message: encoded words, addresses, Date, Message-ID, boundary.
#include "desk/mail/MimeHeader.h"

#include "desk/mail/MimeCodePage.h"
#include "desk/mail/MimeEncoders.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <cmath>

namespace mime {

namespace {

// The starting size of a word's text, counted in UTF-16 units. The loop below shrinks it further
// when its bytes would push the word past 75 characters.
constexpr qsizetype kEncodedWordChars = 42;
constexpr qsizetype kMaxEncodedWord = 75;
// Longer plain text goes out as encoded words, which fold, so that no header
// line passes the 998 bytes a server takes.
constexpr qsizetype kMaxPlainChars = 900;
// Indexed by QDate::dayOfWeek() % 7, which maps Sunday's 7 to 0.
const char *const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString TwoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The value is padded to at least eight digits and only the last eight are kept, so larger values
// lose their high digits. Example: 37623 gives "000092F7".
QString Last8Hex(qint64 v)
{
    return (QStringLiteral("00000000") + QString::number(v, 16).toUpper()).right(8);
}

bool IsPlainAscii(const QString &text)
{
    // Code 127 and above fail; an empty text passes.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 127; });
}

// RFC 2231 attribute-char: what may stand unescaped in an extended value.
bool IsAttributeChar(char c)
{
    // strchr would also match the terminating NUL for c == '\0', hence the explicit check.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || (c != '\0' && std::strchr("!#$&+-.^_`|~", c) != nullptr);
}

constexpr qsizetype kParameterPieceChars = 60;

// Characters a Content-ID, its "cid:" URL, an HTML attribute and a uuencode
// "begin" line all carry unchanged.
bool IsNameTokenChar(char16_t c)
{
    // The zero check keeps NUL out. The < 0x80 check stops a wider character from matching a
    // listed sign through char(c), which drops its high bits.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
           || (c != 0 && c < 0x80 && std::strchr("!$&'*+-.=@^_`{|}~", char(c)) != nullptr);
}

} // namespace

QString QuotedString(const QString &text)
{
    QString out = text;
    // Backslashes are escaped before quotes, so the backslash added for a quote is not doubled
    // again.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString CleanHeaderValue(const QString &value)
{
    QString out = value;
    // Only codes below 0x20 and 0x7F are replaced; tabs become blanks as well.
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

QString EncodeHeaderText(const QString &text, bool quote, const QString &charSet)
{
    const QString clean = CleanHeaderValue(text);
    // Example: "Hello" with quote gives "\"Hello\"". 901 ASCII characters go out as encoded words
    // even though they are plain.
    if (IsPlainAscii(clean) && clean.size() <= kMaxPlainChars)
        return quote ? QuotedString(clean) : clean;
    QStringList words;
    for (qsizetype at = 0; at < clean.size();) {
        // When the cut would fall right after a high surrogate, the word takes one unit less and
        // the pair stays whole.
        qsizetype count = std::min(kEncodedWordChars, clean.size() - at);
        if (count < clean.size() - at && clean[at + count - 1].isHighSurrogate())
            --count;   // a character is never split between two words
        for (;;) {
            const QStringView piece = QStringView(clean).mid(at, count);
            // Each word picks its own charset, so one subject can mix an ISO-8859-1 word with a
            // UTF-8 word.
            const MailCharset charset = MailCharset::ForText(piece, charSet);
            // The Latin1 kind may carry the caller's spelling, such as "latin1", but the words
            // always say "ISO-8859-1".
            const QString label = charset.isLatin1() ? QStringLiteral("ISO-8859-1") : charset.label();
            const QByteArray bytes = charset.encode(piece);
            const QString prefix = QLatin1String("=?") + label + QLatin1String("?B?");
            // At most 75 characters a word (4 Base64 characters per 3 bytes).
            if (count > 1 && bytes.size() > (kMaxEncodedWord - prefix.size() - 2) / 4 * 3) {
                // A low surrogate at the end is dropped together with its high half when more than
                // two units remain.
                count -= clean[at + count - 1].isLowSurrogate() && count > 2 ? 2 : 1;
                continue;
            }
            words << prefix + QString::fromLatin1(EncodeBase64Line(bytes)) + QLatin1String("?=");
            break;
        }
        at += count;
    }
    // Joining with CR LF TAB makes a header holding several words fold onto continuation lines.
    return words.join(QLatin1String("\r\n\t"));
}

QString MailboxValue(const QString &address, const QString &name, const QString &charSet)
{
    const QString cleanAddress = CleanHeaderValue(address);
    const QString namePart = name.trimmed().isEmpty() ? QuotedString(cleanAddress.trimmed()) : EncodeHeaderText(name, true, charSet);
    return namePart + QLatin1String(" <") + cleanAddress + QLatin1Char('>');
}

QString AddressListValue(const QStringList &addresses, const QStringList &names, const QString &charSet)
{
    QStringList items;
    // Names beyond the last address are ignored.
    for (qsizetype i = 0; i < addresses.size(); ++i)
        items << MailboxValue(addresses[i], i < names.size() ? names[i] : QString(), charSet);
    // An empty address list gives an empty string, which the writer uses to leave out Cc.
    return items.join(QLatin1String(", \r\n\t"));
}

QString EncodedWordParameter(const QString &name, const QString &charSet)
{
    const QString clean = CleanHeaderValue(name);
    if (IsPlainAscii(clean))
        return QuotedString(clean);
    // The words' CR LF TAB separators stay inside the quotes, so the parameter folds across lines.
    return QLatin1Char('"') + EncodeHeaderText(clean, false, charSet) + QLatin1Char('"');
}

QString FileNameParameter(const QString &attribute, const QString &name, const QString &charSet)
{
    const QString clean = CleanHeaderValue(name);
    if (IsPlainAscii(clean))
        return attribute + QLatin1Char('=') + QuotedString(clean);
    const MailCharset charset = MailCharset::ForText(clean, charSet);
    // Escapes are never split between two pieces.
    QStringList pieces(1);
    for (const char c : charset.encode(clean)) {
        // Each byte that is not an attribute-char becomes "%" and two upper-case hex digits.
        // Example: UTF-8 "é" (C3 A9) gives "%C3%A9".
        const QString item = IsAttributeChar(c) ? QString(QLatin1Char(c))
                                                : QStringLiteral("%%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')).toUpper();
        // A new piece starts when the next item would pass 60 characters. The charset prefix is
        // added afterwards, so the first piece can run longer.
        if (pieces.last().size() + item.size() > kParameterPieceChars)
            pieces << QString();
        pieces.last() += item;
    }
    const QString label = charset.isLatin1() ? QStringLiteral("ISO-8859-1") : charset.label();
    // Only the first piece carries the charset, followed by an empty language between the two
    // apostrophes.
    pieces.first().prepend(label + QLatin1String("''"));
    if (pieces.size() == 1)
        return attribute + QLatin1String("*=") + pieces.first();
    QStringList parts;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        parts << attribute + QLatin1Char('*') + QString::number(i) + QLatin1String("*=") + pieces[i];
    return parts.join(QLatin1String(";\r\n\t"));
}

QString AsciiNameToken(const QString &name)
{
    QString token;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (IsNameTokenChar(name[i].unicode())) {
            token += name[i];
            continue;
        }
        const bool pair = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        // Any other character becomes one "=XX" per UTF-8 byte. A surrogate pair is converted
        // together, so a four-byte character gives four escapes.
        for (const char b : QStringView(name).mid(i, pair ? 2 : 1).toUtf8())
            token += QStringLiteral("=%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
        if (pair)
            ++i;
    }
    return token;
}

QString MakeTimeZoneText(const QDateTime &when)
{
    // The division drops the offset's seconds. The sign is taken apart so both fields print as
    // positive. Example: -12600 s gives -210 min and "-0330".
    const int offsetMinutes = when.offsetFromUtc() / 60;
    const int hours = std::abs(offsetMinutes) / 60;
    const int minutes = std::abs(offsetMinutes) % 60;
    return (offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) + TwoDigits(hours) + TwoDigits(minutes);
}

QString FormatMailDate(const QDateTime &when, const QString &timeZoneText)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The day has no leading zero, while the year is padded to four digits.
    return QLatin1String(kDayNames[d.dayOfWeek() % 7]) + QLatin1String(", ") + QString::number(d.day())
           + QLatin1Char(' ') + QLatin1String(kMonthNames[d.month() - 1]) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ')
           + TwoDigits(t.hour()) + QLatin1Char(':') + TwoDigits(t.minute()) + QLatin1Char(':')
           + TwoDigits(t.second()) + QLatin1Char(' ') + timeZoneText;
}

QString MakeMessageID(const QDateTime &when, const QString &host)
{
    const QDateTime utc = when.toUTC();
    // Formatting in UTC keeps the id the same whatever time zone `when` is in.
    QString id = utc.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('.');
    // Only "A"-"Z", "a"-"z" and "0"-"8": the first 61 characters of the alphabet.
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < 20; ++i)
        id += QLatin1Char(kBase64Alphabet[random->bounded(61)]);
    const QString cleanHost = CleanHeaderValue(host).trimmed();
    // Without a host, the id has no "@" part.
    if (!cleanHost.isEmpty())
        id += QLatin1Char('@') + cleanHost;
    return id;
}

QString MakeBoundary(const QDateTime &when)
{
    // 30 December 1899 is day 0, so 1 January 1900 gives 2.
    const qint64 day = QDate(1899, 12, 30).daysTo(when.date());
    // The integer division drops the milliseconds first, so the part changes only once a second.
    // Example: 12:00:00 is 0.5 of a day, giving timePart 50000000, written "02FAF080".
    const double fraction = when.time().msecsSinceStartOfDay() / 1000 / 86400.0;
    const qint64 timePart = qint64(std::nearbyint(fraction * 100000000.0));
    return QLatin1String("----_=_NextPart_000_") + Last8Hex(day) + QLatin1Char('.') + Last8Hex(timePart);
}

} // namespace mime

