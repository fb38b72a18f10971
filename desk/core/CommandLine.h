// The desk's command line: joining argv, splitting at single blanks, and what the switch asks for.
#pragma once

#include <QString>
#include <QStringList>

// argv[1..] joined with single blanks, as the command line text after the
// program's name (an empty argument stays an empty word).
QString JoinArguments(const QStringList &arguments);

// Splits at every single blank: two blanks in a row give an empty word,
// leading or trailing blanks give empty first or last words. An empty text
// gives one empty word.
QStringList SplitCommandLine(const QString &commandLine);

// The whole command line asks for the first-run set-up ("/setup" alone, in
// any case).
bool IsSetupCommandLine(const QString &commandLine);

enum class StartPath {
    Manual,         // no switch, or "/setup" followed by more words
    Incoming,       // "/inc" with an MSN: the ringing window
    Connected,      // "/con" with an MSN: take over the ringing row
    ForcedConnect,  // "/forcecon" with an MSN: take over, or go on without a row
    CallEnded,      // "/end"
    EndSilently,    // "/con" or "/forcecon" without an MSN
    ParameterError, // anything else, and "/inc" without an MSN
};

// The width of the MSN and CallerNr columns.
inline constexpr int kMsnLength = 30;
inline constexpr int kCallerNumberLength = 30;

struct StartDecision {
    StartPath path = StartPath::Manual;
    QString param1; // word 1: the MSN, cut to kMsnLength
    QString param2; // word 2: the caller number, cut to kCallerNumberLength
    QString callId; // word 3: the call bridge's id of the call, when it is a 32-bit number (its decimal text)
};

// The dispatch of a command line that is not the set-up. Words after the
// third are ignored.
StartDecision DecideStart(const QString &commandLine);
