// Spreadsheet: finds the spreadsheet program and opens a file in it, without a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct SpreadsheetProgram {
    QString path;
    QStringList arguments; // before the file name
};

// The first spreadsheet program on PATH (LibreOffice Calc, Gnumeric), or
// none: the summary then offers no opening.
std::optional<SpreadsheetProgram> FindSpreadsheet();

// Starts the program with the file as its last argument and does not wait;
// false when there is none or it cannot be started.
bool OpenInSpreadsheet(const QString &file);
