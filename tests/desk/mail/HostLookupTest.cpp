// Address resolution, the local host name and the ICMP echo on loopback.
#include "desk/mail/HostLookup.h"
#include "desk/mail/IcmpPing.h"
#include "tests/desk/mail/MailTestSupport.h"

#include <unistd.h>

using namespace mail;
using namespace mailtest;

TEST(HostLookup, DottedAndHostsFileNames)
{
    // GetIPAddress takes the name by reference and leaves it trimmed, besides returning the
    // address.
    QString name = " " + testAddress(4) + " ";
    EXPECT_EQ(GetIPAddress(name), testAddress(4));
    EXPECT_EQ(name, testAddress(4));
    name = "localhost";
    // "localhost" must resolve to the IPv4 loopback address.
    EXPECT_EQ(GetIPAddress(name), "127.0.0.1");
}

// An empty name is replaced in place by the local host name that GetIPHost reports.
TEST(HostLookup, EmptyNameIsTheLocalHost)
{
    const QString host = GetIPHost();
    ASSERT_FALSE(host.isEmpty());
    QString name;
    GetIPAddress(name);
    EXPECT_EQ(name, host);
}

TEST(Ping, LoopbackAnswers)
{
    // Sending an ICMP echo here needs root, so the test is skipped for other users.
    if (geteuid() != 0)
        GTEST_SKIP() << "ICMP needs privilege here";
    QString address = testAddress(4), rtt, size;
    bool match = false;
    EXPECT_TRUE(Ping(address, rtt, size, match));
    EXPECT_EQ(address, testAddress(4));
    // The reply size comes back as text with its unit, and the round-trip time as text holding a
    // whole number.
    EXPECT_EQ(size, "32 bytes");
    EXPECT_TRUE(match);
    bool ok = false;
    rtt.toInt(&ok);
    EXPECT_TRUE(ok) << rtt.toStdString();

    address = "localhost";   // a name: Address receives the replying address
    EXPECT_TRUE(Ping(address, rtt, size, match));
    EXPECT_EQ(address, "127.0.0.1");
}
