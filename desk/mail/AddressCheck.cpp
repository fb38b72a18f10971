// Address, domain and dotted-quad checks of the mail class.
#include "desk/mail/AddressCheck.h"

namespace mail {

const QString kTopLevelDomains = QStringLiteral(
    "AERO BIZ COM COOP EDU GOV INFO INT MIL MUSEUM NAME NET ORG PRO AC AD AE AF AG AI AL AM AN AO AQ "
    "AR AS AT AU AW AZ BA BB BD BE BF BG BH BI BJ BM BN BO BR BS BT BV BW BY BZ CA CC CD CF CG CH CI "
    "CK CL CM CN CO CR CU CV CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO FR GA GD "
    "GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE IL IM IN IO IQ IR IS IT "
    "JE JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD MG MH MK "
    "ML MM MN MO MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG "
    "PH PK PL PM PN PR PS PT PW PY QA RE RO RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR ST SV "
    "SY SZ TC TD TF TG TH TJ TK TM TN TO TP TR TT TV TW TZ UA UG UK UM US UY UZ VA VC VE VG VI VN VU "
    "WF WS YE YT YU ZA ZM ZW");

namespace {

// Decimal digits only; the value, or -1 for anything else.
int decimalValue(const QString &part)
{
    // Nine digits at most keep v within int: 999999999 is the largest value.
    if (part.isEmpty() || part.size() > 9)
        return -1;
    int v = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

QString trimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

bool IsDottedQuad(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const int v = decimalValue(parts[i]);
        if (v < 0 || v > (i == 0 ? 239 : 255))
            return false;
    }
    return true;
}

std::int32_t IPToLong(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        // Blanks around a number are dropped, and text that is not a number counts as 0.
        const QString digits = trimBlanks(parts[i]);
        const std::uint32_t b = std::uint32_t(digits.toLongLong()) & 0xFF;
        v |= b << (8 * i);
    }
    return std::int32_t(v);
}

bool IsValidDomain(const QString &text)
{
    const QString t = trimBlanks(text).toUpper();
    if (t.isEmpty())
        return false;
    if (IsDottedQuad(t))
        return true;
    const QStringList parts = t.split(u'.');
    return parts.size() >= 2 && kTopLevelDomains.contains(parts.last(), Qt::CaseInsensitive);
}

bool IsValidEmailAddress(const QString &AddressString)
{
    const QStringList parts = AddressString.split(u'@');
    return parts.size() == 2 && IsValidDomain(parts[1]);
}

QStringList splitList(const QString &text, const QString &delimiter)
{
    if (text.isEmpty())
        return {};
    if (delimiter.isEmpty())
        return {text};
    // Empty parts are kept: "a;;b" with ";" gives "a", "" and "b".
    return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive);
}

void CleanListItems(QStringList &list)
{
    for (QString &item : list) {
        item = trimBlanks(item);
        item.remove(QStringLiteral("\r\n"));
        item.remove(u'\t');
    }
}

bool hasUnsafeAddressChars(const QString &address)
{
    // A lone CR or LF already counts, not only the pair.
    for (QChar c : address)
        if (c == u'\r' || c == u'\n' || c == u'\0' || c == u'<' || c == u'>')
            return true;
    return false;
}

} // namespace mail
