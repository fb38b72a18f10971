// The charset each mail text goes out in, and its bytes under it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace mime {

// The charset one text goes out in, chosen so that its label names what its
// bytes really are and no character is lost:
// - under ISO-8859-1, Windows-1252 and names the converter does not know:
//   ISO-8859-1 when the text fits it (under the setting's own name when that
//   is known, else "ISO-8859-1"), "windows-1252" when it needs that code
//   page's letters 0x80-0x9F, otherwise "UTF-8";
// - under any other charset the converter knows (UTF-8, ISO-8859-2, KOI8-R
//   ...): that charset under its own name, or "UTF-8" when it cannot hold
//   every character.
class MailCharset {
public:
    static MailCharset ForText(QStringView text, const QString &charSet);

    const QString &label() const { return m_label; }
    // True when the label is ISO-8859-1 by another name ("iso-8859-1", "latin1").
    bool isLatin1() const { return m_kind == Kind::Latin1; }
    QByteArray encode(QStringView text) const;
    // Encoded length of each character (a surrogate pair counts at its first half, 0 at its second).
    QList<int> byteLengths(QStringView text) const;

private:
    enum class Kind { Latin1, Windows1252, Utf8, Named };
    MailCharset(Kind kind, QString label) : m_kind(kind), m_label(std::move(label)) {}

    Kind m_kind;
    QString m_label;
};

// True when a byte is above 126: the body needs "8bit" transfer encoding.
bool Is8Bit(const QByteArray &bytes);

} // namespace mime
