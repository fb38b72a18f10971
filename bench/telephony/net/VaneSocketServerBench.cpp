// Benchmark of the socket server: lines per second against plain reads of the same bytes and
// after a long line, resident memory under the scripted clients' flood, slow reader, storm,
// idle and endless-line connections, and answer times against a quiet server's.
//
//   build/bench/bench_VaneSocketServer [rates|flood|slow|silent|storm|idle|endless|held ...]
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The long line sent before the flood in the second measure of the served rate.
std::string LongLine()
{
    std::string line = "<long p=\"";
    line.append(7000000 - line.size() - 4, 'x');
    return line + "\"/>\n";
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

// The yardstick of answer times: new clients of a quiet server, slowest of 20.
long long QuietAnswerMs()
{
    nettest::AnsweringVane manager;
    if (manager.ListenStart(0, nettest::TestHost().c_str(), 1) != 1)
        return 0;
    long long worst = 0;
    for (int i = 0; i < 20; ++i) {
        const int s = nettest::ConnectClient(manager.SocketServer()->BoundPort());
        worst = std::max(worst, s < 0 ? 999999 : nettest::AnswerTime(s));
        close(s);
    }
    return std::max(worst, 1LL);
}

long long g_quietMs = 1;

std::string AgainstQuiet(const char* what, long long ms)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s %lld ms, %.1f times a quiet server's %lld ms", what, ms,
                  double(ms) / double(g_quietMs), g_quietMs);
    return text;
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
    const std::string result = reader.WaitFor("reader", kLongMs);
    const size_t at = result.find("worstms ");
    const long long worst = at == std::string::npos ? -1 : std::atoll(result.c_str() + at + 8);
    return result + "; " + slow.WaitFor("slow", kLongMs) + "; " + AgainstQuiet("reader's slowest answer", worst);
}

// Three clients that never read get a broadcast of 4 MB; then a new client asks.
std::string Silent(nettest::AnsweringVane& manager, const std::string& port)
{
    std::vector<int> silent;
    for (int i = 0; i < 3; ++i)
        silent.push_back(nettest::ConnectClient(std::stoi(port), 4096));
    nettest::WaitUntil([&] { return manager.RunningCount() == silent.size(); });
    const std::string big(4 * 1024 * 1024, 'x');
    const auto start = Clock::now();
    manager.SendToAll(nullptr, big.data(), uint32_t(big.size()), 0);
    const double sendMs = Seconds(start) * 1000;
    const int other = nettest::ConnectClient(std::stoi(port));
    const long long answered = nettest::AnswerTime(other);
    close(other);
    for (int s : silent)
        close(s);
    char text[64];
    std::snprintf(text, sizeof text, "SendToAll %.1f ms; ", sendMs);
    return text + AgainstQuiet("new client answered in", answered);
}

// Clients that send endless lines for some seconds, while a client asks
// each period and a new client each fourth: six of them keep the four I/O
// threads busy, two hundred pass the held limit within 20 s.
std::string EndlessLines(nettest::AnsweringVane& manager, const std::string& port, const std::string& clients,
                         const std::string& seconds, int periodMs)
{
    nettest::LineClients endless({"endless", nettest::TestHost(), port, clients, seconds});
    endless.WaitFor("ready", kLongMs);
    nettest::Pinger pinger(std::stoi(port), std::chrono::milliseconds(periodMs));
    const std::string result = endless.WaitFor("endless", kLongMs);
    pinger.Stop();
    endless.WaitFor("closed", kLongMs);
    return result + "; held limit " + std::to_string(manager.SocketServer()->HeldLimit() >> 20) + " MiB; "
        + std::to_string(pinger.unanswered) + " of " + std::to_string(pinger.asked) + " unanswered; "
        + AgainstQuiet("slowest answer", pinger.worst) + "; " + AgainstQuiet("slowest new client", pinger.newWorst);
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
    return result + "; " + AgainstQuiet("slowest new client", worst);
}

std::string Idle(nettest::AnsweringVane& manager, const std::string& port)
{
    const long before = Descriptors();
    nettest::LineClients idle({"idle", nettest::TestHost(), port, "100"});
    idle.WaitFor("ready", kLongMs);
    nettest::WaitUntil([&] { return manager.RunningCount() == 100; });
    return "descriptors " + std::to_string(before) + " -> " + std::to_string(Descriptors()) + " with 100 clients";
}

void Rates()
{
    const std::string bytes = FloodBytes();
    const std::string afterLong = LongLine() + bytes;
    std::vector<double> plain, served, long_;
    for (int i = 0; i < 3; ++i) {
        plain.push_back(PlainLinesPerSecond(bytes));
        served.push_back(ServedLinesPerSecond(bytes));
        long_.push_back(ServedLinesPerSecond(afterLong));
    }
    std::sort(plain.begin(), plain.end());
    std::sort(served.begin(), served.end());
    std::sort(long_.begin(), long_.end());
    std::printf("lines of 100 bytes, median of 3 runs of %zu: served %.0f/s, plain reads %.0f/s, ratio %.3f\n",
                kLines, served[1], plain[1], plain[1] > 0 ? served[1] / plain[1] : 0);
    std::printf("the same after a line of 7 MB: served %.0f/s, ratio to the flood without it %.3f\n", long_[1],
                served[1] > 0 ? long_[1] / served[1] : 0);
}

} // namespace

// Without arguments every part runs; otherwise the named ones ("rates" for
// the lines per second, or a scenario's name).
int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes
    const std::vector<std::string> only(argv + 1, argv + argc);
    auto wanted = [&](const char* part) { return only.empty() || std::count(only.begin(), only.end(), part) > 0; };
    if (wanted("rates"))
        Rates();
    g_quietMs = QuietAnswerMs();
    auto measure = [&](const char* name, std::chrono::microseconds perLine, auto scenario) {
        if (wanted(name))
            Measure(name, perLine, scenario);
    };
    measure("flood", std::chrono::microseconds(50), Flood);
    measure("slow", {}, SlowReader);
    measure("silent", {}, Silent);
    measure("storm", {}, Storm);
    measure("idle", {}, Idle);
    measure("endless", {}, [](nettest::AnsweringVane& m, const std::string& p) {
        return EndlessLines(m, p, "6", "10", 100);
    });
    measure("held", {}, [](nettest::AnsweringVane& m, const std::string& p) {
        return EndlessLines(m, p, "200", "20", 500);
    });
    return 0;
}
