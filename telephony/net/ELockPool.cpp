// ELockPool and EObjectLock.
#include "telephony/net/ELockPool.h"

// Entries still lent out stay in m_map; they are deleted here together with the free ones.
ELockPool::~ELockPool()
{
    Purge(true);
    for (auto& [object, entry] : m_map)
        delete entry;
}

// One address always maps to one entry while any user holds it: a second Acquire for the same
// address only raises m_lUse.
ELockPoolEntry* ELockPool::Acquire(const void* object)
{
    ESingleLock lock(this, true);
    auto found = m_map.find(object);
    if (found != m_map.end()) {
        ++found->second->m_lUse;
        return found->second;
    }
    ELockPoolEntry* entry;
    if (m_free.empty()) {
        entry = new ELockPoolEntry;
    } else {
        // Free entries are reused from the front and returned at the back, so the entry freed
        // longest ago is lent first.
        entry = m_free.front();
        m_free.pop_front();
    }
    entry->m_lUse = 1;
    m_map.emplace(object, entry);
    return entry;
}

void ELockPool::ReleaseEntry(const void* object)
{
    ESingleLock lock(this, true);
    auto found = m_map.find(object);
    if (found == m_map.end())
        return;
    // At 0 the address is forgotten and its entry is recycled rather than deleted, so a later
    // Acquire of that address may get a different entry.
    if (--found->second->m_lUse <= 0) {
        m_free.push_back(found->second);
        m_map.erase(found);
    }
}

void ELockPool::Purge(bool all)
{
    ESingleLock lock(this, true);
    // Example: with 5 free entries, Purge(false) deletes 2 and keeps 3.
    size_t count = all ? m_free.size() : m_free.size() / 2;
    while (count-- > 0) {
        delete m_free.front();
        m_free.pop_front();
    }
}

size_t ELockPool::FreeCount()
{
    ESingleLock lock(this, true);
    return m_free.size();
}

ELockPool& TheLockPool()
{
    static ELockPool pool;
    return pool;
}

EObjectLock::EObjectLock(const void* object)
    : m_pObject(object), m_pEntry(TheLockPool().Acquire(object))
{
}

EObjectLock::~EObjectLock()
{
    // The entry is unlocked before it goes back to the pool, so it is never recycled while still
    // held.
    Unlock();
    TheLockPool().ReleaseEntry(m_pObject);
}

void EObjectLock::Lock()
{
    m_pEntry->Lock();
    m_bLocked = true;
}

void EObjectLock::Unlock()
{
    if (m_bLocked) {
        m_pEntry->Unlock();
        m_bLocked = false;
    }
}
