// CThreadPool: the event queue, its workers, and the pool's own thread that adds and retires them.
#include "telephony/net/serverkit/CThreadPool.h"

#include <algorithm>
#include <system_error>

#include "telephony/net/serverkit/CIOBuffer.h"

CThreadPool::CThreadPool(size_t initialThreads, size_t minThreads, size_t maxThreads, size_t maxDormantThreads,
                         uint32_t maintenancePeriodMs, uint32_t dispatchTimeoutMs, uint32_t dispatchTimeoutForMaxMs)
    : m_initial(initialThreads), m_min(minThreads), m_max(maxThreads ? maxThreads : 1),
      m_maxDormant(maxDormantThreads), m_maintenance(std::max<uint32_t>(maintenancePeriodMs, 1)),
      m_dispatchTimeout(dispatchTimeoutMs), m_dispatchTimeoutForMax(dispatchTimeoutMs + dispatchTimeoutForMaxMs)
{
}

CThreadPool::~CThreadPool()
{
    WaitForShutdownToComplete();
}

void CThreadPool::Start()
{
    std::lock_guard lock(m_lock);
    while (m_workers < m_initial) {
        const size_t before = m_workers;
        StartWorker();
        if (m_workers == before)
            break;
    }
    if (!m_watching) {
        m_watching = true;
        m_watcher = std::thread([this] { WatchLoop(); });
    }
}

// Under the lock. A thread the system refuses leaves the pool as it was:
// the next growth tries again.
void CThreadPool::StartWorker()
{
    std::unique_ptr<WorkerThread> worker(CreateWorkerThread());
    if (!worker)
        return;
    const auto self = m_threads.emplace(m_threads.end());
    try {
        *self = std::thread([this, w = std::move(worker), self]() mutable { WorkerLoop(std::move(w), self); });
    } catch (const std::system_error&) {
        m_threads.erase(self);
        return;
    }
    ++m_workers;
    ++m_idle;
}

void CThreadPool::Dispatch(void* key, uint32_t type, CIOBuffer* buffer)
{
    if (!key)
        throw CKitException("CThreadPool::Dispatch()", "completion key must not be null");
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_lock);
    KeyQueue& queue = m_byKey[key];
    queue.events.push_back({key, type, buffer});
    if (queue.scheduled)
        return; // behind the key's earlier events
    queue.scheduled = true;
    MakeReady(key, now);
}

// Under the lock: the key's front event waits for a worker from now. The
// pool's thread is woken only when no idle worker is left to take it, so a
// server that keeps up costs it nothing.
void CThreadPool::MakeReady(void* key, Clock::time_point now)
{
    m_ready.push_back({key, now});
    if (m_watcherAsleep && m_ready.size() > m_idle) {
        m_watcherAsleep = false;
        m_watch.notify_one();
    }
    m_cond.notify_one();
}

void CThreadPool::WorkerLoop(std::unique_ptr<WorkerThread> worker, std::list<std::thread>::iterator self)
{
    const bool ready = worker->Initialise();
    OnThreadPoolThreadStarted();
    std::unique_lock lock(m_lock);
    while (ready) {
        m_cond.wait(lock, [this] { return !m_ready.empty() || m_bStopping || m_retire > 0; });
        if (m_ready.empty()) {
            if (m_bStopping)
                break;
            if (m_retire > 0) {
                --m_retire;
                if (m_workers > m_min)
                    break;
            }
            continue;
        }
        void* key = m_ready.front().key;
        m_ready.pop_front();
        auto it = m_byKey.find(key);
        if (it->second.events.empty()) {
            m_byKey.erase(it); // its events were taken out meanwhile
            continue;
        }
        const Event event = it->second.events.front();
        it->second.busy = true;
        --m_idle;
        lock.unlock();
        worker->Process(event.key, event.type, event.buffer);
        lock.lock();
        ++m_idle;
        it = m_byKey.find(key);
        it->second.busy = false;
        it->second.events.pop_front();
        if (it->second.events.empty())
            m_byKey.erase(it);
        else
            MakeReady(key, Clock::now()); // its next event, behind the other keys'
    }
    --m_idle;
    --m_workers;
    lock.unlock();
    worker->Shutdown();
    worker.reset();
    OnThreadPoolThreadStopped();
    lock.lock();
    m_finished.splice(m_finished.end(), m_threads, self);
    m_ended.notify_all();
}

