// Benchmark of the socket server: lines per second against plain reads of the same bytes, and
// resident memory under the scripted clients' flood, slow reader, storm and idle connections.
//
//   build/bench/bench_VaneSocketServer
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "telephony/net/VaneSocketServer.h"
#include "tests/telephony/net/LineClients.h"
#include "tests/telephony/net/LineServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kLines = 1000000;
constexpr int kLongMs = 600000;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// kLines numbered flood lines of 100 bytes, as the scripted flood sends them.
std::string FloodBytes()
{
    std::string all;
    all.reserve(kLines * 100);
    for (size_t n = 1; n <= kLines; ++n) {
        std::string line = "<l c=\"0\" n=\"" + std::to_string(n) + "\" p=\"";
        line.append(100 - line.size() - 4, 'x');
        all += line + "\"/>\n";
    }
    return all;
}

void WriteAll(int s, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(s, bytes.data() + done, std::min<size_t>(bytes.size() - done, 65536), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// The yardstick: the same bytes over loopback, read and cut at their line
// feeds with plain recv(), no library in between.
double PlainLinesPerSecond(const std::string& bytes)
{
    nettest::LoopbackPeer peer;
    const int client = nettest::ConnectClient(peer.Port());
    if (client < 0 || !peer.Accept())
        return 0;
    const auto start = Clock::now();
    std::thread writer([&] {
        WriteAll(client, bytes);
        shutdown(client, SHUT_WR);
    });
    const std::string got = peer.Read(bytes.size());
    const size_t lines = size_t(std::count(got.begin(), got.end(), '\n'));
    const double seconds = Seconds(start);
    writer.join();
    close(client);
    return double(lines) / seconds;
}

double ServedLinesPerSecond(const std::string& bytes)
{
    nettest::AnsweringVane manager;
    if (manager.ListenStart(0, nettest::TestHost().c_str(), 1) != 1)
        return 0;
    const int client = nettest::ConnectClient(manager.SocketServer()->BoundPort());
    if (client < 0 || !nettest::WaitUntil([&] { return manager.Count() == 1; }))
        return 0;
    const auto start = Clock::now();
    std::thread writer([&] { WriteAll(client, bytes); });
    nettest::WaitUntil([&] { return manager.Framing(0)->flooded == long(kLines); }, kLongMs);
    const double seconds = Seconds(start);
    writer.join();
    close(client);
    return manager.Framing(0)->floodInOrder ? double(manager.Framing(0)->flooded) / seconds : 0;
}

long Descriptors()
{
    long n = -3; // ".", ".." and the listing's own
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Runs one scenario of scripted clients against a fresh server and prints
// the peak growth of resident memory while it ran.
template <typename Scenario>
void Measure(const char* name, std::chrono::microseconds perLine, Scenario scenario)
{
    nettest::AnsweringVane manager(perLine);
    if (manager.ListenStart(0, nettest::TestHost().c_str(), 1) != 1)
        return;
    nettest::ResetPeakRss();
    const long before = nettest::StatusKiB("VmRSS");
    const auto start = Clock::now();
    const std::string what = scenario(manager, std::to_string(manager.SocketServer()->BoundPort()));
    std::printf("%-7s %6.1f s  resident %6ld MiB before, peak +%6.1f MiB  %s\n", name, Seconds(start),
                before / 1024, double(nettest::StatusKiB("VmHWM") - before) / 1024, what.c_str());
}

std::string Flood(nettest::AnsweringVane& manager, const std::string& port)
{
    nettest::LineClients flood({"flood", nettest::TestHost(), port, "2", "10"});
    long sent = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string line = flood.WaitFor("sent", kLongMs);
        sent += line.empty() ? 0 : std::stol(line.substr(line.rfind(' ') + 1));
    }
    auto taken = [&] { return (manager.FloodOf(0) ? manager.FloodOf(0)->flooded.load() : 0)
                              + (manager.FloodOf(1) ? manager.FloodOf(1)->flooded.load() : 0); };
    nettest::WaitUntil([&] { return taken() >= sent; }, kLongMs);
    return std::to_string(sent) + " lines sent, " + std::to_string(taken()) + " handled";
}

std::string SlowReader(nettest::AnsweringVane& manager, const std::string& port)
{
    nettest::LineClients slow({"slow", nettest::TestHost(), port, "65536", "12"});
    nettest::LineClients reader({"reader", nettest::TestHost(), port, "12"});
    slow.WaitFor("ready", kLongMs);
    reader.WaitFor("ready", kLongMs);
    nettest::WaitUntil([&] { return manager.RunningCount() == 2; });
    nettest::Broadcaster broadcaster(manager);
    const std::string result = reader.WaitFor("reader", kLongMs) + "; " + slow.WaitFor("slow", kLongMs);
    return result;
}

std::string Storm(nettest::AnsweringVane& manager, const std::string& port)
{
    long long worst = 0;
    std::string result;
    for (int round = 0; round < 2; ++round) {
        nettest::LineClients storm({"storm", nettest::TestHost(), port, "20000", "8"});
        storm.WaitFor("ready", kLongMs);
        std::atomic<bool> done{false};
        std::thread prober([&] {
            while (!done) {
                const int s = nettest::ConnectClient(std::stoi(port));
                worst = std::max(worst, s < 0 ? 999999 : nettest::AnswerTime(s));
                close(s);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        result = storm.WaitFor("storm", kLongMs);
        done = true;
        prober.join();
    }
    nettest::WaitUntil([&] { return manager.ConnectionCount() == 0; }, kLongMs);
    return result + "; slowest new client " + std::to_string(worst) + " ms";
}

std::string Idle(nettest::AnsweringVane& manager, const std::string& port)
{
    const long before = Descriptors();
    nettest::LineClients idle({"idle", nettest::TestHost(), port, "100"});
    idle.WaitFor("ready", kLongMs);
    nettest::WaitUntil([&] { return manager.RunningCount() == 100; });
    return "descriptors " + std::to_string(before) + " -> " + std::to_string(Descriptors()) + " with 100 clients";
}

} // namespace

int main()
{
    const std::string bytes = FloodBytes();
    std::vector<double> plain, served;
    for (int i = 0; i < 3; ++i) {
        plain.push_back(PlainLinesPerSecond(bytes));
        served.push_back(ServedLinesPerSecond(bytes));
    }
    std::sort(plain.begin(), plain.end());
    std::sort(served.begin(), served.end());
    std::printf("lines of 100 bytes, median of 3 runs of %zu: served %.0f/s, plain reads %.0f/s, ratio %.3f\n",
                kLines, served[1], plain[1], plain[1] > 0 ? served[1] / plain[1] : 0);
    Measure("flood", std::chrono::microseconds(50), Flood);
    Measure("slow", {}, SlowReader);
    Measure("storm", {}, Storm);
    Measure("idle", {}, Idle);
    return 0;
}
