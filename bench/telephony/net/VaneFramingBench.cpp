// Benchmarks: text lines from a loopback peer to the handler on the creating thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <vector>

#include "telephony/net/VaneFraming.h"
#include "tests/telephony/net/NetTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

// A CTI event line of typical length.
const std::string kLine =
    "<CTICMD EVENT=\"LINECALLSTATE\" LINEID=\"12\" CALLID=\"3456\" CALLSTATE=\"4\" "
    "CALLSTATEDETAIL=\"0\" CALLFEATURES=\"255\"/>";

class CountingFraming : public VaneFraming {
public:
    CountingFraming()
    {
        SetMode(ModeText);
        SetWindowMode();
    }
    void OnWindowTextLine(const char*, uint32_t) override
    {
        ++handled;
        lastHandled = Clock::now();
    }
    size_t handled = 0;
    Clock::time_point lastHandled;
};

// One connection in window mode, as the library runs it.
struct Link {
    QCoreApplication& app = nettest::App(); // before the framing: its window needs it
    CountingFraming* framing = new CountingFraming;
    nettest::LoopbackPeer peer;
    nettest::TestVane vane{framing};
    bool ok = false;

    Link()
    {
        ok = vane.Connect(peer.Host().c_str(), peer.Port(), nullptr, nullptr, 0, 0) == 0 && peer.Accept();
    }
    ~Link()
    {
        vane.Disconnect(nullptr, 1, nullptr);
        nettest::PumpUntil([] { return false; }, 20);
        Release(framing);
    }
    // Writes count lines from a peer thread and runs the event loop until all are handled.
    void Deliver(size_t count)
    {
        const size_t perWrite = 64 * 1024 / (kLine.size() + 2);
        std::string block;
        for (size_t i = 0; i < perWrite; ++i)
            block += kLine + "\r\n";
        const size_t target = framing->handled + count;
        std::thread writer([&] {
            for (size_t sent = 0; sent < count; sent += perWrite) {
                const size_t n = std::min(perWrite, count - sent);
                peer.Write(n == perWrite ? block : block.substr(0, n * (kLine.size() + 2)));
            }
        });
        while (framing->handled < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        writer.join();
    }
};

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_LinesPerSecond(benchmark::State& state)
{
    Link link;
    if (!link.ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const auto lines = size_t(state.range(0));
    for (auto _ : state)
        link.Deliver(lines);
    state.SetItemsProcessed(int64_t(state.iterations() * lines));
    state.SetBytesProcessed(int64_t(state.iterations() * lines * (kLine.size() + 2)));
}
BENCHMARK(BM_LinesPerSecond)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One line at a time: from the peer's write to the handler on the creating
// thread, which waits in its event loop as the programs do.
void BM_LineLatency(benchmark::State& state)
{
    Link link;
    if (!link.ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    const std::string wire = kLine + "\r\n";
    std::vector<double> micros;
    micros.reserve(100000);
    for (auto _ : state) {
        const size_t target = link.framing->handled + 1;
        const auto written = Clock::now();
        link.peer.Write(wire);
        while (link.framing->handled < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        micros.push_back(std::chrono::duration<double, std::micro>(link.framing->lastHandled - written).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}
BENCHMARK(BM_LineLatency)->Iterations(20000)->UseRealTime();

void BM_MillionLinesMemory(benchmark::State& state)
{
    Link link;
    if (!link.ok) {
        state.SkipWithError("no loopback connection");
        return;
    }
    link.Deliver(1000); // warm up: threads, buffers, the event loop
    const long before = ResidentKiB();
    for (auto _ : state)
        link.Deliver(1000000);
    const long after = ResidentKiB();
    // A second million shows whether the growth is the backlog's peak (freed
    // and reused) or kept for good.
    link.Deliver(1000000);
    const long afterSecond = ResidentKiB();
    state.counters["rss_before_KiB"] = double(before);
    state.counters["rss_after_KiB"] = double(after);
    state.counters["rss_after_2nd_KiB"] = double(afterSecond);
    state.SetItemsProcessed(int64_t(state.iterations() * 1000000));
}
BENCHMARK(BM_MillionLinesMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
