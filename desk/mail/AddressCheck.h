// Judging addresses, domains and dotted quads; splitting and cleaning lists.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace mail {

// 14 generic names and 243 country codes, searched as one text.
extern const QString kTopLevelDomains;

bool IsDottedQuad(const QString &text);
// Lowest byte = first number; only the lowest 8 bits of each number count.
std::int32_t IPToLong(const QString &text);
// A dotted quad, or two labels or more whose last occurs in the TLD text.
bool IsValidDomain(const QString &text);
// Exactly one "@" and a valid domain after it.
bool IsValidEmailAddress(const QString &AddressString);

// Removes blanks (spaces only) at both ends, as the mail class trims.
QString trimBlanks(const QString &text);

// Splits at the delimiter (letters without regard to case); an empty text
// gives no item, an empty delimiter the whole text.
QStringList splitList(const QString &text, const QString &delimiter);
// Trims each item, then drops every CR LF and TAB in it.
void CleanListItems(QStringList &list);
// CR, LF, NUL, "<" or ">" would let an address break out of its command or header.
bool hasUnsafeAddressChars(const QString &address);

} // namespace mail
