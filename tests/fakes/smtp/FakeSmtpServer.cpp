// A scripted SMTP server for the dialogue's error paths; records what the client sends.
#include "tests/fakes/smtp/FakeSmtpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fakes {

namespace {

// One CR LF line from fd into line; false on close, silence past the stop flag, or error.
bool readLine(int fd, QByteArray &buffer, QByteArray &line, const std::atomic<bool> &stop)
{
    // Cuts the first CR LF line out of buffer and keeps the rest there for the next call, so the
    // same buffer must be passed for the whole connection; for example "EHLO a\r\nMAIL" gives line
    // "EHLO a" and leaves "MAIL".
    for (;;) {
        const qsizetype at = buffer.indexOf("\r\n");
        if (at >= 0) {
            line = buffer.left(at);
            buffer.remove(0, at + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        // The 20 ms timeout lets the stop flag be seen; stop is checked even when data arrived, so
        // a stopping server ends the read with bytes still queued.
        const int r = ::poll(&p, 1, 20);
        if (stop)
            return false;
        if (r <= 0)
            continue;
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero means the client closed its side, a negative value an error; both end the line
        // reading.
        if (n <= 0)
            return false;
        buffer.append(chunk, int(n));
    }
}

} // namespace

FakeSmtpServer::FakeSmtpServer(const QString &address, int port, Scenario scenario) : m_scenario(scenario)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // These four scenarios read the message slowly or not at all, so a small buffer makes the
    // client's sends block early.
    if (scenario == Scenario::StallInData || scenario == Scenario::StallThenTake || scenario == Scenario::TrickleInData
        || scenario == Scenario::SlowLinkInData) {
        // Accepted sockets inherit it: the system holds little of what the client sends.
        int size = 16384;
        setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(quint16(port));
    inet_pton(AF_INET, address.toLatin1().constData(), &sa.sin_addr);
    // With port 0 the system picks a free port, which getsockname reads back just below.
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("fake SMTP cannot listen on " + address.toStdString());
    socklen_t len = sizeof sa;
    getsockname(m_listen, reinterpret_cast<sockaddr *>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    // The thread starts last, once the socket listens and m_port is set.
    m_thread = std::thread([this] { serve(); });
}

FakeSmtpServer::~FakeSmtpServer()
{
    // Every wait on the server thread polls or sleeps in short steps and checks m_stop, which lets
    // join return.
    m_stop = true;
    m_thread.join();
    ::close(m_listen);
}

QStringList FakeSmtpServer::transcript() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // Returns a copy taken under the lock, because the server thread appends while tests read.
    return m_transcript;
}

QList<QByteArray> FakeSmtpServer::messages() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_messages;
}

void FakeSmtpServer::setBeforeGreeting(std::function<void()> hook)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_beforeGreeting = std::move(hook);
}

void FakeSmtpServer::record(const QString &line)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_transcript << line;
}

void FakeSmtpServer::serve()
{
    // Clients are served one at a time; a second one waits in the listen backlog until the current
    // session ends.
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // m_connections rises before the session and m_ended after the socket is closed, so a test
        // can wait for ended() to reach connections().
        ++m_connections;
        // Published so say() and endClient() on another thread reach the current client; reset
        // before the close.
        m_client = fd;
        session(fd);
        m_client = -1;
        ::close(fd);
        ++m_ended;
    }
}

void FakeSmtpServer::say(const QByteArray &bytes)
{
    const int fd = m_client;
    if (fd >= 0)
        ::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
}

