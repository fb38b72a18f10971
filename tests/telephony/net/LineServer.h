// LineServer: a line server on the library's socket server, one framing per served connection.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <list>
#include <mutex>
#include <unordered_map>
#include <string>
#include <thread>
#include <vector>

#include "telephony/net/VaneFraming.h"
#include "tests/telephony/net/NetTestSupport.h"

namespace nettest {

// Answers every line with "ok", except the numbered lines of a flooding
// client (<l c="CLIENT" n="NUMBER" .../>), which it takes in a given time
// each and checks: numbered up by one from 1, one client per connection.
class AnsweringFraming : public VaneFraming {
public:
    explicit AnsweringFraming(std::chrono::microseconds perLine, std::function<void(AnsweringFraming*)> onGone = {})
        : m_perLine(perLine), m_onGone(std::move(onGone))
    {
        SetMode(ModeText);
    }
    void OnTextLine(const char* text, uint32_t length) override
    {
        const std::string line(text, length);
        if (line.rfind("<l c=\"", 0) != 0) {
            ++lines;
            SendLine("ok\r\n", 0);
            return;
        }
        if (m_perLine.count() > 0)
            std::this_thread::sleep_for(m_perLine);
        const long client = std::atol(line.c_str() + 6);
        const size_t n = line.find(" n=\"");
        const long number = n == std::string::npos ? -1 : std::atol(line.c_str() + n + 4);
        if (flooded == 0)
            floodClient = client;
        if (client != floodClient || number != flooded + 1)
            floodInOrder = false;
        flooded = number;
    }
    void OnDisconnected() override
    {
        VaneFraming::OnDisconnected();
        gone = true;
        if (m_onGone)
            m_onGone(this); // the caller holds a reference of its own
    }
    std::atomic<int> lines{0};
    std::atomic<bool> gone{false};
    // The flood: its client, the last number taken, and whether all came in order.
    std::atomic<long> floodClient{-1}, flooded{0};
    std::atomic<bool> floodInOrder{true};

private:
    const std::chrono::microseconds m_perLine;
    const std::function<void(AnsweringFraming*)> m_onGone;
};

class AnsweringVane : public TestVane {
public:
    explicit AnsweringVane(std::chrono::microseconds perLine = {}) : m_perLine(perLine) {}
    ~AnsweringVane() override
    {
        VaneExit(nullptr);
        for (VaneFraming* f : framings)
            Release(f);
    }
    // A framing whose connection went without a flood is let go at once, as
    // a server's notify objects go with their connections, so that
    // thousands of short connections leave nothing behind.
    VaneNotify* NewNotify() override
    {
        auto* framing = new AnsweringFraming(m_perLine, [this](AnsweringFraming* f) { Gone(f); });
        AddRef(framing);
        std::lock_guard lock(m_mutex);
        m_where[framing] = framings.insert(framings.end(), framing);
        ++m_made;
        return framing;
    }
    AnsweringFraming* Framing(size_t i)
    {
        std::lock_guard lock(m_mutex);
        return i < framings.size() ? *std::next(framings.begin(), long(i)) : nullptr;
    }
    // The framing that took the flood of this client, or none.
    AnsweringFraming* FloodOf(long client)
    {
        std::lock_guard lock(m_mutex);
        for (AnsweringFraming* f : framings) {
            if (f->flooded > 0 && f->floodClient == client)
                return f;
        }
        return nullptr;
    }
    // How many framings were made: one per served connection.
    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_made;
    }
    int Lines()
    {
        std::lock_guard lock(m_mutex);
        int n = m_goneLines;
        for (AnsweringFraming* f : framings)
            n += f->lines;
        return n;
    }
    // The socket server's log lines.
    void LogTrace(const char* category, const char* format, ...) override
    {
        if (std::strcmp(category, "VaneSocketServer") != 0 && std::strcmp(category, "VaneListen") != 0)
            return;
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::lock_guard lock(m_mutex);
        m_log.emplace_back(text);
    }
    std::vector<std::string> Log()
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

private:
    void Gone(AnsweringFraming* framing)
    {
        {
            std::lock_guard lock(m_mutex);
            const auto at = m_where.find(framing);
            if (framing->flooded > 0 || at == m_where.end())
                return;
            m_goneLines += framing->lines;
            framings.erase(at->second);
            m_where.erase(at);
        }
        Release(framing);
    }
    const std::chrono::microseconds m_perLine;
    std::list<AnsweringFraming*> framings;
    std::unordered_map<AnsweringFraming*, std::list<AnsweringFraming*>::iterator> m_where;
    size_t m_made = 0;
    int m_goneLines = 0;
    std::vector<std::string> m_log;
    std::mutex m_mutex;
};

// Sends a numbered line of 256 KiB (<b n="NUMBER" ...) to every served
// client each 20 ms until it is destroyed; failures counts what SendToAll
// reported.
class Broadcaster {
public:
    explicit Broadcaster(Vane& manager, size_t bytes = 256 * 1024)
        : m_thread([this, &manager, bytes] {
              std::string message(bytes, 'b');
              message.back() = '\n';
              for (int n = 1; !m_stop; ++n) {
                  const std::string head = "<b n=\"" + std::to_string(n) + "\"";
                  message.replace(0, head.size(), head);
                  failures += manager.SendToAll(nullptr, message.data(), uint32_t(message.size()), 0);
                  sent = n;
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~Broadcaster()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> sent{0};
    std::atomic<long> failures{0};

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace nettest
