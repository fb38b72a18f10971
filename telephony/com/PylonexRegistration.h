// The registry keys of the library's classes and type library.
#pragma once

#include "platform/com/ComTypes.h"

#include <QString>

namespace pylonex {

// Writes the keys for the library at 'modulePath' into the machine hive;
// the first failing write stops the work.
HRESULT registerServer(const QString &modulePath);
// Removes them, passing over failures.
HRESULT unregisterServer();

} // namespace pylonex
