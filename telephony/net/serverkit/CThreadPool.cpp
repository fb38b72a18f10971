// CThreadPool: the event queue, growing on demand and idle workers leaving.
#include "telephony/net/serverkit/CThreadPool.h"

#include "telephony/net/serverkit/CIOBuffer.h"

// A zero maximum becomes one worker, so Dispatch can always start a worker when every worker is
// busy.
CThreadPool::CThreadPool(size_t initialThreads, size_t minThreads, size_t maxThreads, size_t maxDormantThreads,
                         uint32_t maintenancePeriodMs, uint32_t, uint32_t)
    : m_initial(initialThreads), m_min(minThreads), m_max(maxThreads ? maxThreads : 1),
      m_maxDormant(maxDormantThreads), m_maintenance(maintenancePeriodMs)
{
}

CThreadPool::~CThreadPool()
{
    // Stops the pool and joins every thread, so no worker still runs once this returns; after an
    // explicit shutdown the call finds no workers and returns at once.
    WaitForShutdownToComplete();
}

void CThreadPool::Start()
{
    std::lock_guard lock(m_lock);
    // Each started worker is counted at once, so this loop ends after exactly the initial number
    // of successful starts.
    while (m_workers < m_initial)
        StartWorker();
}

// Under the lock.
void CThreadPool::StartWorker()
{
    std::unique_ptr<WorkerThread> worker(CreateWorkerThread());
    if (!worker)
        return;
    // The worker counts as idle before its thread runs, so a Dispatch right after it sees an idle
    // worker and starts no other; WorkerLoop takes this count back when it leaves.
    ++m_workers;
    ++m_idle;
    // The thread owns its WorkerThread; the std::thread stays in m_threads until
    // WaitForShutdownToComplete joins it, also after an idle worker has left.
    m_threads.emplace_back([this, w = std::move(worker)]() mutable { WorkerLoop(std::move(w)); });
}

void CThreadPool::Dispatch(void* key, uint32_t type, CIOBuffer* buffer)
{
    if (!key)
        throw CKitException("CThreadPool::Dispatch()", "completion key must not be null");
    std::lock_guard lock(m_lock);
    KeyQueue& queue = m_byKey[key];
    queue.events.push_back({key, type, buffer});
    if (queue.scheduled)
        return; // behind the key's earlier events
    // Only the key's first pending event puts it in m_ready; a worker requeues the key for each
    // later event, so one key never runs on two workers.
    queue.scheduled = true;
    m_ready.push_back(key);
    // One more only when every worker is busy: a burst of short events would
    // otherwise start workers that then stay.
    if (m_idle == 0 && m_workers < m_max && !m_bStopping)
        StartWorker();
    m_cond.notify_one();
}

void CThreadPool::WorkerLoop(std::unique_ptr<WorkerThread> worker)
{
    // A worker whose Initialise fails takes no event and leaves at once, but still runs the
    // started and stopped notifications.
    const bool ready = worker->Initialise();
    OnThreadPoolThreadStarted();
    std::unique_lock lock(m_lock);
    while (ready) {
        if (m_ready.empty()) {
            // With stopping set, a worker leaves only once m_ready is empty, so every queued event
            // is handled before shutdown completes.
            if (m_bStopping)
                break;
            const bool woken = m_cond.wait_for(lock, m_maintenance, [this] { return !m_ready.empty() || m_bStopping; });
            // Only a timed-out wait counts as idleness; with a minimum of 2 and 1 dormant allowed,
            // 4 idle workers leave one by one until 2 remain.
            if (!woken && m_idle > m_maxDormant && m_workers > m_min)
                break;
            continue;
        }
        void* key = m_ready.front();
        m_ready.pop_front();
        auto it = m_byKey.find(key);
        if (it->second.events.empty()) {
            m_byKey.erase(it); // its events were taken out meanwhile
            continue;
        }
        const Event event = it->second.events.front();
        // The front event stays queued and the key busy while it runs, so TakeQueued leaves it
        // alone and a Dispatch meanwhile only appends without scheduling the key again.
        it->second.busy = true;
        --m_idle;
        lock.unlock();
        worker->Process(event.key, event.type, event.buffer);
        lock.lock();
        ++m_idle;
        // Found again because a Dispatch during Process may insert keys and rehash the map, which
        // invalidates the earlier iterator.
        it = m_byKey.find(key);
        it->second.busy = false;
        it->second.events.pop_front();
        if (it->second.events.empty()) {
            m_byKey.erase(it);
        } else {
            m_ready.push_back(key); // its next event, behind the other keys'
            m_cond.notify_one();
        }
    }
    // The counts drop under the lock in the same step as the break, so the next idle worker's
    // leave check already sees them.
    --m_idle;
    --m_workers;
    lock.unlock();
    // Shutdown and the stopped notification run without the lock, so they can call pool methods
    // that take it.
    worker->Shutdown();
    worker.reset();
    OnThreadPoolThreadStopped();
    lock.lock();
    m_ended.notify_all();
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
        // While the key is busy, the first event kept is the front one a worker handles now; e.g.
        // busy read, read, close, read with type read takes only the two later reads.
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
    std::list<std::thread> threads;
    {
        std::unique_lock lock(m_lock);
        m_bStopping = true;
        m_cond.notify_all();
        m_ended.wait(lock, [this] { return m_workers == 0; });
        // The threads are taken under the lock but joined outside it, because each ending worker
        // locks m_lock once more to notify.
        threads.swap(m_threads);
    }
    for (std::thread& t : threads) {
        if (t.joinable())
            t.join();
    }
    std::lock_guard lock(m_lock);
    // Cleared so the pool can be started and stopped again.
    m_bStopping = false;
}

size_t CThreadPool::WorkerCount()
{
    std::lock_guard lock(m_lock);
    return m_workers;
}
