// CThreadPool: our stand-in for the socket server kit's worker pool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

class CIOBuffer;

// Events (key, type, buffer) go to worker threads first in, first out, and
// the events of one key (one socket) one at a time in their order: a read
// completed before a close is handled before it. A dispatch finding every
// worker busy starts one more, up to the maximum; a worker idle for the
// maintenance period leaves while more than the maximum of idle workers and
// more than the minimum of workers exist.
class CThreadPool {
public:
    class WorkerThread {
    public:
        explicit WorkerThread(CThreadPool& pool) : m_pool(pool) {}
        virtual ~WorkerThread() = default;
        virtual bool Initialise() { return true; }
        virtual void Process(void* key, uint32_t type, CIOBuffer* buffer) = 0;
        virtual int Shutdown() { return 1; }
        CThreadPool& GetThreadPool() const { return m_pool; }

    private:
        CThreadPool& m_pool;
    };

    CThreadPool(size_t initialThreads, size_t minThreads, size_t maxThreads, size_t maxDormantThreads,
                uint32_t maintenancePeriodMs, uint32_t dispatchTimeoutMs, uint32_t dispatchTimeoutForMaxMs);
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;
    virtual ~CThreadPool();

    void Start();
    // A null key is the kit's error.
    void Dispatch(void* key, uint32_t type, CIOBuffer* buffer);
    // Takes the key's queued events of this type out of the queue, but not
    // one a worker handles now; the caller owns what they carry.
    struct Event {
        void* key;
        uint32_t type;
        CIOBuffer* buffer;
    };
    std::vector<Event> TakeQueued(void* key, uint32_t type);
    // Lets the workers finish the queued events and waits for them to end.
    void WaitForShutdownToComplete();
    size_t WorkerCount();

protected:
    virtual WorkerThread* CreateWorkerThread() = 0;
    virtual void OnThreadPoolThreadStarted() {}
    virtual void OnThreadPoolThreadStopped() {}

private:
    // A key's events; scheduled while the key is ready or a worker is on it.
    struct KeyQueue {
        std::deque<Event> events;
        bool scheduled = false;
        bool busy = false; // a worker handles the front event
    };
    void StartWorker();
    void WorkerLoop(std::unique_ptr<WorkerThread> worker);

    const size_t m_initial, m_min, m_max, m_maxDormant;
    const std::chrono::milliseconds m_maintenance;
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::condition_variable m_ended;
    // A key is in m_ready (once) while it is scheduled and no worker is on
    // it; the front event stays in m_byKey while a worker handles it.
    std::deque<void*> m_ready;
    std::unordered_map<void*, KeyQueue> m_byKey;
    size_t m_workers = 0;
    size_t m_idle = 0;
    bool m_bStopping = false;
    std::list<std::thread> m_threads;
};
