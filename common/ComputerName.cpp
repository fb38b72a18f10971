// The computer name every program writes into its log and call rows.
#include "common/ComputerName.h"

#include "platform/ComputerName.h"

QString GetComputerNameString() { return GetPlatformComputerName(); }

QString GetDeskComputerNameString() { return GetPlatformDeskComputerName(); }
