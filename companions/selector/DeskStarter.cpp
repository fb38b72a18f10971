// DeskStarter: starts the call desk as a new process, not waited for.
#include "companions/selector/DeskStarter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace selector {

namespace {
// The numbers the system gives these failures.
constexpr int FileNotFound = 53;
constexpr int PathFileAccessError = 75;
} // namespace

QString DeskStarter::DefaultProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ardena");
}

std::optional<StartFailure> DeskStarter::Start(const QStringList &arguments) const
{
    const QFileInfo file(program_);
    if (!file.isAbsolute() || !file.exists() || file.isDir())
        return StartFailure{FileNotFound, QStringLiteral("File not found")};
    QProcess process;
    process.setProgram(file.absoluteFilePath());
    process.setArguments(arguments);
    process.setWorkingDirectory(file.absolutePath());
    if (!process.startDetached())
        return StartFailure{PathFileAccessError, QStringLiteral("Path/File access error")};
    return std::nullopt;
}

} // namespace selector
