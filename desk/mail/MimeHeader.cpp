// Header pieces of a message: encoded words, addresses, Date, Message-ID, boundary.
#include "desk/mail/MimeHeader.h"

#include "desk/mail/MimeCodePage.h"
#include "desk/mail/MimeEncoders.h"

#include <QRandomGenerator>
#include <cmath>

namespace mime {

namespace {

constexpr qsizetype kEncodedWordChars = 42;
const char *const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString TwoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString Last8Hex(qint64 v)
{
    return (QStringLiteral("00000000") + QString::number(v, 16).toUpper()).right(8);
}

} // namespace

QString QuotedString(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString CleanHeaderValue(const QString &value)
{
    QString out = value;
    for (QChar &c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return out;
}

QString EncodeHeaderText(const QString &text, bool quote)
{
    const QString clean = CleanHeaderValue(text);
    if (!Is8Bit(ToAnsi(clean)))
        return quote ? QuotedString(clean) : clean;
    QStringList words;
    for (qsizetype at = 0; at < clean.size(); at += kEncodedWordChars) {
        const QByteArray piece = ToAnsi(clean.mid(at, kEncodedWordChars));
        words << QLatin1String("=?ISO-8859-1?B?") + QString::fromLatin1(EncodeBase64Line(piece))
                     + QLatin1String("?=");
    }
    return words.join(QLatin1String("\r\n\t"));
}

QString MailboxValue(const QString &address, const QString &name)
{
    const QString cleanAddress = CleanHeaderValue(address);
    const QString namePart = name.trimmed().isEmpty() ? QuotedString(cleanAddress.trimmed()) : EncodeHeaderText(name, true);
    return namePart + QLatin1String(" <") + cleanAddress + QLatin1Char('>');
}

QString AddressListValue(const QStringList &addresses, const QStringList &names)
{
    QStringList items;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        items << MailboxValue(addresses[i], i < names.size() ? names[i] : QString());
    return items.join(QLatin1String(", \r\n\t"));
}

QString MakeTimeZoneText(const QDateTime &when)
{
    const int offsetMinutes = when.offsetFromUtc() / 60;
    const int hours = std::abs(offsetMinutes) / 60;
    const int minutes = std::abs(offsetMinutes) % 60;
    return (offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+')) + TwoDigits(hours) + TwoDigits(minutes);
}

QString FormatMailDate(const QDateTime &when, const QString &timeZoneText)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QLatin1String(kDayNames[d.dayOfWeek() % 7]) + QLatin1String(", ") + QString::number(d.day())
           + QLatin1Char(' ') + QLatin1String(kMonthNames[d.month() - 1]) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ')
           + TwoDigits(t.hour()) + QLatin1Char(':') + TwoDigits(t.minute()) + QLatin1Char(':')
           + TwoDigits(t.second()) + QLatin1Char(' ') + timeZoneText;
}

QString MakeMessageID(const QDateTime &when, const QString &host)
{
    const QDateTime utc = when.toUTC();
    QString id = utc.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QLatin1Char('.');
    // Only "A"-"Z", "a"-"z" and "0"-"8": the first 61 characters of the alphabet.
    auto *random = QRandomGenerator::global();
    for (int i = 0; i < 20; ++i)
        id += QLatin1Char(kBase64Alphabet[random->bounded(61)]);
    const QString cleanHost = CleanHeaderValue(host).trimmed();
    if (!cleanHost.isEmpty())
        id += QLatin1Char('@') + cleanHost;
    return id;
}

QString MakeBoundary(const QDateTime &when)
{
    const qint64 day = QDate(1899, 12, 30).daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 1000 / 86400.0;
    const qint64 timePart = qint64(std::nearbyint(fraction * 100000000.0));
    return QLatin1String("----_=_NextPart_000_") + Last8Hex(day) + QLatin1Char('.') + Last8Hex(timePart);
}

} // namespace mime

