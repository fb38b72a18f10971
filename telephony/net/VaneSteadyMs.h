// VaneSteadyMs: milliseconds of the steady clock, for times kept in atomics.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t VaneSteadyMs(std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now())
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
