// The start-up of the call desk: state, settings file, database, lists and the command line dispatch.
#pragma once

#include <QString>

class CallLifeCycle;
class DeskWindow;
struct CallState;

// Runs the load routine. True: show the window; false: the program ended.
bool RunStartup(DeskWindow &window, CallState &call, CallLifeCycle &calls, const QString &commandLine);

// The client list from msn_data, ordered by company name (no entry selected).
void InitMSN(DeskWindow &window);
// The client list of a ringing start: the rows of the calling MSN only, in the same order.
void InitClientOf(DeskWindow &window, const QString &msn);
// The language list from languages; its first entry is selected.
void InitLanguages(DeskWindow &window);

// The index of the client list whose MSN equals msn exactly, or -1.
int FindClientIndex(const QString &msn);
