// The module of an in-process server: its lock count and its file path.
#pragma once

#include "platform/com/ComTypes.h"

#include <QString>
#include <atomic>

namespace com {

// One per library: every live object and every LockServer lock holds the module.
class ComModule {
public:
    static ComModule &instance();

    LONG lock() { return ++locks_; }
    LONG unlock() { return --locks_; }
    LONG lockCount() const { return locks_.load(); }

    // The absolute path of the file that holds 'address' (a function of the module).
    static QString pathOf(const void *address);

private:
    std::atomic<LONG> locks_{0};
};

} // namespace com
