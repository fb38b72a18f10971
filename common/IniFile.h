// The settings file "ardena.ini": private-profile reads and writes in Windows-1252, or in
// UTF-8 when the file begins with the UTF-8 byte-order mark or its text outside ASCII is valid UTF-8,
// or in UTF-16 behind its byte-order mark.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// $APPDATA/Ardena II/ardena.ini when APPDATA is set, otherwise
// $XDG_CONFIG_HOME (default ~/.config)/Ardena II/ardena.ini.
QString IniFilePath();
// The folder of IniFilePath(), created (mode 0700) when missing.
bool CreateIniFolder();

// The value of Key in Section, or Default when the file, the section or the
// key is missing. A key present with an empty value gives "". Values come
// back cut to 1023 characters. Names compare without regard to case.
QString ReadIniValue(const QString &iniFile, const QString &section, const QString &key,
                     const QString &defaultValue);
QString ReadIniValue(const QString &iniFile, const QString &section, const QString &key,
                     long long defaultValue);

// Writes Value, creating file (mode 0600), section and key as needed; all
// other lines stay as they are. No value (std::nullopt) removes the key.
// Everything written stays on its one line: a NUL ends the text, and CR and
// LF become blanks, so no value can add keys or sections of its own.
// A UTF-8 or UTF-16 file stays so (UTF-8 with its mark, if it had one) and carries every
// character; a Windows-1252 file is refused a character the code page lacks
// (never a "?"): nothing is written and false comes back. Lines not written
// keep their bytes and their line ends. A value already there leaves the
// file untouched. The file is replaced whole: a write that fails (a full
// disk) leaves it as it was and returns false; true when the file holds what
// was asked.
bool WriteIniValue(const QString &iniFile, const QString &section, const QString &key,
                   const std::optional<QString> &value);

// The characters of texts that the settings file cannot carry, each once, in
// the order found: none for a UTF-8 or UTF-16 file, those outside Windows-1252 for any
// other (also a file not made yet).
QString IniFileCannotStore(const QString &iniFile, const QStringList &texts);
// "The settings file cannot store these characters: р (U+0440), ..." with the
// file's path, for a refusal that names what to change.
QString IniFileCannotStoreMessage(const QString &iniFile, const QString &characters);
// "The settings file could not be written:" with the file's path, for a
// write that failed for another cause (a full disk, no permission).
QString IniFileNotWrittenMessage(const QString &iniFile);
// The message for a write of texts that failed: the characters the file
// cannot store when there are any, otherwise IniFileNotWrittenMessage.
QString IniFileWriteFailedMessage(const QString &iniFile, const QStringList &texts);
