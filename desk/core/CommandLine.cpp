// Command line split and switch dispatch of the call desk.
#include "desk/core/CommandLine.h"

QString JoinArguments(const QStringList &arguments) { return arguments.join(QLatin1Char(' ')); }

QStringList SplitCommandLine(const QString &commandLine)
{
    return commandLine.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

bool IsSetupCommandLine(const QString &commandLine)
{
    return commandLine.toLower() == QLatin1String("/setup");
}

StartDecision DecideStart(const QString &commandLine)
{
    StartDecision d;
    if (commandLine.isEmpty())
        return d;
    const QStringList words = SplitCommandLine(commandLine);
    // Both cut once to their columns here, so that the ringing row, the poll,
    // the client, the caller record and "/end" all use the same text.
    if (words.size() > 1)
        d.param1 = words.at(1).left(kMsnLength);
    if (words.size() > 2)
        d.param2 = words.at(2).left(kCallerNumberLength);
    // The bridge names the call, so that two calls without a number are not
    // taken for one; anything but a number names nothing.
    bool isNumber = false;
    const qint32 id = words.size() > 3 ? words.at(3).toInt(&isNumber) : 0;
    if (isNumber)
        d.callId = QString::number(id);
    const QString word = words.at(0).toLower();
    if (word == QLatin1String("/inc"))
        d.path = d.param1.isEmpty() ? StartPath::ParameterError : StartPath::Incoming;
    else if (word == QLatin1String("/con"))
        d.path = d.param1.isEmpty() ? StartPath::EndSilently : StartPath::Connected;
    else if (word == QLatin1String("/forcecon"))
        d.path = d.param1.isEmpty() ? StartPath::EndSilently : StartPath::ForcedConnect;
    else if (word == QLatin1String("/end"))
        d.path = StartPath::CallEnded;
    else if (word == QLatin1String("/setup"))
        d.path = StartPath::Manual;
    else
        d.path = StartPath::ParameterError;
    return d;
}
