// Tests of reference counting, the lock pool, critical sections and the notify base.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "telephony/net/ELockPool.h"
#include "telephony/net/EUnknown.h"
#include "telephony/net/VaneCon.h"
#include "telephony/net/VaneNotify.h"

namespace {

// Tests check the reference counting of EUnknown objects, the address-keyed lock pool, critical
// sections, per-address object locks and the connection reference a VaneNotify keeps. Counted
// bumps a caller-owned int in its destructor, so a test can tell exactly which Release deleted it.
// A new object starts at one reference, and AddRef and Release return the new count, which the
// tests check after each call. The threaded tests join every thread before they check totals.
struct Counted : EUnknown {
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }
    int* m_destroyed;
};

TEST(EUnknown, LastReleaseDestroysOnce)
{
    int destroyed = 0;
    auto* once = new Counted(&destroyed);
    // The single reference from new is dropped here, so Release returns 0 and deletes the object.
    EXPECT_EQ(Release(once), 0);
    EXPECT_EQ(destroyed, 1);

    auto* twice = new Counted(&destroyed);
    EXPECT_EQ(AddRef(twice), 2);
    EXPECT_EQ(Release(twice), 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Release(twice), 0);
    EXPECT_EQ(destroyed, 2);
}

TEST(EUnknown, AddRefIfAliveRefusesADyingObject)
{
    int destroyed = 0;
    Counted dying(&destroyed); // stack object: count driven by hand, never deleted
    // A count of 0 marks an object already being destroyed, so AddRefIfAlive must refuse it and
    // leave it at 0 rather than revive it.
    dying.m_lRef = 0;
    EXPECT_FALSE(AddRefIfAlive(&dying));
    EXPECT_EQ(dying.m_lRef.load(), 0);
    dying.m_lRef = 2;
    EXPECT_TRUE(AddRefIfAlive(&dying));
    EXPECT_EQ(dying.m_lRef.load(), 3);
}

TEST(EUnknown, CountsStayExactAcrossThreads)
{
    int destroyed = 0;
    // The test's own reference keeps the count at 1 or more, so none of the 4 × 10000
    // AddRef/Release pairs may reach 0; only the final Release deletes it.
    auto* shared = new Counted(&destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) {
                AddRef(shared);
                Release(shared);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(destroyed, 0);
    Release(shared);
    EXPECT_EQ(destroyed, 1);
}

TEST(ELockPool, SameAddressSameEntryAndFifoReuse)
{
    ELockPool pool;
    int a = 0, b = 0, c = 0;
    ELockPoolEntry* first = pool.Acquire(&a);
    EXPECT_EQ(pool.Acquire(&a), first);
    // Each Acquire of the same address adds one use to the same entry.
    EXPECT_EQ(first->m_lUse, 2);
    pool.ReleaseEntry(&a);
    // The entry goes to the free list only when its uses drop to 0.
    EXPECT_EQ(pool.FreeCount(), 0u);
    pool.ReleaseEntry(&a);
    EXPECT_EQ(pool.FreeCount(), 1u);
    // The freed entry is reused for another address with its use reset to 1, so c finds the free
    // list empty and gets a new entry.
    EXPECT_EQ(pool.Acquire(&b), first);
    EXPECT_EQ(first->m_lUse, 1);
    EXPECT_NE(pool.Acquire(&c), first);
}

TEST(ELockPool, PurgeDeletesHalfOrAll)
{
    ELockPool pool;
    int objects[5];
    for (int& o : objects)
        pool.Acquire(&o);
    for (int& o : objects)
        pool.ReleaseEntry(&o);
    ASSERT_EQ(pool.FreeCount(), 5u);
    // Purge(false) deletes half the free entries, rounded down: 5 free, 2 deleted, 3 left;
    // Purge(true) deletes the rest.
    pool.Purge(false);
    EXPECT_EQ(pool.FreeCount(), 3u);
    pool.Purge(true);
    EXPECT_EQ(pool.FreeCount(), 0u);
}

TEST(ECriticalSection, ZeroTimeOutStillWaits)
{
    ECriticalSection cs;
    cs.Lock();
    std::atomic<bool> entered{false};
    std::thread other([&] {
        // A timeout of 0 still blocks until the main thread unlocks, and then Lock returns 1.
        EXPECT_EQ(cs.Lock(0), 1);
        entered = true;
        cs.Unlock();
    });
    // The sleep gives the other thread time to reach Lock, so entered still being false shows that
    // it blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered);
    cs.Unlock();
    other.join();
    EXPECT_TRUE(entered);
}

TEST(EObjectLock, SerialisesOneAddress)
{
    int object = 0;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                EObjectLock lock(&object);
                lock.Lock();
                ++counter;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // A lost update from overlapping increments would leave the total below 4 × 2000.
    EXPECT_EQ(counter, 8000);
}

TEST(VaneNotify, AttachedConnectionHoldsAReference)
{
    auto* notify = new VaneNotify;
    EXPECT_EQ(notify->GetSafeVaneCon(), nullptr);
    EXPECT_FALSE(notify->IsMessageBasedCon());

    auto* con = new VaneCon;
    notify->SetCon(con);
    // SetCon takes its own reference: 1 from new plus 1.
    EXPECT_EQ(con->m_lRef.load(), 2);
    VaneCon* got = notify->GetSafeVaneCon();
    EXPECT_EQ(got, con);
    // GetSafeVaneCon hands back one more reference, which the caller must Release.
    EXPECT_EQ(con->m_lRef.load(), 3);
    Release(got);
    EXPECT_FALSE(notify->IsMessageBasedCon());

    notify->SetCon(nullptr);
    EXPECT_EQ(notify->GetSafeVaneCon(), nullptr);
    // Detaching drops the notify's reference, leaving only the one from new.
    EXPECT_EQ(con->m_lRef.load(), 1);
    Release(con);
    Release(notify);
}

} // namespace
