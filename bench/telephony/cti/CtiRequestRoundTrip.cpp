// Request round trips (LINEOPEN and its reply) against the fake CTI server on loopback.
#include "telephony/cti/VaneCTIApp.h"

#include "telephony/cti/EServerSettings.h"
#include "tests/fakes/cti/FakeCtiServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// Nearest rank on a sorted copy: the index is p*(n-1) rounded half up. With 5 values, p=0.5 gives
// 2.5, so index 2 (the middle), and p=0.99 gives 4.46, so index 4 (the largest).
double Percentile(std::vector<double> values, double p)
{
    // The guard keeps size()-1 from wrapping around; an empty run reports 0.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    // The clamp only matters for p above 1.
    return values[std::min(at, values.size() - 1)];
}

void RequestRoundTrip(benchmark::State &state)
{
    FakeCtiServer fake;
    if (!fake.Start()) {
        state.SkipWithError("the fake server cannot listen");
        return;
    }
    EServerSettings settings;
    VaneCTIApp app(&settings);
    // A nonzero result skips the benchmark, so nothing below runs unconnected.
    if (app.Vane::Connect(fake.Address().c_str(), fake.Port(), nullptr, nullptr, 0, 0) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    std::vector<double> micros;
    micros.reserve(100000);
    std::int64_t failures = 0;
    // Each iteration times one LineOpen(1) request and its reply; a failed request is still timed
    // and also counted.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (app.LineOpen(1) != 0)
            ++failures;
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
    }
    // kIsRate divides the iteration count by the elapsed time, which UseRealTime makes wall-clock
    // time.
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["failures"] = static_cast<double>(failures);
    app.Disconnect(nullptr, 1, nullptr);
}

BENCHMARK(RequestRoundTrip)->MinTime(3.0)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The hives of a benchmark run stay apart from the user's.
    setenv("ARDENA_MACHINE_HIVE", "/tmp/cti-bench-machine.reg", 0);
    // The 0 keeps either path already set in the environment.
    setenv("ARDENA_USER_HIVE", "/tmp/cti-bench-user.reg", 0);
    // The Qt application exists before any benchmark constructs the CTI app, and it lasts until
    // main returns.
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
