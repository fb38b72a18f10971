// The line the desk appends to its debug file at every start.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The items each start at the next print zone of 14 characters (the gap
// filled with blanks); the line ends with CR LF.
QString FormatDebugLine(const QStringList &items);

// Appends the start line (date, time, computer, user, command line) to the
// file; gives false, and leaves everything else alone, when it cannot.
bool AppendDebugLine(const QString &path, const QDateTime &when, const QString &computerName,
                     const QString &userName, const QString &commandLine);
