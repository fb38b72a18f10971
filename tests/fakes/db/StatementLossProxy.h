// StatementLossProxy: a TCP relay to the MariaDB server that loses one statement's reply (or the statement) on request.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace fakes {

// Listens on <host>:3306 and relays every connection to the server at
// <serverHost>:3306, byte for byte. Armed with loseNext, the first query
// (COM_QUERY) that begins with the given text, case aside, is forwarded and
// its reply dropped (Loss::Reply: the server carries it out, the client
// never hears), or not forwarded at all (Loss::Statement). From then on that
// connection stays open and silent towards the client, as a network that cut
// off mid-reply: when the client gives up, the server is not told. Other
// connections go on normally.
class StatementLossProxy {
public:
    enum class Loss { Reply, Statement };

    StatementLossProxy(const std::string &host, const std::string &serverHost)
        : m_host(host), m_serverHost(serverHost) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in a = address(host);
        m_listening = bind(m_listen, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0 && listen(m_listen, 8) == 0;
        m_accepter = std::thread([this] { acceptLoop(); });
    }
    ~StatementLossProxy() {
        m_stop = true;
        m_accepter.join();
        for (std::thread &t : m_relays)
            t.join();
        close(m_listen);
    }
    StatementLossProxy(const StatementLossProxy &) = delete;
    StatementLossProxy &operator=(const StatementLossProxy &) = delete;

    bool listening() const { return m_listening; }
    const std::string &host() const { return m_host; }

    void loseNext(const std::string &statementStart, Loss loss) {
        std::lock_guard lock(m_mutex);
        m_armed = lower(statementStart);
        m_loss = loss;
        m_lost = false;
    }
    // The armed statement has come and its reply (or itself) was lost.
    bool lost() const {
        std::lock_guard lock(m_mutex);
        return m_lost;
    }
    // Commands the clients sent on (queries, database changes: every packet
    // that opens an exchange, COM_QUIT aside), each of which waits for the
    // server's answer; and the connections they opened.
    int commands() const { return m_commands; }
    int connections() const { return m_connections; }
    // New connections are closed at once (the server seems gone); open ones go on.
    void refuseNew(bool refuse) { m_refuse = refuse; }

private:
    static sockaddr_in address(const std::string &host) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(3306);
        inet_pton(AF_INET, host.c_str(), &a.sin_addr);
        return a;
    }
    static std::string lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    }

    void acceptLoop() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (poll(&p, 1, 20) != 1)
                continue;
            const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            if (m_refuse) {
                close(client);
                continue;
            }
            ++m_connections;
            m_relays.emplace_back([this, client] { relay(client); });
        }
    }

    // Whether the client's packet is the armed query; disarms it then.
    bool isArmedQuery(const std::string &packet) {
        if (packet.size() < 5 || packet[4] != 0x03)
            return false;
        std::lock_guard lock(m_mutex);
        if (m_armed.empty() || lower(packet.substr(5, m_armed.size())) != m_armed)
            return false;
        m_armed.clear();
        m_lost = true;
        return true;
    }

    void relay(int client) {
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = address(m_serverHost);
        if (connect(server, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
            close(server);
            close(client);
            return;
        }
        std::string fromClient; // bytes of an unfinished client packet
        bool silent = false;
        bool drop = false; // Loss::Statement: the client's bytes go nowhere either
        char buffer[16384];
        while (!m_stop) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (poll(client >= 0 ? p : p + 1, client >= 0 ? 2 : 1, 20) <= 0)
                continue;
            if (p[1].revents) {
                const ssize_t got = recv(server, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                if (!silent && send(client, buffer, size_t(got), MSG_NOSIGNAL) != got)
                    break;
            }
            if (client >= 0 && p[0].revents) {
                const ssize_t got = recv(client, buffer, sizeof buffer, 0);
                if (got <= 0 && silent) {
                    // A cut network: the server never hears that the client gave up.
                    close(client);
                    client = -1;
                    continue;
                }
                if (got <= 0)
                    break;
                if (drop)
                    continue;
                fromClient.append(buffer, size_t(got));
                // Whole packets: 3 bytes length, 1 byte sequence, payload.
                while (fromClient.size() >= 4) {
                    const size_t length = size_t(uint8_t(fromClient[0])) | size_t(uint8_t(fromClient[1])) << 8
                        | size_t(uint8_t(fromClient[2])) << 16;
                    if (fromClient.size() < 4 + length)
                        break;
                    const std::string packet = fromClient.substr(0, 4 + length);
                    fromClient.erase(0, 4 + length);
                    if (!silent && isArmedQuery(packet)) {
                        silent = true;
                        Loss loss;
                        {
                            std::lock_guard lock(m_mutex);
                            loss = m_loss;
                        }
                        if (loss == Loss::Statement) {
                            drop = true;
                            break;
                        }
                    }
                    if (send(server, packet.data(), packet.size(), MSG_NOSIGNAL) != ssize_t(packet.size()))
                        break;
                    if (packet[3] == 0 && packet.size() > 4 && packet[4] != 0x01)
                        ++m_commands;
                }
            }
        }
        close(server);
        if (client >= 0)
            close(client);
    }

    std::string m_host, m_serverHost;
    int m_listen = -1;
    bool m_listening = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<int> m_commands{0};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::string m_armed;
    Loss m_loss = Loss::Reply;
    bool m_lost = false;
    std::thread m_accepter;
    std::list<std::thread> m_relays; // touched by the accepting thread only, then by the destructor
};

} // namespace fakes
