// ESyncObject, ECriticalSection and ESingleLock: the lockable objects of the server side.
#pragma once

#include <cstdint>
#include <mutex>

constexpr uint32_t INFINITE_WAIT = 0xFFFFFFFFu;

// Base of the lockable objects. It holds no waitable handle here, so its own
// Lock answers 0 (nothing to wait for).
class ESyncObject {
public:
    ESyncObject() = default;
    ESyncObject(const ESyncObject&) = delete;
    ESyncObject& operator=(const ESyncObject&) = delete;
    virtual int Lock(uint32_t timeoutMs);
    virtual int Unlock(int32_t count, int32_t* priorCount);
    virtual int Unlock() = 0;
    virtual ~ESyncObject();
};

// A critical section: recursive like its Windows namesake; Lock ignores the time-out.
class ECriticalSection : public ESyncObject {
public:
    int Lock(uint32_t timeoutMs) override;
    int Unlock(int32_t count, int32_t* priorCount) override;
    int Unlock() override;
    int Lock();

private:
    std::recursive_mutex m_cs;
};

// Scoped lock over an ESyncObject.
class ESingleLock {
public:
    explicit ESingleLock(ESyncObject* object, bool initialLock = false);
    ESingleLock(const ESingleLock&) = delete;
    ESingleLock& operator=(const ESingleLock&) = delete;
    ~ESingleLock();
    int Lock(uint32_t timeoutMs = INFINITE_WAIT);
    int Unlock();
    bool IsLocked() const { return m_bLocked; }

private:
    ESyncObject* m_pObject;
    bool m_bLocked = false;
};
