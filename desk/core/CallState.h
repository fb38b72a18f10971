// CallState: the call window's public call members (MSN, caller number and how the desk was started).
#pragma once

#include <QString>

struct CallState {
    QString Param1;             // MSN of the call (word 1 of the command line)
    QString Param2;             // caller number (word 2)
    bool IncCall = false;       // started with "/inc"
    bool ConCall = false;       // started with "/con" or "/forcecon"
    bool ForcedCon = false;     // started with "/forcecon"
    bool Callernrexists = false; // Param2 is not empty
    bool MsgTypeChanged = false;
};