// The pool's own thread: no dispatcher ever waits for a worker; this thread
// watches how long the oldest ready event has waited instead.
void CThreadPool::WatchLoop()
{
    std::unique_lock lock(m_lock);
    Clock::time_point nextCheck = Clock::now() + m_maintenance;
    while (m_watching) {
        JoinFinished(lock);
        const Clock::time_point now = Clock::now();
        if (now >= nextCheck) {
            Maintain();
            nextCheck = now + m_maintenance;
        }
        const Clock::time_point growAt = Grow(now);
        m_watcherAsleep = growAt == Clock::time_point::max();
        m_watch.wait_until(lock, std::min(growAt, nextCheck));
        m_watcherAsleep = false;
    }
}

// Under the lock: starts one more worker when the oldest ready event has
// waited the dispatch time-out since it became ready and since the last
// worker was added. Answers when to look again, or max() with nothing waiting.
CThreadPool::Clock::time_point CThreadPool::Grow(Clock::time_point now)
{
    while (!m_ready.empty()) {
        const auto it = m_byKey.find(m_ready.front().key);
        if (!it->second.events.empty())
            break;
        m_byKey.erase(it); // its events were taken out meanwhile
        m_ready.pop_front();
    }
    if (m_ready.empty() || m_bStopping)
        return Clock::time_point::max();
    if (m_workers >= m_max)
        return now + m_dispatchTimeoutForMax; // every worker there may be is busy
    const Clock::time_point due = std::max(m_ready.front().since, m_lastGrowth) + m_dispatchTimeout;
    if (now < due)
        return due;
    if (m_ready.size() <= m_idle) {
        // Idle workers are there but have not run yet (a loaded machine):
        // one more would wait for the processor as well.
        m_cond.notify_all();
        return now + m_dispatchTimeout;
    }
    StartWorker();
    m_lastGrowth = now;
    return now + m_dispatchTimeout;
}

// Under the lock: asks (idle - maximum idle) / 2 + 1 idle workers to leave,
// keeping the minimum.
void CThreadPool::Maintain()
{
    m_retire = 0;
    if (m_bStopping || m_idle <= m_maxDormant || m_workers <= m_min)
        return;
    m_retire = std::min((m_idle - m_maxDormant) / 2 + 1, m_workers - m_min);
    m_cond.notify_all();
}

// Joins the threads of workers that left, without the lock: a left worker's
// stack goes back to the system only once it is joined.
void CThreadPool::JoinFinished(std::unique_lock<std::mutex>& lock)
{
    if (m_finished.empty())
        return;
    std::list<std::thread> finished;
    finished.swap(m_finished);
    lock.unlock();
    for (std::thread& t : finished)
        t.join();
    lock.lock();
}

std::vector<CThreadPool::Event> CThreadPool::TakeQueued(void* key, uint32_t type)
{
    std::vector<Event> taken;
    std::lock_guard lock(m_lock);
    const auto it = m_byKey.find(key);
    if (it == m_byKey.end())
        return taken;
    std::deque<Event> kept;
    for (const Event& e : it->second.events) {
        if (e.type == type && !(kept.empty() && it->second.busy))
            taken.push_back(e);
        else
            kept.push_back(e);
    }
    it->second.events.swap(kept);
    return taken;
}

void CThreadPool::WaitForShutdownToComplete()
{
    std::thread watcher;
    {
        std::unique_lock lock(m_lock);
        m_bStopping = true;
        m_cond.notify_all();
        m_ended.wait(lock, [this] { return m_threads.empty(); });
        m_watching = false;
        m_watch.notify_all();
        watcher.swap(m_watcher);
    }
    if (watcher.joinable())
        watcher.join();
    std::unique_lock lock(m_lock);
    JoinFinished(lock);
    m_bStopping = false;
}

size_t CThreadPool::WorkerCount()
{
    std::lock_guard lock(m_lock);
    return m_workers;
}
