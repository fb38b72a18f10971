// Base64 and uuencode encoders and the Base64 decoder of the mail class.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace mime {

// The 64 characters of RFC 4648 followed by the pad character.
inline constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// Base64 in lines of 76 characters, each ended by CR LF; the output always
// ends with exactly one CR LF (an empty input gives just CR LF).
QByteArray EncodeBase64Bytes(QByteArrayView bytes);

// Base64 on one line, without any CR LF (encoded header words, login answers).
QByteArray EncodeBase64Line(QByteArrayView bytes);

// The text's Windows-1252 bytes through EncodeBase64Bytes; empty text gives "".
QString EncodeBase64Text(const QString &text);

// Groups of four characters; "=" ends a group, a group with k characters
// before it yields k - 1 bytes; a short last group counts its missing
// characters as 0 and yields three bytes. Any character outside the alphabet
// makes the result empty. The bytes are read as Windows-1252.
QByteArray DecodeBase64Bytes(QStringView str2Decode, bool *ok = nullptr);
QString DecodeBase64String(const QString &str2Decode);

// One uuencoded line (without CR LF) of up to 63 bytes: the length
// character, then four characters per three bytes; a last group of one byte
// gives two characters and "==", of two bytes three characters and "=".
// More than 63 bytes give "".
QByteArray EncodeUULine(QByteArrayView bytes);

} // namespace mime
