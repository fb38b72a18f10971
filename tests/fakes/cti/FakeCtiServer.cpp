// FakeCtiServer: one poll loop thread serving every connection, a transcript under a lock.
#include "tests/fakes/cti/FakeCtiServer.h"

#include "tests/fakes/cti/ReferenceDes.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// The raw value between <tag> and </tag>; the client writes tags in upper case.
std::string RawField(const std::string &line, const std::string &tag)
{
    // Looks for the first opening tag, then the first closing tag after it. If either is missing
    // the result is an empty string, so an absent field and an empty one look the same. Example:
    // "<ID>0x00000003</ID>" with tag "ID" gives "0x00000003".
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    const auto from = line.find(open);
    if (from == std::string::npos)
        return {};
    const auto to = line.find(close, from + open.size());
    if (to == std::string::npos)
        return {};
    return line.substr(from + open.size(), to - from - open.size());
}

std::int64_t ParseNumber(const std::string &raw)
{
    // A "0x" or "0X" prefix followed by at least one more character means hexadecimal; anything
    // else is read as decimal. strtoll stops at the first bad character, so text with no digits
    // gives 0. Example: "0x0000000A" and "10" both give 10.
    if (raw.size() > 2 && raw[0] == '0' && (raw[1] == 'x' || raw[1] == 'X'))
        return std::strtoll(raw.c_str() + 2, nullptr, 16);
    return std::strtoll(raw.c_str(), nullptr, 10);
}

std::vector<std::uint8_t> FromHex(const std::string &hex)
{
    std::vector<std::uint8_t> out;
    // Reads two characters at a time. A trailing odd character is dropped, and a pair that is not
    // hex becomes 0, so "A0F" gives the single byte 0xA0.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    return out;
}

std::string DefaultAddress()
{
    // A non-empty ARDENA_TEST_NET supplies the first three parts of the IPv4 address, and the host
    // part is always 7. When it is unset, the server listens on 127.0.0.7.
    const char *net = std::getenv("ARDENA_TEST_NET");
    return std::string(net && *net ? net : "127.0.0") + ".7";
}

} // namespace

std::string FakeCtiServer::Request::Field(const std::string &tag) const
{
    return RawField(line, tag);
}

std::string FakeCtiServer::Number(std::int32_t value)
{
    char buf[16];
    // Prints the 32-bit pattern as eight upper-case hex digits after "0x", so 5 gives "0x00000005"
    // and -1 gives "0xFFFFFFFF". The ten characters and the terminator fit in the buffer.
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<std::uint32_t>(value));
    return buf;
}

