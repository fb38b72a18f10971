// ShellExecute: opens, prints or explores a file or web address the way the desktop shell would.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

enum class ShellVerb { Open, Print, Explore };

// Result codes as the Windows shell gives them: above 32 is success; the
// failures used here are 2 file not found, 3 path not found, 11 invalid
// executable and 31 no association.
inline constexpr int ShellOk = 42;
inline constexpr int ShellFileNotFound = 2;
inline constexpr int ShellPathNotFound = 3;
inline constexpr int ShellBadExecutable = 11;
inline constexpr int ShellNoAssociation = 31;

// How long xdg-open and lp are given to tell whether they did their work.
inline constexpr int ShellHelperWaitMs = 5000;

// Open: a web address or a document goes to xdg-open; an executable file
// (absolute, relative to directory or on PATH) starts itself with the
// parameters split into a word list (quotes group words, no shell ever sees
// them) in directory. Print: the file goes to the default printer with lp.
// Explore: the folder opens in the file manager through xdg-open.
// xdg-open and lp are waited for up to ShellHelperWaitMs on the current
// clock, events flowing: a non-zero exit is 31 (no association).
// showMode (0 hidden, 1 normal) has no meaning for these programs.
int ShellExecute(ShellVerb verb, const QString &file, const QString &parameters, const QString &directory,
                 int showMode);

// --- seam for tests ---
// Starts program detached with the arguments as a list (xdg-open and lp
// too, then not waited for); false when it could not be started.
using ShellLauncher =
    std::function<bool(const QString &program, const QStringList &arguments, const QString &workingDirectory)>;
// Replaces the launcher (an empty function restores the real one).
void SetShellLauncher(ShellLauncher launcher);

} // namespace platform
