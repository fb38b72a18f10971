// Benchmarks: text lines from a loopback peer to the handler on the creating thread; the
// line rate also as a ratio to plain reads of the same lines (ratio_to_plain).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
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

// The yardstick: the same lines over a loopback connection, read and cut at
// their line ends on this thread with plain recv(), no library in between.
double PlainLinesPerSecond(size_t count)
{
    nettest::LoopbackPeer peer;
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(peer.Port()));
    inet_pton(AF_INET, peer.Host().c_str(), &a.sin_addr);
    if (connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !peer.Accept()) {
        close(client);
        return 0;
    }
    const std::string wire = kLine + "\r\n";
    const size_t perWrite = 64 * 1024 / wire.size();
    std::string block;
    for (size_t i = 0; i < perWrite; ++i)
        block += wire;
    const auto start = Clock::now();
    std::thread writer([&] {
        for (size_t sent = 0; sent < count; sent += perWrite) {
            const size_t n = std::min(perWrite, count - sent);
            peer.Write(n == perWrite ? block : block.substr(0, n * wire.size()));
        }
    });
    std::vector<char> buffer(64 * 1024);
    size_t lines = 0;
    while (lines < count) {
        const ssize_t got = recv(client, buffer.data(), buffer.size(), 0);
        if (got <= 0)
            break;
        for (const char* at = buffer.data(); (at = static_cast<const char*>(
                                                  std::memchr(at, '\n', size_t(buffer.data() + got - at))));)
            ++lines, ++at;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    close(client);
    return double(lines) / seconds;
}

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
    const auto start = Clock::now();
    for (auto _ : state)
        link.Deliver(lines);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetItemsProcessed(int64_t(state.iterations() * lines));
    state.SetBytesProcessed(int64_t(state.iterations() * lines * (kLine.size() + 2)));
    // The median of five runs of a million lines: one short run says little on a busy machine.
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i)
        runs.push_back(PlainLinesPerSecond(1000000));
    std::sort(runs.begin(), runs.end());
    const double plain = runs[2];
    state.counters["plain_lines_per_s"] = plain;
    state.counters["ratio_to_plain"] = plain > 0 ? double(state.iterations() * lines) / seconds / plain : 0;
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
