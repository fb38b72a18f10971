// The mail socket against a raw server that stops reading: what it can still tell once the server has gone.
#include "desk/mail/MailSocket.h"
#include "tests/desk/mail/MailTestSupport.h"
#include "tests/support/TimeBounds.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mailtest;

namespace {

// A listener whose accepted connection holds little and reads nothing.
class DeafServer {
public:
    DeafServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int size = 4096;
        setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        inet_pton(AF_INET, testAddress(4).toLatin1().constData(), &sa.sin_addr);
        socklen_t len = sizeof sa;
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0 && ::listen(m_listen, 1) == 0
            && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&sa), &len) == 0)
            m_port = ntohs(sa.sin_port);
    }
    ~DeafServer()
    {
        if (m_client >= 0)
            ::close(m_client);
        ::close(m_listen);
    }
    int port() const { return m_port; }
    void accept() { m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC); }
    void end() const { ::shutdown(m_client, SHUT_RDWR); }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
};

bool pumpUntil(mail::MailSocket &socket, const std::function<bool()> &done)
{
    const QDeadlineTimer guard(test::kHangGuardMs);
    while (!done() && !guard.hasExpired())
        socket.pump(10);
    return done();
}

} // namespace

// The server ends the connection with bytes it never acknowledged: the close
// handler still reads them, so the dialogue knows the server cannot have the
// end of the message; dropping the connection then forgets them.
TEST(MailSocket, WhatTheServerNeverAcknowledgedOutlivesItsEnd)
{
    TempHives hives;
    DeafServer server;
    ASSERT_NE(server.port(), 0);
    mail::MailSocket socket;
    bool connected = false, closed = false;
    qint64 heldAtClose = -1;
    const auto ended = [&] {
        closed = true;
        heldAtClose = socket.bytesQueued() + socket.bytesInSystem();
    };
    socket.setHandlers({[&] { connected = true; }, ended, {}, [&](int, const QString &) { ended(); }, {}, {}});
    socket.RemoteHost = testAddress(4);
    socket.RemotePort = server.port();
    socket.Connect();
    ASSERT_TRUE(pumpUntil(socket, [&] { return connected; }));
    server.accept();
    // Less than the system takes at once: all of it leaves the program.
    ASSERT_TRUE(socket.SendData(QByteArray(50000, 'x')));
    ASSERT_TRUE(pumpUntil(socket, [&] { return socket.bytesQueued() == 0 && socket.bytesInSystem() > 0; }));
    server.end();
    ASSERT_TRUE(pumpUntil(socket, [&] { return closed; }));
    EXPECT_GT(heldAtClose, 0);
    socket.Close();
    EXPECT_EQ(socket.bytesQueued() + socket.bytesInSystem(), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
