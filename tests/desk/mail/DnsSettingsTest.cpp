// Which DNS servers and domains discovery settles on.
#include "desk/mail/DnsSettings.h"

#include <gtest/gtest.h>

using namespace mail;

// One case: what the network reported, the fallback sources in registry order, and the merged
// result expected.
struct PickCase {
    const char *name;
    DnsSource network;
    QList<DnsSource> fallbacks;
    DnsSource want;
};

class PickDnsSource : public testing::TestWithParam<PickCase> {};

TEST_P(PickDnsSource, LastNonEmptyWinsPerValue)
{
    const DnsSource got = pickDnsSource(GetParam().network, GetParam().fallbacks);
    EXPECT_EQ(got.servers, GetParam().want.servers);
    EXPECT_EQ(got.domain, GetParam().want.domain);
}

// Fallbacks in the registry order: VxD, Tcpip NameServer/Domain, DhcpNameServer/DHCPDomain, interfaces.
INSTANTIATE_TEST_SUITE_P(Sources, PickDnsSource, testing::Values(
    PickCase{"network-complete-wins", {"1.1.1.1,", "net.test"}, {{"9.9.9.9", "reg.test"}}, {"1.1.1.1,", "net.test"}},
    PickCase{"network-without-domain-yields", {"1.1.1.1,", ""}, {{"", "reg.test"}}, {"1.1.1.1,", "reg.test"}},
    PickCase{"registry-server-replaces-network", {"1.1.1.1,", ""}, {{"9.9.9.9", ""}}, {"9.9.9.9", ""}},
    PickCase{"dhcp-servers-with-interface-domain", {}, {{"", ""}, {"", ""}, {"10.0.0.1", ""}, {"", "if.test"}},
             {"10.0.0.1", "if.test"}},
    PickCase{"later-interface-replaces-dhcp", {}, {{"", ""}, {"10.0.0.1", "dhcp.test"}, {"10.0.0.9 10.0.0.8", ""}},
             {"10.0.0.9 10.0.0.8", "dhcp.test"}},
    PickCase{"nothing-anywhere", {}, {{"", ""}}, {"", ""}}),
    [](const auto &info) { std::string n = info.param.name; std::replace(n.begin(), n.end(), '-', '_'); return n; });

// Servers split on blanks and commas and drop empty items. The base domain is the last two labels:
// "a.b.example.test" gives "example.test". A one-label domain is its own base.
TEST(FinishDnsSettings, BlankSeparatedServersAndBaseDomain)
{
    const DnsSettings s = finishDnsSettings({"10.0.0.9 10.0.0.8,", "a.b.example.test"}, nullptr);
    EXPECT_EQ(s.servers, (QStringList{"10.0.0.9", "10.0.0.8"}));
    EXPECT_EQ(s.localDomain, "a.b.example.test");
    EXPECT_EQ(s.baseDomain, "example.test");
    EXPECT_EQ(finishDnsSettings({"", "local"}, nullptr).baseDomain, "local");
    EXPECT_TRUE(finishDnsSettings({"", ""}, nullptr).servers.isEmpty());
}

// With no domain, only the first server's host name is looked up. Dropping its first label gives
// "corp.example.test", and the last two labels of that give the base.
TEST(FinishDnsSettings, HostNameOfFirstServerStandsInForTheDomain)
{
    QStringList asked;
    auto host = [&](const QString &a) { asked << a; return QStringLiteral("ns1.corp.example.test"); };
    const DnsSettings s = finishDnsSettings({"10.0.0.9,10.0.0.8", ""}, host);
    EXPECT_EQ(asked, QStringList{"10.0.0.9"});
    EXPECT_EQ(s.localDomain, "corp.example.test");
    EXPECT_EQ(s.baseDomain, "example.test");
}

// Servers from "nameserver" lines are joined with commas, whether separated by a blank or a tab.
// Comments and "options" lines are ignored. A "domain" line wins over "search" even when it comes
// later; otherwise the first search entry is used. Empty input gives empty servers.
TEST(ParseResolvConf, NameserversDomainElseFirstSearch)
{
    DnsSource s = parseResolvConf("# comment\nnameserver 10.0.0.1\nsearch one.test two.test\n"
                                  "nameserver\t10.0.0.2\noptions timeout:1\n");
    EXPECT_EQ(s.servers, "10.0.0.1,10.0.0.2");
    EXPECT_EQ(s.domain, "one.test");
    s = parseResolvConf("search one.test\ndomain own.test\nnameserver 10.0.0.1\n");
    EXPECT_EQ(s.domain, "own.test");
    EXPECT_EQ(parseResolvConf("").servers, "");
}
