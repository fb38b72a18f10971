// Base64 and uuencode encoders and the Base64 decoder of the mail class.
#include "desk/mail/MimeEncoders.h"

#include "platform/AnsiCodePage.h"

namespace mime {

namespace {

constexpr qsizetype kBase64LineChars = 76;

// Only the low six bits are used, mapped to 32 + v. A 0 is written as a backquote instead of a
// blank, so a line holds no spaces. Example: 45 gives 'M'.
char UUChar(unsigned v)
{
    v &= 63;
    return v == 0 ? '`' : char(32 + v);
}

int Base64Value(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    // '=' returns 64 so the decoder can tell padding from the 64 data values. Every other
    // character gives -1.
    if (u == '=')
        return 64;
    return -1;
}

} // namespace

QByteArray EncodeBase64Line(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // Each step packs three bytes into a 24-bit group and writes four 6-bit indices. Missing bytes
    // count as 0 and their characters become "=". Example: "M" (0x4D) gives group 0x4D0000,
    // indices 19 and 16, so "TQ==".
    for (qsizetype i = 0; i < n; i += 3) {
        const unsigned b0 = p[i];
        const unsigned b1 = i + 1 < n ? p[i + 1] : 0;
        const unsigned b2 = i + 2 < n ? p[i + 2] : 0;
        const unsigned group = (b0 << 16) | (b1 << 8) | b2;
        out.append(kBase64Alphabet[(group >> 18) & 63]);
        out.append(kBase64Alphabet[(group >> 12) & 63]);
        out.append(i + 1 < n ? kBase64Alphabet[(group >> 6) & 63] : '=');
        out.append(i + 2 < n ? kBase64Alphabet[group & 63] : '=');
    }
    return out;
}

QByteArray EncodeBase64Bytes(QByteArrayView bytes)
{
    const QByteArray flat = EncodeBase64Line(bytes);
    QByteArray out;
    out.reserve(flat.size() + flat.size() / kBase64LineChars * 2 + 2);
    // Each 76-character slice gets its own CR LF, so the last line is ended too and no separate
    // final CR LF is added.
    for (qsizetype at = 0; at < flat.size(); at += kBase64LineChars) {
        out.append(flat.mid(at, kBase64LineChars));
        out.append("\r\n");
    }
    // Empty input yields no slices, so the lone CR LF is written here.
    if (out.isEmpty())
        out = "\r\n";
    return out;
}

QString EncodeBase64Text(const QString &text)
{
    // Returning early keeps EncodeBase64Bytes' lone CR LF out of an empty text's result.
    if (text.isEmpty())
        return {};
    return QString::fromLatin1(EncodeBase64Bytes(ToAnsi(text)));
}

QByteArray DecodeBase64Bytes(QStringView in, bool *ok)
{
    QByteArray out;
    out.reserve(in.size() / 4 * 3 + 3);
    if (ok)
        *ok = true;
    // A short last group reads its missing positions as 0, that is as 'A'. Example: "TQ" alone
    // decodes to 0x4D 0x00 0x00.
    for (qsizetype at = 0; at < in.size(); at += 4) {
        unsigned group = 0;
        int k = 0; // characters before a "="
        bool padded = false;
        for (int j = 0; j < 4; ++j) {
            const int v = at + j < in.size() ? Base64Value(in[at + j]) : 0;
            if (v < 0) {
                if (ok)
                    *ok = false;
                return {};
            }
            // The first "=" ends the group: characters after it in the same group are never read,
            // and the next group starts four positions on.
            if (v == 64) {
                padded = true;
                break;
            }
            group |= unsigned(v) << (18 - 6 * j);
            ++k;
        }
        // Two characters before "=" give one byte and three give two; none or one give nothing.
        // Example: "TQ==" has k = 2, so only 0x4D is appended.
        const int count = padded ? (k > 1 ? k - 1 : 0) : 3;
        for (int b = 0; b < count; ++b)
            out.append(char((group >> (16 - 8 * b)) & 0xFF));
    }
    return out;
}

QString DecodeBase64String(const QString &str2Decode)
{
    return FromAnsi(DecodeBase64Bytes(str2Decode));
}

QByteArray EncodeUULine(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    // A count above 63 does not fit in one six-bit length character, so such input yields an empty
    // line.
    if (n > 63)
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    QByteArray out;
    out.reserve(1 + (n + 2) / 3 * 4);
    // The first character carries the byte count: 'M' for the 45-byte lines of the file stream.
    out.append(UUChar(unsigned(n)));
    for (qsizetype i = 0; i < n; i += 3) {
        const unsigned b0 = p[i];
        const unsigned b1 = i + 1 < n ? p[i + 1] : 0;
        const unsigned b2 = i + 2 < n ? p[i + 2] : 0;
        out.append(UUChar(b0 >> 2));
        // UUChar masks to six bits, so the high bits of b0 << 4 drop out.
        out.append(UUChar((b0 << 4) | (b1 >> 4)));
        out.append(i + 1 < n ? UUChar((b1 << 2) | (b2 >> 6)) : '=');
        out.append(i + 2 < n ? UUChar(b2) : '=');
    }
    return out;
}

} // namespace mime
