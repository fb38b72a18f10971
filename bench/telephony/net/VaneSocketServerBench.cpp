// Benchmark of the socket server: lines per second against plain reads of the same bytes and
// after a long line, resident memory under the scripted clients' flood, slow reader, storm,
// idle and endless-line connections, broadcasts to 500 slow clients and reconnecting half lines
// (on either listening path), and answer times against a quiet server's.
//
//   build/bench/bench_VaneSocketServer [listen] [rates|flood|slow|silent|storm|idle|endless|held|thousand|
//                                                broadcast|halflines ...]
// "listen" runs the scenarios on the listening thread's connections instead of the socket server's.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "telephony/net/VaneHeldBytes.h"
#include "telephony/net/VaneListen.h"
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
int g_path = 1; // 1 the socket server, 0 the listening thread

int BoundPort(nettest::AnsweringVane& manager)
{
    return g_path == 1 ? manager.SocketServer()->BoundPort() : manager.Listener()->BoundPort();
}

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
    if (manager.ListenStart(0, nettest::TestHost().c_str(), g_path) != 1)
        return;
    nettest::ResetPeakRss();
    const long before = nettest::StatusKiB("VmRSS");
    const auto start = Clock::now();
    const std::string what = scenario(manager, std::to_string(BoundPort(manager)));
    const long peak = nettest::StatusKiB("VmHWM");
    // What is kept once the clients have gone (the allocator is given a moment).
    nettest::WaitUntil([&] { return manager.ConnectionCount() == 0; }, kLongMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    std::printf("%-9s %6.1f s  resident %6ld MiB before, peak +%6.1f MiB, +%6.1f MiB after  %s\n", name,
                Seconds(start), before / 1024, double(peak - before) / 1024,
                double(nettest::StatusKiB("VmRSS") - before) / 1024, what.c_str());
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
    return result + "; held limit " + std::to_string(manager.ServedBytes()->Limit() >> 20) + " MiB; "
        + std::to_string(pinger.unanswered) + " of " + std::to_string(pinger.asked) + " unanswered; "
        + AgainstQuiet("slowest answer", pinger.worst) + "; " + AgainstQuiet("slowest new client", pinger.newWorst);
}

// 64 KB to every client each 20 ms for 20 s: 300 clients never read, 200
// read 4 KB every 2 s, and one reads all as it comes; when that one got
// each broadcast, and how many connections were reset for room.
std::string BroadcastToSlowClients(nettest::AnsweringVane& manager, const std::string& port)
{
    nettest::LineClients deaf({"deaf", nettest::TestHost(), port, "300"});
    nettest::LineClients sipping({"sipping", nettest::TestHost(), port, "200", "4096", "2000"});
    deaf.WaitFor("ready", kLongMs);
    sipping.WaitFor("ready", kLongMs);
    const int fast = nettest::ConnectClient(std::stoi(port));
    nettest::WaitUntil([&] { return manager.RunningCount() >= 501; });
    constexpr int kBroadcasts = 1000;
    std::vector<Clock::time_point> sentAt(kBroadcasts + 1), gotAt(kBroadcasts + 1);
    std::atomic<int> sent{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        std::string pending;
        std::vector<char> buffer(1 << 20);
        while (!stop) {
            pollfd p{fast, POLLIN, 0};
            if (poll(&p, 1, 100) != 1)
                continue;
            const ssize_t n = recv(fast, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            const auto now = Clock::now();
            pending.append(buffer.data(), size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                if (pending.rfind("<b n=\"", 0) == 0) {
                    const int b = std::atoi(pending.c_str() + 6);
                    if (b > 0 && b <= kBroadcasts)
                        gotAt[size_t(b)] = now;
                }
            }
        }
    });
    std::string message(64 * 1024, 'b');
    message.back() = '\n';
    long failures = 0;
    const auto end = Clock::now() + std::chrono::seconds(20);
    for (int n = 1; n <= kBroadcasts && Clock::now() < end; ++n) {
        const std::string head = "<b n=\"" + std::to_string(n) + "\"";
        message.replace(0, head.size(), head);
        sentAt[size_t(n)] = Clock::now();
        failures += manager.SendToAll(nullptr, message.data(), uint32_t(message.size()), 0);
        sent = n;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stop = true;
    reader.join();
    close(fast);
    deaf.CloseInput();
    sipping.CloseInput();
    const std::string deafResult = deaf.WaitFor("held", kLongMs), sippingResult = sipping.WaitFor("held", kLongMs);
    std::vector<double> delays;
    int missing = 0;
    for (int n = 1; n <= sent; ++n) {
        if (gotAt[size_t(n)] == Clock::time_point{})
            ++missing;
        else
            delays.push_back(std::chrono::duration<double, std::milli>(gotAt[size_t(n)] - sentAt[size_t(n)]).count());
    }
    std::sort(delays.begin(), delays.end());
    char text[320];
    std::snprintf(text, sizeof text,
                  "%d broadcasts, SendToAll counted %ld failures; %zu resets logged; never-reading %s; "
                  "slow-reading %s; fast reader: %d missing, got each after median %.1f ms, 95%% %.1f ms, "
                  "worst %.1f ms",
                  sent.load(), failures, manager.Log().size(), nettest::Field(deafResult, "ended").c_str(),
                  nettest::Field(sippingResult, "ended").c_str(), missing, delays.empty() ? 0 : delays[delays.size() / 2],
                  delays.empty() ? 0 : delays[delays.size() * 95 / 100], delays.empty() ? 0 : delays.back());
    return text;
}

// Twelve clients at a time connect, send 30,000 bytes of a line that never
// ends and close, for 30 s, while a client asks every 250 ms.
std::string HalfLines(nettest::AnsweringVane& manager, const std::string& port)
{
    nettest::LineClients halfline({"halfline", nettest::TestHost(), port, "12", "30"});
    halfline.WaitFor("ready", kLongMs);
    nettest::Pinger pinger(std::stoi(port), std::chrono::milliseconds(250));
    size_t mostConnections = 0;
    std::string result;
    std::thread waiter([&] { result = halfline.WaitFor("halfline", kLongMs); });
    while (result.empty()) {
        mostConnections = std::max(mostConnections, manager.ConnectionCount());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    waiter.join();
    pinger.Stop();
    const auto gone = Clock::now();
    nettest::WaitUntil([&] { return manager.ConnectionCount() == 0; }, kLongMs);
    char text[160];
    std::snprintf(text, sizeof text, "; up to %zu connections at once, all gone %.1f s after the clients stopped; ",
                  mostConnections, Seconds(gone));
    return result + text + std::to_string(manager.Log().size()) + " resets logged; "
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
    std::vector<std::string> only(argv + 1, argv + argc);
    if (const auto it = std::find(only.begin(), only.end(), "listen"); it != only.end()) {
        g_path = 0;
        only.erase(it);
    }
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
    // A thousand that connect again at once when reset: how long a new client waits behind them.
    measure("thousand", {}, [](nettest::AnsweringVane& m, const std::string& p) {
        return EndlessLines(m, p, "1000", "20", 500);
    });
    measure("broadcast", {}, BroadcastToSlowClients);
    measure("halflines", {}, HalfLines);
    return 0;
}
