// EUnknown: the reference-counted base of every transport object, with AddRef and Release.
#pragma once

#include <atomic>
#include <cstdint>

// A new object holds one reference; the release that brings the count to 0
// destroys it through the virtual destructor.
class EUnknown {
public:
    EUnknown() = default;
    EUnknown(const EUnknown&) = delete;
    EUnknown& operator=(const EUnknown&) = delete;
    virtual ~EUnknown();

    std::atomic<int32_t> m_lRef{1};
};

// Exact counters: always atomic here (every thread of the transport touches them).
int32_t ExactIncrement(std::atomic<int32_t>& value);
int32_t ExactDecrement(std::atomic<int32_t>& value);
int32_t ExactExchange(std::atomic<int32_t>& value, int32_t newValue);

int32_t AddRef(EUnknown* object);
int32_t Release(EUnknown* object);

// Adds a reference only while the count is above 0. A list that holds no
// references (the manager's connection list) uses it so that it never revives
// an object whose last release is running on another thread.
bool AddRefIfAlive(EUnknown* object);

// Holds one reference for a scope; Adopt takes over a reference already owned.
template <class T>
class ERef {
public:
    ERef() = default;
    static ERef Adopt(T* object) { ERef r; r.m_p = object; return r; }
    ERef(const ERef&) = delete;
    ERef& operator=(const ERef&) = delete;
    ERef(ERef&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~ERef() { if (m_p) Release(m_p); }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* Detach() { T* p = m_p; m_p = nullptr; return p; }
private:
    T* m_p = nullptr;
};
