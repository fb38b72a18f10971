// ESyncObject, ECriticalSection and ESingleLock.
#include "telephony/net/ESyncObject.h"

int ESyncObject::Lock(uint32_t)
{
    // With nothing to wait for, 0 leaves an ESingleLock over a bare ESyncObject unlocked.
    return 0;
}

int ESyncObject::Unlock(int32_t, int32_t*)
{
    return 1;
}

ESyncObject::~ESyncObject() = default;

int ECriticalSection::Lock(uint32_t)
{
    // Blocks until the lock is held, ignoring the time-out, so the answer is always 1.
    m_cs.lock();
    return 1;
}

int ECriticalSection::Unlock(int32_t, int32_t*)
{
    return 1;
}

int ECriticalSection::Unlock()
{
    m_cs.unlock();
    return 1;
}

int ECriticalSection::Lock()
{
    m_cs.lock();
    return 1;
}

ESingleLock::ESingleLock(ESyncObject* object, bool initialLock) : m_pObject(object)
{
    if (initialLock)
        Lock();
}

ESingleLock::~ESingleLock()
{
    Unlock();
}

int ESingleLock::Lock(uint32_t timeoutMs)
{
    // Any nonzero answer from the object counts as locked.
    m_bLocked = m_pObject->Lock(timeoutMs) != 0;
    return m_bLocked ? 1 : 0;
}

int ESingleLock::Unlock()
{
    // Only a held lock is released, so the destructor after an explicit Unlock does nothing.
    if (m_bLocked) {
        m_pObject->Unlock();
        m_bLocked = false;
    }
    return 1;
}
