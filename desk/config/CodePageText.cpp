// CodePageText: which typed characters the databases cannot hold (their latin1 is Windows-1252).
#include "desk/config/CodePageText.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The characters Windows-1252 puts at 0x80 to 0x9F (0x81, 0x8D, 0x8F, 0x90 and
// 0x9D hold none), sorted. The server would store "?" for anything else
// outside Latin-1.
constexpr char32_t kHighCharacters[] = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019,
    0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122,
};

} // namespace

bool FitsCodePage(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return true;
    return std::binary_search(std::begin(kHighCharacters), std::end(kHighCharacters), character);
}

QString CharactersOutsideCodePage(const QStringList &texts)
{
    std::u32string found;
    for (const QString &text : texts)
        for (char32_t c : text.toUcs4())
            if (!FitsCodePage(c) && found.find(c) == std::u32string::npos)
                found.push_back(c);
    return QString::fromStdU32String(found);
}

QString OutsideCodePageMessage(QStringView characters)
{
    if (characters.isEmpty())
        return QString();
    QStringList named;
    for (char32_t c : characters.toUcs4())
        named << QString::fromUcs4(&c, 1) + QStringLiteral(" (U+%1)").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("The database cannot store these characters: ") + named.join(QStringLiteral(", "))
           + QStringLiteral("\r\nPlease replace or remove them.");
}
