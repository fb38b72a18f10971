// GetComputerNameString: this machine's computer name as every program reports it.
#pragma once

#include <QString>

// The computer name (host name up to the first ".", at most 15 characters);
// empty only when the platform gives no host name at all.
QString GetComputerNameString();