std::string FakeCtiServer::Text(const std::string &value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // Only ASCII letters and digits pass through; every other byte becomes %XX in upper case,
        // so "A b" gives "A%20b". The c < 0x80 test keeps a locale's isalnum from letting high
        // bytes through unencoded.
        if (std::isalnum(c) && c < 0x80) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FakeCtiServer::Hex(const std::uint8_t *bytes, std::size_t length)
{
    std::string out;
    char buf[3];
    for (std::size_t i = 0; i < length; ++i) {
        // Writes two upper-case hex digits per byte; the three-byte buffer holds both digits and
        // the terminator. For even-length input this is the inverse of FromHex.
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

// An empty address falls back to DefaultAddress. Port 0 lets the kernel pick a free port, which
// Start then reads back into m_port.
FakeCtiServer::FakeCtiServer(std::string address, std::uint16_t port)
    : m_address(address.empty() ? DefaultAddress() : std::move(address)), m_port(port)
{
}

FakeCtiServer::~FakeCtiServer()
{
    // Stop joins the poll thread before it closes the descriptors, so Run never works on closed
    // sockets.
    Stop();
}

bool FakeCtiServer::Start()
{
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    const int one = 1;
    // SO_REUSEADDR lets a server bind again to a fixed port while old connections on it still
    // linger.
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(m_port);
    if (inet_pton(AF_INET, m_address.c_str(), &addr.sin_addr) != 1 ||
        bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(m_listen, 16) != 0) {
        close(m_listen);
        m_listen = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    // After binding to port 0 the kernel has chosen a port; getsockname reads it back so that
    // m_port holds the real one.
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // The wake pipe is non-blocking, so Wake never blocks on a full pipe and Run's drain loop
    // stops once the pipe is empty.
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // m_stop is cleared before the thread starts, so a server that was stopped can be started
    // again.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void FakeCtiServer::Stop()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // m_stop is set under the lock that Run checks it under, and Wake then breaks Run out
            // of poll at once instead of after up to a second.
            m_stop = true;
        }
        Wake();
        m_thread.join();
    }
    // Each descriptor is set to -1 after closing, so a second Stop, such as the destructor's after
    // an explicit one, closes nothing twice.
    for (int *fd : {&m_listen, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

void FakeCtiServer::Wake()
{
    if (m_wake[1] >= 0) {
        const char c = 1;
        // A single byte is enough to make Run's poll return. The write result is ignored because a
        // full pipe already means a wake-up is pending.
        [[maybe_unused]] auto n = write(m_wake[1], &c, 1);
    }
}

void FakeCtiServer::Run()
{
    for (;;) {
        // Index 0 is the listening socket and index 1 the wake pipe; clients follow from index 2,
        // and the code after poll relies on this order.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        int timeout = 1000;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_stop)
                break;
            // What was pushed before a drop goes out before it.
            for (const std::string &bytes : m_outbox)
                for (Client &c : m_clients)
                    Send(c.fd, bytes);
            m_outbox.clear();
            // Pace sends any delayed answers that are due and pumps the flood buffers. It returns
            // how long poll may sleep: the time until the next delayed answer, capped at 1000 ms.
            timeout = Pace();
            if (m_dropAll) {
                for (Client &c : m_clients)
                    close(c.fd);
                m_clients.clear();
                m_dropAll = false;
                // Wakes DropConnections, which waits on m_changed until m_dropAll is false again.
                m_changed.notify_all();
            }
            for (const Client &c : m_clients)
                fds.push_back({c.fd, short(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
        }
        // A failed poll, such as one interrupted by a signal, just starts the next turn, which
        // rebuilds the descriptor set.
        if (poll(fds.data(), fds.size(), timeout) < 0)
            continue;
        if (fds[1].revents) {
            // Every pending wake byte is read, so the next poll does not return again for wake-ups
            // already handled.
            char drain[64];
            while (read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // Only readable, hang-up or error events lead to a read. A client that is merely
            // writable is flushed by Pace on the next turn.
            if (!(fds[i].revents & ~POLLOUT))
                continue;
            std::unique_lock<std::mutex> lock(m_lock);
            // The client is found again by descriptor because the list may have changed while poll
            // ran without the lock.
            for (auto it = m_clients.begin(); it != m_clients.end(); ++it) {
                if (it->fd != fds[i].fd)
                    continue;
                if (!ReadFrom(*it)) {
                    close(it->fd);
                    // The loop breaks right after erase, since the iterator is no longer valid.
                    m_clients.erase(it);
                    m_changed.notify_all();
                }
                break;
            }
        }
        // After the reads: a close that came first is counted first.
        if (fds[0].revents & POLLIN)
            Accept();
    }
    // On the way out, only client sockets are closed here; the listening socket and the pipe are
    // left to Stop.
    std::lock_guard<std::mutex> lock(m_lock);
    for (Client &c : m_clients)
        close(c.fd);
    m_clients.clear();
}

void FakeCtiServer::Accept()
{
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const int one = 1;
    // TCP_NODELAY makes each short reply line go out at once instead of waiting to be merged with
    // later bytes.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard<std::mutex> lock(m_lock);
    // Connection numbers start at 1 and count every accept. m_maxOpen keeps the highest number of
    // connections open at the same time.
    m_clients.push_back({fd, ++m_accepted, {}, {}, 0});
    m_maxOpen = std::max(m_maxOpen, static_cast<int>(m_clients.size()));
    m_changed.notify_all();
}

// Called under the lock; false when the connection ended or is to be dropped.
bool FakeCtiServer::ReadFrom(Client &client)
{
    char buf[65536];
    // One recv per readiness event. A partial line stays in client.buffer until a later call
    // completes it.
    const ssize_t n = recv(client.fd, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    client.buffer.append(buf, static_cast<std::size_t>(n));
    std::size_t end;
    while ((end = client.buffer.find("\r\n")) != std::string::npos) {
        const std::string line = client.buffer.substr(0, end);
        client.buffer.erase(0, end + 2);
        if (line.empty())
            continue;
        const std::string name = RawField(line, "REQUEST");
        Handle(client, line);
        // The matching request is still answered first; the drop happens only once because
        // m_dropAfter is cleared.
        if (!m_dropAfter.empty() && name == m_dropAfter) {
            m_dropAfter.clear();
            return false;
        }
    }
    return true;
}

void FakeCtiServer::Handle(Client &client, const std::string &line)
{
    // Each request joins the transcript before it is answered, so ignored requests are recorded
    // too.
    Request request{line, RawField(line, "REQUEST"), RawField(line, "ID"), client.number};
    m_requests.push_back(request);
    m_changed.notify_all();
    std::optional<Fields> answer;
    const auto scripted = m_script.find(request.name);
    // A scripted handler replaces the default answer; a handler that returns an empty optional
    // means no reply is sent.
    if (scripted != m_script.end())
        answer = scripted->second(request);
    else
        answer = DefaultAnswer(request);
    if (!answer)
        return;
    // Bytes set by Precede go out just before this one reply and are then forgotten.
    const auto before = m_precede.find(request.name);
    if (before != m_precede.end()) {
        Answer(client, before->second);
        m_precede.erase(before);
    }
    std::string reply = "<CTICMD><RESPONSE>" + request.name + "</RESPONSE>";
    for (const auto &[tag, value] : *answer)
        reply += "<" + tag + ">" + value + "</" + tag + ">";
    // With decimal ids, an id such as "0x0000000A" is echoed as "10"; otherwise the raw text comes
    // back unchanged.
    const std::string id =
        m_decimalIds ? std::to_string(ParseNumber(request.rawId)) : request.rawId;
    reply += "<ID>" + id + "</ID></CTICMD>\r\n";
    Answer(client, reply);
}

void FakeCtiServer::Answer(Client &client, const std::string &bytes)
{
    // Handle runs on the poll thread, so the next turn's Pace picks up the queued answer once its
    // due time has passed.
    if (m_answerDelayMs > 0)
        m_delayed.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(m_answerDelayMs),
                             client.fd, bytes});
    else
        Send(client.fd, bytes);
}

void FakeCtiServer::Send(int fd, const std::string &bytes)
{
    // While flooding, a reply joins the client's out buffer behind the queued flood lines, which
    // keeps the byte order. Otherwise it is written at once with blocking sends.
    if (!m_flooding) {
        SendTo(fd, bytes);
        return;
    }
    for (Client &c : m_clients)
        if (c.fd == fd)
            c.out += bytes;
}

int FakeCtiServer::Pace()
{
    const auto now = std::chrono::steady_clock::now();
    std::size_t due = 0;
    // Only the leading run of due entries is taken. An entry that is due may still wait behind an
    // earlier one that is not.
    while (due < m_delayed.size() && m_delayed[due].due <= now)
        ++due;
    for (std::size_t i = 0; i < due; ++i) {
        const int fd = m_delayed[i].fd;
        if (std::any_of(m_clients.begin(), m_clients.end(), [fd](const Client &c) { return c.fd == fd; }))
            Send(fd, m_delayed[i].bytes); // not to a connection that has gone meanwhile
    }
    // Due entries are removed whether they were sent or their connection had already gone.
    m_delayed.erase(m_delayed.begin(), m_delayed.begin() + std::ptrdiff_t(due));
    bool buffered = false;
    for (Client &c : m_clients) {
        const auto topUp = [&] {
            // Refills the buffer to at least 64 KiB. c.flooded numbers this connection's lines,
            // and m_floodedBy keeps that count after the connection closes.
            while (m_flood && c.out.size() < 64 * 1024) {
                c.out += m_flood(c.flooded++);
                m_floodedBy[c.number] = c.flooded;
            }
        };
        // Up to 1 MiB a round, so that requests are still read between; a
        // flood always leaves some behind, and so waits for POLLOUT.
        for (int round = 0; round < 16; ++round) {
            topUp();
            // MSG_DONTWAIT makes a full socket end the round instead of stalling the loop that
            // every connection shares.
            const ssize_t n = c.out.empty() ? 0 : send(c.fd, c.out.data(), c.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n <= 0)
                break;
            c.out.erase(0, std::size_t(n));
        }
        topUp();
        buffered = buffered || !c.out.empty();
    }
    // Flooding mode ends only when no flood is set, no bytes are buffered and no answers wait;
    // until then Send keeps going through the buffers.
    if (!m_flood && !buffered && m_delayed.empty())
        m_flooding = false;
    if (m_delayed.empty())
        return 1000;
    // Example: an answer due in 250.3 ms gives 251; one already overdue gives 0; one due in more
    // than a second gives 1000.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_delayed.front().due - now);
    return int(std::clamp<std::int64_t>(left.count(), 0, 1000));
}

std::optional<FakeCtiServer::Fields> FakeCtiServer::DefaultAnswer(const Request &request)
{
    if (request.name == "GETSERVERVERSION") {
        // A challenge fixed by SetChallenge is reused; otherwise each GETSERVERVERSION draws 16
        // new random bytes, and SETCLIENTAUTH checks against the latest one.
        m_challenge = m_fixedChallenge;
        if (m_challenge.empty()) {
            std::random_device rd;
            for (int i = 0; i < 16; ++i)
                m_challenge.push_back(static_cast<std::uint8_t>(rd()));
        }
        return Fields{{"VERSION", Number(5)},
                      {"SERVERAUTH", Hex(m_challenge.data(), m_challenge.size())},
                      {"REPLY", Number(0)}};
    }
    if (request.name == "SETCLIENTAUTH") {
        bool ok = true;
        // Without a key, every SETCLIENTAUTH succeeds. The challenge is resized to 16 bytes, so it
        // is all zero if no GETSERVERVERSION came first.
        if (m_authKey) {
            std::vector<std::uint8_t> challenge = m_challenge;
            challenge.resize(16, 0);
            ok = FromHex(request.Field("CLIENTAUTH")) ==
                 ReferenceDes::Encrypt2(m_authKey->data(), challenge.data());
        }
        return Fields{{"REPLY", Number(ok ? 0 : 1)}};
    }
    if (request.name == "NUMLINES")
        return Fields{{"NUMLINES", Number(static_cast<std::int32_t>(m_lines.size()))}};
    if (request.name == "LINEDETAILS") {
        const auto index = ParseNumber(request.Field("INDEX"));
        // An index out of range gets an error reply and no line fields.
        if (index < 0 || index >= static_cast<std::int64_t>(m_lines.size()))
            return Fields{{"REPLY", Number(static_cast<std::int32_t>(0x80000049u))}};
        const Line &l = m_lines[static_cast<std::size_t>(index)];
        return Fields{{"LINEID", Number(l.id)},           {"LINENAME", Text(l.name)},
                      {"DISPLAYNAME", Text(l.displayName)}, {"PICKUPNUMBER", Text(l.pickupNumber)},
                      {"ACCESS", Number(l.access)},         {"REPLY", Number(l.detailsReply)}};
    }
    // Any other request gets REPLY 0.
    return Fields{{"REPLY", Number(0)}};
}

void FakeCtiServer::SendTo(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Loops until every byte is sent and stops silently on an error or a closed peer.
        // MSG_NOSIGNAL avoids a SIGPIPE.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// ---- script ----

void FakeCtiServer::SetLines(std::vector<Line> lines)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines = std::move(lines);
}

void FakeCtiServer::Script(const std::string &request, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // There is one handler per request name; a later call replaces the earlier one.
    m_script[request] = std::move(handler);
}

void FakeCtiServer::Reply(const std::string &request, Fields fields)
{
    // The fields are copied into the handler, so every matching request gets the same answer.
    Script(request, [fields](const Request &) { return std::optional<Fields>(fields); });
}

void FakeCtiServer::Ignore(const std::string &request)
{
    // The request is recorded but never answered.
    Script(request, [](const Request &) { return std::optional<Fields>(); });
}

void FakeCtiServer::Unscript(const std::string &request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_script.erase(request);
}

void FakeCtiServer::CheckClientAuth(const std::uint8_t key[16])
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Reads exactly 16 bytes from key.
    m_authKey = std::vector<std::uint8_t>(key, key + 16);
}

void FakeCtiServer::SetChallenge(const std::uint8_t challenge[16])
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_fixedChallenge.assign(challenge, challenge + 16);
}

void FakeCtiServer::SetDecimalIds(bool decimal)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_decimalIds = decimal;
}

// ---- events and faults ----

std::string FakeCtiServer::EventLine(const std::string &event, const Fields &fields)
{
    // Uses the same framing as a reply, but with an EVENT tag and no ID.
    std::string line = "<CTICMD><EVENT>" + event + "</EVENT>";
    for (const auto &[tag, value] : fields)
        line += "<" + tag + ">" + value + "</" + tag + ">";
    return line + "</CTICMD>\r\n";
}

void FakeCtiServer::PushEvent(const std::string &event, const Fields &fields)
{
    PushRaw(EventLine(event, fields));
}

void FakeCtiServer::Precede(const std::string &request, std::string bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_precede[request] = std::move(bytes);
}

void FakeCtiServer::PushRaw(const std::string &bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Run sends the outbox to the clients connected on its next turn; a client that connects
        // later gets none of it.
        m_outbox.push_back(bytes);
    }
    Wake();
}

void FakeCtiServer::DropConnections()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_dropAll = true;
    }
    Wake();
    std::unique_lock<std::mutex> lock(m_lock);
    // Waits at most five seconds for Run to close the connections, and returns either way.
    m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return !m_dropAll; });
}

