// DeskStarter: starts the call desk as a new process, not waited for.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace selector {

// Why a start failed: a number and its text, as the "Error #" box shows them.
struct StartFailure {
    int number;
    QString description;
};

// Starts the desk program found beside this program, with its arguments as
// a list (never through a shell), and keeps nothing of the new process.
class DeskStarter {
public:
    // The desk program beside the running executable.
    static QString DefaultProgram();

    explicit DeskStarter(QString program = DefaultProgram()) : program_(std::move(program)) {}

    const QString &Program() const { return program_; }
    std::optional<StartFailure> Start(const QStringList &arguments) const;

private:
    QString program_;
};

} // namespace selector
