// TimeBounds: the one rule for time in tests: a bound guards against a hang, a limit is checked to end its wait.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace test {

// How long a test waits for what should come promptly before it calls it a
// hang. A passing wait ends as soon as its condition holds, and a loaded
// two-core machine can hold a thread or a process for seconds.
constexpr int kHangGuardMs = 60000;

// The hang guard of a wait with a promised limit: several times the limit,
// and never less than a loaded machine's delay.
constexpr long long hangGuardMs(long long limitMs)
{
    return std::max(4 * limitMs, limitMs + 20000);
}

// How much before its limit a wait may end and still have been ended by it:
// coarse timers may fire 5% early.
constexpr long long earlyByMs(long long limitMs)
{
    return std::max(limitMs / 20, 20LL);
}

// A wait that its limit ended: not much before the limit, and no hang. A
// wait promised to end within more than its own limit (a statement's limit
// plus a logon's) is guarded by what was promised.
inline testing::AssertionResult endedByItsLimit(long long tookMs, long long limitMs, long long promisedMs = 0)
{
    promisedMs = std::max(promisedMs, limitMs);
    if (tookMs < limitMs - earlyByMs(limitMs))
        return testing::AssertionFailure() << "ended after " << tookMs << " ms, before its limit of " << limitMs
                                           << " ms";
    if (tookMs >= hangGuardMs(promisedMs))
        return testing::AssertionFailure() << "took " << tookMs << " ms where " << promisedMs << " ms were promised";
    return testing::AssertionSuccess();
}

// A wait that something else (a drop, a stop, an answer) ended: it ended
// before the limit that would otherwise have ended it.
inline testing::AssertionResult endedBeforeItsLimit(long long tookMs, long long limitMs)
{
    if (tookMs < limitMs)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "took " << tookMs << " ms: its limit of " << limitMs << " ms ended it";
}

// A wait that may come once and not twice (one statement's wait, one lock's):
// a second one is the fault, so the bound is two of them.
inline testing::AssertionResult atMostOneWait(long long tookMs, long long waitMs)
{
    if (tookMs < 2 * waitMs)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "took " << tookMs << " ms: more than one wait of " << waitMs << " ms";
}

template <class Rep, class Period>
long long msOf(std::chrono::duration<Rep, Period> d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

} // namespace test