void FakeCtiServer::DropAfter(const std::string &request)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dropAfter = request;
}

int FakeCtiServer::ConnectionCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_clients.size());
}

int FakeCtiServer::AcceptedCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_accepted;
}

int FakeCtiServer::MaxConnections() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_maxOpen;
}

// ---- flood and pace ----

void FakeCtiServer::Flood(std::function<std::string(std::uint64_t)> line)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_flood = std::move(line);
        // Setting m_flooding makes later replies queue behind the flood, while Pace produces and
        // sends the lines.
        m_flooding = true;
    }
    Wake();
}

void FakeCtiServer::StopFlood()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Lines already buffered still drain, and Pace ends flooding mode once they are gone.
    m_flood = nullptr;
}

std::uint64_t FakeCtiServer::FloodLines(int connection) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_floodedBy.find(connection);
    // Returns zero for a connection that never got flood lines.
    return it == m_floodedBy.end() ? 0 : it->second;
}

void FakeCtiServer::SetAnswerDelay(int ms)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only answers queued after this call are delayed by the new value.
    m_answerDelayMs = ms;
}

// ---- transcript ----

std::vector<FakeCtiServer::Request> FakeCtiServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

std::vector<std::string> FakeCtiServer::RequestNames() const
{
    std::vector<std::string> names;
    // Requests copies the transcript under the lock, and the names are collected from that copy.
    for (const Request &r : Requests())
        names.push_back(r.name);
    return names;
}

std::vector<std::string> FakeCtiServer::Lines() const
{
    std::vector<std::string> lines;
    for (const Request &r : Requests())
        lines.push_back(r.line);
    return lines;
}

bool FakeCtiServer::WaitForLines(std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_requests.size() >= n; });
}

bool FakeCtiServer::WaitForConnections(int n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The test is equality, so it can also wait for connections to fall to n after drops.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return static_cast<int>(m_clients.size()) == n; });
}

void FakeCtiServer::ClearTranscript()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.clear();
    // The peak restarts from the connections open now.
    m_maxOpen = static_cast<int>(m_clients.size());
}