void FakeSmtpServer::endClient()
{
    const int fd = m_client;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void FakeSmtpServer::reply(int fd, const QByteArray &text)
{
    // Every scenario but SplitReplies writes the whole reply in one send.
    if (m_scenario != Scenario::SplitReplies) {
        ::send(fd, text.constData(), text.size(), MSG_NOSIGNAL);
        return;
    }
    // Each line in pieces of three bytes, with a pause the client can see.
    int one = 1;
    // Without Nagle's algorithm each piece leaves as a segment of its own; "220 ready\r\n" (11
    // bytes) goes as 3, 3, 3 and 2 bytes, each followed by 5 ms.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (qsizetype i = 0; i < text.size(); i += 3) {
        ::send(fd, text.constData() + i, std::min<qsizetype>(3, text.size() - i), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void FakeSmtpServer::flood(int fd, const QByteArray &piece)
{
    // Repeats the piece to about 16 KiB per send: a 25-byte piece gives 655 copies, 16375 bytes; a
    // piece longer than 16384 bytes is sent once per send.
    const QByteArray block = piece.repeated(std::max<qsizetype>(1, 16384 / piece.size()));
    while (!m_stop) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        // EAGAIN only means the client's window is full, so the loop polls again; any other error
        // ends the flood.
        if (::send(fd, block.constData(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN)
            return;
    }
}

bool FakeSmtpServer::takeFirstPiece(int fd, QByteArray &buffer)
{
    char chunk[4096];
    // The buffer may already hold message bytes left by readLine; reading stops once it holds at
    // least 20000 bytes.
    while (buffer.size() < 20000 && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, int(n));
    }
    record(QStringLiteral("(stopped reading)"));
    return true;
}

void FakeSmtpServer::awaitWholeMessage(int fd)
{
    // MSG_PEEK leaves every byte queued, which is what makes the later close a reset; only the
    // first 1 MiB queued is searched for the end.
    QByteArray peek(1 << 20, '\0');
    while (!m_stop) {
        const ssize_t n = ::recv(fd, peek.data(), size_t(peek.size()), MSG_PEEK | MSG_DONTWAIT);
        if (n == 0 || (n > 0 && QByteArrayView(peek.constData(), n).contains("\r\n.\r\n")))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void FakeSmtpServer::resumeReading() { m_resume = true; }

void FakeSmtpServer::stall(int fd, QByteArray &buffer)
{
    if (!takeFirstPiece(fd, buffer))
        return;
    // The peer's close shows without reading what is still queued.
    while (!m_stop) {
        // POLLIN would be ready at once because of the unread bytes, so only POLLRDHUP tells when
        // the client hangs up.
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, 20) > 0)
            return;
    }
}

void FakeSmtpServer::trickle(int fd, QByteArray &buffer, int step)
{
    // Each recv takes at most step bytes and then sleeps 100 ms: 80 bytes gives about 800 bytes a
    // second, 3200 about 32000.
    QByteArray chunk(step, '\0');
    while (!buffer.contains("\r\n.\r\n") && !m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = ::recv(fd, chunk.data(), size_t(step), 0);
        if (n <= 0)
            return;
        buffer.append(chunk.constData(), int(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void FakeSmtpServer::recordWhatFollows(int fd)
{
    // The client's next bytes, whatever they are (a TLS hello or a line in clear).
    pollfd p{fd, POLLIN, 0};
    // Waits up to 10 seconds, in 20 ms polls, for the client to send anything; the loop has no
    // body.
    for (int waited = 0; waited < 10000 && !m_stop && ::poll(&p, 1, 20) == 0; waited += 20) {
    }
    char bytes[4096];
    // Non-blocking, so nothing is recorded when the wait ran out or the client closed.
    const ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n > 0)
        record(QString::fromLatin1(bytes, n));
}

void FakeSmtpServer::session(int fd)
{
    std::function<void()> beforeGreeting;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The hook is copied under the lock and run outside it, so it may itself call transcript()
        // or messages().
        beforeGreeting = m_beforeGreeting;
    }
    if (beforeGreeting)
        beforeGreeting();
    if (m_scenario == Scenario::Silent) {
        QByteArray buffer, line;
        // Never greets; records each line until the client closes or the server stops.
        while (readLine(fd, buffer, line, m_stop))
            record(QString::fromLatin1(line));
        return;
    }
    if (m_scenario == Scenario::FloodNoLineEnd) {
        flood(fd, "220 fake.test without end ");
        return;
    }
    reply(fd, m_scenario == Scenario::SplitReplies ? "220-fake.test ESMTP\r\n220 ready\r\n" : "220 fake.test ESMTP ready\r\n");
    if (m_scenario == Scenario::FloodAfterGreeting) {
        flood(fd, "250 fake.test says more\r\n");
        return;
    }
    QByteArray buffer, line;
    // 0: no AUTH under way; after AUTH it is 1 and the next line is the user name (prompt again,
    // step 2), and the line after it the password, which ends the exchange and resets it to 0.
    int authStep = 0;
    while (readLine(fd, buffer, line, m_stop)) {
        const QString text = QString::fromLatin1(line);
        record(text);
        // The first word, upper-cased: "mail FROM:<a>" gives "MAIL", and a line without a space
        // gives the whole line.
        const QString verb = text.section(u' ', 0, 0).toUpper();
        if (authStep > 0) {
            // Both AUTH lines are recorded like commands but never treated as verbs.
            if (authStep++ == 1) {
                reply(fd, "334 UGFzc3dvcmQ6\r\n");
            } else {
                authStep = 0;
                // AuthSilent sends nothing and simply reads the next line.
                if (m_scenario == Scenario::AuthRefused)
                    reply(fd, "535 5.7.8 Authentication credentials invalid\r\n");
                else if (m_scenario != Scenario::AuthSilent)
                    reply(fd, "235 2.7.0 Authentication successful\r\n");
            }
        } else if (verb == u"EHLO" && m_scenario == Scenario::FloodEhlo) {
            flood(fd, "250-fake.test has more to say\r\n");
            return;
        } else if (verb == u"EHLO" && m_scenario == Scenario::PromptUnasked) {
            reply(fd, "334 VXNlcm5hbWU6\r\n");
            // The session ends after recording the client's answer to the unasked prompt.
            recordWhatFollows(fd);
            return;
        } else if (verb == u"EHLO" && m_scenario == Scenario::PromptAfterEhlo) {
            reply(fd, "250-fake.test greets you\r\n250-AUTH LOGIN\r\n250 HELP\r\n334 VXNlcm5hbWU6\r\n");
        } else if (verb == u"EHLO" && m_scenario == Scenario::FloodAfterEhlo) {
            reply(fd, "250-fake.test greets you\r\n250-AUTH LOGIN\r\n250 HELP\r\n");
            flood(fd, "250 fake.test says more\r\n");
            return;
        } else if (verb == u"EHLO" && m_scenario == Scenario::NoEhlo) {
            reply(fd, "502 5.5.1 Unrecognized command\r\n");
        } else if (verb == u"EHLO") {
            // STARTTLS is offered only in the three scenarios that answer it.
            const bool tls = m_scenario == Scenario::StartTlsRefused || m_scenario == Scenario::StartTlsGarbage
                             || m_scenario == Scenario::StartTlsInjected;
            reply(fd, QByteArray("250-fake.test greets you\r\n250-SIZE 10240000\r\n250-8BITMIME\r\n")
                          + (tls ? "250-STARTTLS\r\n" : "") + "250-AUTH LOGIN\r\n250 HELP\r\n");
        } else if (verb == u"STARTTLS" && m_scenario == Scenario::StartTlsRefused) {
            reply(fd, "454 4.7.0 TLS not available\r\n");
        } else if (verb == u"STARTTLS" && m_scenario == Scenario::StartTlsInjected) {
            // What a man in the middle adds behind the go-ahead, in one write.
            reply(fd, "220 2.0.0 Ready to start TLS\r\n334 VXNlcm5hbWU6\r\n");
            // The client's next bytes, recorded before the cleartext that is no TLS record.
            recordWhatFollows(fd);
            reply(fd, "this is not a TLS record\r\n");
            return;
        } else if (verb == u"STARTTLS" && m_scenario == Scenario::StartTlsGarbage) {
            reply(fd, "220 2.0.0 Ready to start TLS\r\n");
            // The session goes on, so whatever the client sends next is parsed as a command.
            reply(fd, "this is not a TLS record\r\n");
        } else if (verb == u"HELO") {
            reply(fd, "250 fake.test\r\n");
        } else if (verb == u"AUTH" && m_scenario == Scenario::PromptFlood) {
            flood(fd, "334 VXNlcm5hbWU6\r\n");
            return;
        } else if (verb == u"AUTH") {
            authStep = 1;
            reply(fd, "334 VXNlcm5hbWU6\r\n");
        } else if (verb == u"MAIL") {
            if (m_scenario == Scenario::RefuseMailFrom)
                reply(fd, "550 5.7.1 Sender refused\r\n");
            else if (m_scenario == Scenario::RefuseMailFromUtf8)
                reply(fd, "550 5.7.1 Absender abgelehnt: Gr\xc3\xbc\xc3\x9f" "e\r\n");
            else if (m_scenario == Scenario::RefuseMailFromLong) {
                QByteArray lines;
                for (int i = 1; i < 60; ++i)
                    lines += "550-5.7.1 Line " + QByteArray::number(i) + " of why the sender is refused here\r\n";
                reply(fd, lines + "550 5.7.1 Line 60: sender refused\r\n");
            } else if (m_scenario == Scenario::RefuseMailFromLongWord) {
                reply(fd, "550 5.7.1 Sender refused, see https://policy.fake.test/" + QByteArray(370, 'a') + "/end\r\n");
            } else if (m_scenario == Scenario::RefuseMailFromLatin)
                reply(fd, "550 5.7.1 Absender abgelehnt: Gr\xfc\xdf" "e\r\n");
            else if (m_scenario != Scenario::SilentAtMail)
                reply(fd, "250 2.1.0 OK\r\n");
        } else if (verb == u"RCPT") {
            // Every recipient is accepted in every scenario.
            reply(fd, "250 2.1.5 OK\r\n");
        } else if (verb == u"DATA") {
            if (m_scenario == Scenario::CloseAtData)
                return;
            reply(fd, "354 End data with <CR><LF>.<CR><LF>\r\n");
            if (m_scenario == Scenario::StallInData) {
                stall(fd, buffer);
                return;
            }
            if (m_scenario == Scenario::ResetInData) {
                // Closed with most of the message unread: the system resets the
                // connection, and nothing of the message is stored.
                awaitWholeMessage(fd);
                char piece[64];
                ::recv(fd, piece, sizeof piece, 0);
                return;
            }
            if (m_scenario == Scenario::TrickleInData || m_scenario == Scenario::SlowLinkInData)
                trickle(fd, buffer, m_scenario == Scenario::TrickleInData ? 80 : 3200);
            if (m_scenario == Scenario::StallThenTake) {
                if (!takeFirstPiece(fd, buffer))
                    return;
                // Waits for resumeReading() or the stop; the loop below then reads the rest of the
                // message.
                while (!m_resume && !m_stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Only a message that ended with "." is taken.
            QByteArray message;
            bool ended = false;
            // Lines are stored as received plus CR LF; a line that starts with a dot keeps it, and
            // only a line of exactly "." ends the message.
            while (readLine(fd, buffer, line, m_stop)) {
                if (line == ".") {
                    ended = true;
                    break;
                }
                message += line + "\r\n";
                // Returns after storing the first line, before the message is complete.
                if (m_scenario == Scenario::DropDuringData)
                    return;
            }
            // A client that closed before "." leaves nothing in messages().
            if (!ended)
                return;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_messages << message;
            }
            if (m_scenario == Scenario::CloseAfterMessage)
                return;
            if (m_scenario == Scenario::SilentAfterMessage) {
                while (readLine(fd, buffer, line, m_stop))
                    record(QString::fromLatin1(line));
                return;
            }
            if (m_scenario == Scenario::OddFinalReply) {
                reply(fd, "xyz queued maybe\r\n");
                // continue keeps the session reading commands after the odd reply.
                continue;
            }
            if (m_scenario == Scenario::GoAheadFinalReply) {
                reply(fd, "354 go ahead\r\n");
                continue;
            }
            if (m_scenario == Scenario::RefuseMessage) {
                reply(fd, "554 5.7.1 Message refused\r\n");
                continue;
            }
            if (m_scenario == Scenario::FloodAsFinalReply) {
                flood(fd, "250-fake.test has more to say about it\r\n");
                return;
            }
            if (m_scenario == Scenario::FloodAfterMessage) {
                // The acceptance and the first reply too many in one read.
                reply(fd, "250 2.0.0 queued\r\n250 fake.test says more\r\n");
                flood(fd, "250 fake.test says more\r\n");
                return;
            }
            // The normal final reply; the loop then waits for the next command.
            reply(fd, "250 2.0.0 queued\r\n");
        } else if (verb == u"QUIT") {
            // QUIT ends the session whichever reply code is sent.
            reply(fd, m_scenario == Scenario::QuitRefused ? "421 4.3.2 Shutting down\r\n" : "221 2.0.0 bye\r\n");
            return;
        } else {
            // Any other verb, HELO excepted, gets a 500 reply and the session goes on.
            reply(fd, "500 5.5.2 what?\r\n");
        }
    }
}

} // namespace fakes
