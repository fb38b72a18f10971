// ELockPool: the process-wide pool that lends a critical section to any object address.
#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "telephony/net/ESyncObject.h"

class ELockPoolEntry : public ECriticalSection {
public:
    int32_t m_lUse = 0;
};

// Entries are handed out per address and recycled first in, first out; the
// pool lock is held only for the map and the free list.
class ELockPool : public ECriticalSection {
public:
    ELockPool() = default;
    ~ELockPool() override;
    ELockPoolEntry* Acquire(const void* object);
    void ReleaseEntry(const void* object);
    // all: every free entry; otherwise half of them (rounded down).
    void Purge(bool all);
    size_t FreeCount();

private:
    std::deque<ELockPoolEntry*> m_free;
    std::unordered_map<const void*, ELockPoolEntry*> m_map;
};

ELockPool& TheLockPool();

// Scoped lock for an object address: acquires the pool entry, locks on demand.
class EObjectLock {
public:
    explicit EObjectLock(const void* object);
    EObjectLock(const EObjectLock&) = delete;
    EObjectLock& operator=(const EObjectLock&) = delete;
    ~EObjectLock();
    void Lock();
    void Unlock();

private:
    const void* m_pObject;
    ELockPoolEntry* m_pEntry;
    bool m_bLocked = false;
};
