// GetComputerNameString: this machine's computer name as every program reports it.
#pragma once

#include <QString>

// The computer name (host name up to the first ".", at most 15 characters);
// empty only when the platform gives no host name at all. The telephony
// values (logon user, the monitor's own line) use it.
QString GetComputerNameString();

// The call desk's own name for its rows and logs: the same first label, up to
// the 50 characters its columns hold.
QString GetDeskComputerNameString();
