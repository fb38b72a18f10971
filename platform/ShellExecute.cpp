// ShellExecute: opens, prints or explores a file or web address the way the desktop shell would.
#include "platform/ShellExecute.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace platform {

namespace {

ShellLauncher &testLauncher()
{
    static ShellLauncher launcher;
    return launcher;
}

bool launch(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    if (testLauncher())
        return testLauncher()(program, arguments, workingDirectory);
    return QProcess::startDetached(program, arguments, workingDirectory);
}

// A scheme of two letters or more: "C:\file" stays a path.
bool isWebAddress(const QString &file)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch() && !file.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive);
}

QString localPath(const QString &file, const QString &directory)
{
    if (file.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(file).toLocalFile();
    if (QDir::isRelativePath(file) && !directory.isEmpty())
        return QDir(directory).absoluteFilePath(file);
    return QFileInfo(file).absoluteFilePath();
}

// File not found when its folder is there, otherwise path not found.
int missing(const QString &path)
{
    return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? ShellFileNotFound : ShellPathNotFound;
}

// Runs xdg-open or lp and waits a little for its verdict, events flowing:
// a non-zero exit (no default printer, no program for the type) is a
// failure. Still running after the wait counts as run (xdg-open may wait for
// the program it opened); it is left running and cleaned up once it ends.
bool runHelper(const QString &program, const QStringList &arguments)
{
    auto *helper = new QProcess;
    helper->setProgram(program);
    helper->setArguments(arguments);
    helper->setProcessChannelMode(QProcess::ForwardedChannels);
    helper->setStandardInputFile(QProcess::nullDevice());
    helper->start();
    if (!helper->waitForStarted()) {
        delete helper;
        return false;
    }
    Clock::current().wait(ShellHelperWaitMs, [helper] { return helper->waitForFinished(0); });
    if (helper->state() != QProcess::NotRunning) {
        QObject::connect(helper, &QProcess::finished, helper, &QObject::deleteLater);
        return true;
    }
    const bool ran = helper->exitStatus() == QProcess::NormalExit && helper->exitCode() == 0;
    delete helper;
    return ran;
}

int withTool(const QString &tool, const QStringList &arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return ShellNoAssociation;
    if (testLauncher())
        return testLauncher()(program, arguments, QString()) ? ShellOk : ShellNoAssociation;
    return runHelper(program, arguments) ? ShellOk : ShellNoAssociation;
}

int open(const QString &file, const QString &parameters, const QString &directory)
{
    if (isWebAddress(file))
        return withTool(QStringLiteral("xdg-open"), {file});
    if (!directory.isEmpty() && !QFileInfo(directory).isDir())
        return ShellPathNotFound;
    QString path = localPath(file, directory);
    if (!QFileInfo::exists(path)) {
        // A bare program name is looked up on PATH, as the shell does.
        const QString onPath = file.contains(QLatin1Char('/')) ? QString() : QStandardPaths::findExecutable(file);
        if (onPath.isEmpty())
            return missing(path);
        path = onPath;
    }
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return launch(path, QProcess::splitCommand(parameters), directory) ? ShellOk : ShellBadExecutable;
    return withTool(QStringLiteral("xdg-open"), {path});
}

int print(const QString &file)
{
    if (isWebAddress(file))
        return ShellNoAssociation;
    const QString path = localPath(file, QString());
    const QFileInfo info(path);
    if (!info.exists())
        return missing(path);
    if (!info.isFile())
        return ShellNoAssociation;
    return withTool(QStringLiteral("lp"), {path});
}

int explore(const QString &file)
{
    if (isWebAddress(file))
        return ShellNoAssociation;
    const QString path = localPath(file, QString());
    const QFileInfo info(path);
    if (!info.exists())
        return ShellPathNotFound;
    if (!info.isDir())
        return ShellNoAssociation;
    return withTool(QStringLiteral("xdg-open"), {path});
}

} // namespace

int ShellExecute(ShellVerb verb, const QString &file, const QString &parameters, const QString &directory,
                 int showMode)
{
    (void)showMode;
    if (file.isEmpty())
        return ShellFileNotFound;
    switch (verb) {
    case ShellVerb::Open: return open(file, parameters, directory);
    case ShellVerb::Print: return print(file);
    case ShellVerb::Explore: return explore(file);
    }
    return ShellNoAssociation;
}

void SetShellLauncher(ShellLauncher launcher) { testLauncher() = std::move(launcher); }

} // namespace platform
