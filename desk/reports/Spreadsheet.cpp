// Spreadsheet: finds the spreadsheet program and opens a file in it, without a shell.
#include "desk/reports/Spreadsheet.h"

#include <QProcess>
#include <QStandardPaths>

std::optional<SpreadsheetProgram> FindSpreadsheet()
{
    // Candidates are tried in this order and the first found wins; the LibreOffice launchers get
    // --calc so that they open the spreadsheet part.
    const struct {
        const char *name;
        QStringList arguments;
    } candidates[] = {{"localc", {}},
                      {"libreoffice", {QStringLiteral("--calc")}},
                      {"soffice", {QStringLiteral("--calc")}},
                      {"gnumeric", {}}};
    for (const auto &candidate : candidates) {
        // findExecutable searches PATH and returns an empty string when the name is not found
        // there.
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(candidate.name));
        if (!path.isEmpty())
            return SpreadsheetProgram{path, candidate.arguments};
    }
    return std::nullopt;
}

bool OpenInSpreadsheet(const QString &file)
{
    const std::optional<SpreadsheetProgram> program = FindSpreadsheet();
    if (!program)
        return false;
    // Program and arguments are passed as a list, so a file name with spaces needs no quoting;
    // false also when the start fails.
    return QProcess::startDetached(program->path, program->arguments + QStringList{file});
}
