// The system's ANSI code page, Windows-1252, converted as the platform's text functions do,
// by table: no converter library to load for a few bytes of settings.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A byte's character; the five bytes the code page leaves empty (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stay the control characters of the same number.
char16_t AnsiToUnicode(unsigned char byte);
// A UTF-16 unit's byte; "?" where the code page has no such character.
char UnicodeToAnsi(char16_t unit);

QString FromAnsi(QByteArrayView bytes);
QByteArray ToAnsi(QStringView text);
// True when every character has its own byte in the code page, so that
// ToAnsi writes no "?" in place of one.
bool IsAnsiText(QStringView text);
