// LineClients: clients of the socket server: sockets of the test net, and the scripted clients
// (tests/fakes/lineclient) as a process of their own.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/telephony/net/NetTestSupport.h"

extern char** environ;

namespace nettest {

// A client socket from the test net; receiveBuffer > 0 keeps its buffer small.
// Each closed client keeps its port for a minute: tens of thousands of them
// come from 64 addresses of the net, each with its own ports.
inline int ConnectClient(int port, int receiveBuffer = 0)
{
    static std::atomic<unsigned> clients{0};
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0)
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const int late = 1; // the port is chosen at connect, for this destination
    setsockopt(s, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &late, sizeof late);
    const std::string net = TestHost().substr(0, TestHost().rfind('.'));
    const std::string source = net + "." + std::to_string(16 + clients++ % 64);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &a.sin_addr);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    inet_pton(AF_INET, TestHost().c_str(), &a.sin_addr);
    a.sin_port = htons(uint16_t(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// The word after name in a client's result line: "a 1 b 2" -> b = 2.
inline std::string Field(const std::string& line, const std::string& name)
{
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        if (word == name && words >> word)
            return word;
    }
    return {};
}

// Milliseconds until the client's line is answered with "ok"; -1 without
// answer. Broadcasts that came meanwhile are read past. The line ends with
// CR LF, which both listening paths cut at.
inline long long AnswerTime(int client)
{
    const auto start = std::chrono::steady_clock::now();
    if (send(client, "<q/>\r\n", 6, MSG_NOSIGNAL) != 6)
        return -1;
    std::string got;
    std::vector<char> buffer(65536);
    while (got.find("ok\r\n") == std::string::npos) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, kWaitMs) != 1)
            return -1;
        const ssize_t n = recv(client, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return -1;
        got.erase(0, got.size() > 3 ? got.size() - 3 : 0); // an answer may be split between reads
        got.append(buffer.data(), size_t(n));
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// A client of its own that asks every period until it is destroyed, and
// new clients now and then: answer times, and how many went unanswered
// within the generous wait of AnswerTime.
class Pinger {
public:
    Pinger(int port, std::chrono::milliseconds period)
        : m_thread([this, port, period] {
              const int own = ConnectClient(port);
              for (int round = 0; !m_stop; ++round) {
                  Record(own < 0 ? -1 : AnswerTime(own));
                  if (round % 4 == 0) {
                      const int fresh = ConnectClient(port);
                      const long long ms = fresh < 0 ? -1 : AnswerTime(fresh);
                      Record(ms);
                      newWorst = std::max(newWorst.load(), ms);
                      if (fresh >= 0)
                          close(fresh);
                  }
                  std::this_thread::sleep_for(period);
              }
              if (own >= 0)
                  close(own);
          })
    {
    }
    ~Pinger() { Stop(); }
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::atomic<int> asked{0}, unanswered{0};
    std::atomic<long long> worst{0}, newWorst{0};

private:
    void Record(long long ms)
    {
        ++asked;
        if (ms < 0)
            ++unanswered;
        else
            worst = std::max(worst.load(), ms);
    }
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The clients' words come one line each on their standard output; closing
// their standard input ends the idle clients.
class LineClients {
public:
    explicit LineClients(const std::vector<std::string>& args)
    {
        const char* source = std::getenv("ARDENA_SOURCE_DIR");
        std::vector<std::string> argv{"/usr/bin/python3",
                                      std::string(source ? source : ".") + "/tests/fakes/lineclient/line_clients.py"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        int out[2], in[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        if (posix_spawn(&m_pid, raw[0], &actions, nullptr, raw.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(in[0]);
        m_out = out[0];
        m_in = in[1];
    }
    LineClients(const LineClients&) = delete;
    LineClients& operator=(const LineClients&) = delete;
    ~LineClients()
    {
        CloseInput();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }

    bool Started() const { return m_pid > 0; }
    // The next line without its line feed; empty when none came in time.
    std::string ReadLine(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t at = m_pending.find('\n');
            if (at != std::string::npos) {
                std::string line = m_pending.substr(0, at);
                m_pending.erase(0, at + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now()).count();
            pollfd p{m_out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, int(left)) != 1)
                return {};
            char buffer[4096];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                return {};
            m_pending.append(buffer, size_t(n));
        }
    }
    // Reads lines until one starts with the word; that line, or empty.
    std::string WaitFor(const std::string& word, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return {};
            std::string line = ReadLine(int(left));
            if (line.empty() || line.rfind(word, 0) == 0)
                return line;
        }
    }
    void CloseInput()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
    }
    // True when the process ended within the time.
    bool Ended(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_pid > 0) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                break;
            }
            if (std::chrono::steady_clock::now() > end)
                return false;
            usleep(10000);
        }
        return true;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    std::string m_pending;
};

} // namespace nettest
