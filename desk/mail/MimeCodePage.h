// Text to bytes and back: the system code page (Windows-1252) and the body's CharSet.
#pragma once

#include <QByteArray>
#include <QString>

namespace mime {

// Windows-1252, the code page of header words and of every single-byte text
// of the mail class. A character the code page lacks becomes "?".
QByteArray ToAnsi(const QString &text);
QString FromAnsi(const QByteArray &bytes);

// The body's bytes in the code page `charSet` names. "iso-8859-1" (the default
// label) and names the converter does not know take Windows-1252, the code page
// the body used to go out in.
QByteArray EncodeInCharSet(const QString &text, const QString &charSet);

// True when a byte is above 126: the body needs "8bit" transfer encoding.
bool Is8Bit(const QByteArray &bytes);

} // namespace mime
