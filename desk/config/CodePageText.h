// CodePageText: which typed characters the databases cannot hold (their latin1 is Windows-1252).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Whether the databases keep the character (a Unicode code point) as typed.
bool FitsCodePage(char32_t character);

// The characters of the texts that do not fit, each once, in the order typed.
QString CharactersOutsideCodePage(const QStringList &texts);

// The message that names them (each with its U+ number, since some show as
// nothing), or empty when there are none.
QString OutsideCodePageMessage(QStringView characters);
