// MX and host look-ups against a real DNS server (dnsmasq) named by a test resolv.conf.
#include "desk/mail/modMXQuery.h"
#include "tests/desk/mail/MailTestSupport.h"
#include "tests/desk/mail/PrivateResolver.h"
#include "tests/support/TimeBounds.h"

#include <QCoreApplication>
#include <QProcess>

using namespace mailtest;
using namespace mail;

namespace {

// Set once in main, before any test runs, from whether usePrivateResolver could install the test
// resolv.conf; the two host-check tests skip when it is false.
bool g_privateResolver = false;

// main and every fixture SetUp use this same resolv.conf, which names the test DNS server.
QString resolvConf() { return peerDir("dns") + "/resolv.conf"; }

class MailDnsPeer : public testing::Test {
protected:
    // Each test first resets modMXQuery and then points it at the test resolv.conf, so every test
    // starts from the same state and server; later tests read MXList, BaseDomain and QueryDomain
    // back from state().
    void SetUp() override
    {
        modMXQuery::reset();
        modMXQuery::setResolvConfPath(resolvConf());
    }
    // TempHives points both registry hives at a temporary folder for the test's lifetime, so
    // lookups and mail objects never touch the real hives.
    TempHives hives;
};

} // namespace

TEST_F(MailDnsPeer, BestExchanger)
{
    // The lowest preference is expected to win, 10 before 20, and the full list is kept in
    // preference order.
    EXPECT_EQ(modMXQuery::LookupMX("prefs.test"), "mx10.prefs.test");
    EXPECT_EQ(modMXQuery::state().MXList,
              (QList<MxRecord>{{"mx10.prefs.test", 10}, {"mx20.prefs.test", 20}}));
    // With equal preferences, the first exchanger is expected to win; BaseDomain is expected to
    // stay example.test whatever domain was queried.
    EXPECT_EQ(modMXQuery::LookupMX("equal.test"), "first.equal.test");
    EXPECT_EQ(modMXQuery::state().BaseDomain, "example.test");
}

TEST_F(MailDnsPeer, ParentDomainRetry)
{
    // deep.sub.example.test has no answer of its own, so the lookup is expected to retry its
    // parent domains until example.test answers; QueryDomain records the domain that answered.
    EXPECT_EQ(modMXQuery::LookupMX("deep.sub.example.test"), "mail.example.test");
    EXPECT_EQ(modMXQuery::state().QueryDomain, "example.test");
    EXPECT_EQ(modMXQuery::LookupMX(""), "mail.example.test");      // own domain sub.example.test
    EXPECT_EQ(modMXQuery::LookupMX("nothing.test"), "");            // outside: no retry
}

TEST_F(MailDnsPeer, DriverPrintsStatusAndResult)
{
    QProcess p;
    // The driver runs as a separate process with the resolv.conf given by --resolv, and each
    // MXQuery argument pair runs one lookup in order.
    p.start(QCoreApplication::applicationDirPath() + "/mailDriver",
            {"--resolv", resolvConf(), "MXQuery", "prefs.test", "MXQuery", "test", "MXQuery", "equal.test"});
    // The wait is bounded by kHangGuardMs, so a hung driver fails the test instead of blocking it.
    ASSERT_TRUE(p.waitForFinished(test::kHangGuardMs));
    // SkipEmptyParts drops the empty piece after the last newline; the bare "test" domain is
    // expected to print a "No Valid Domain Specified" status and an empty Result line.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"Status: Performing MX Query, Domain: prefs.test", "Result: mx10.prefs.test",
                           "Status: Performing MX Query, Domain: test", "Status: No Valid Domain Specified",
                           "Result: ", "Status: Performing MX Query, Domain: equal.test",
                           "Result: first.equal.test"}));
}

TEST_F(MailDnsPeer, HostCheckLevelThreeResolvesThroughDns)
{
    // Host look-ups through clsSendMail need the private resolv.conf in effect; without it the
    // test is skipped, not failed.
    if (!g_privateResolver)
        GTEST_SKIP() << "no private resolv.conf (needs root)";
    // The blanks around the name check that GetIPAddress trims the caller's variable in place.
    QString name = " mail.example.test ";
    clsSendMail probe;
    EXPECT_EQ(probe.GetIPAddress(name), testAddress(4));
    EXPECT_EQ(name, "mail.example.test");
    clsSendMail m;
    // setSMTPHost checks the name: an unresolvable host is expected to be rejected, with the
    // previous host kept and exactly one error text recorded.
    m.setSMTPHost("mail.example.test");
    EXPECT_EQ(m.SMTPHost(), "mail.example.test");
    m.setSMTPHost("nowhere.example.test");
    EXPECT_EQ(m.SMTPHost(), "mail.example.test");
    EXPECT_EQ(m.errorList().texts(), QStringList{"Invalid or Missing SMTP Host Name"});
}

// International names resolve in their IDNA form; the caller's variable keeps
// the name as typed (trimmed), and a name with no IDNA form resolves to nothing.
TEST_F(MailDnsPeer, InternationalNamesResolveInTheirIdnaForm)
{
    if (!g_privateResolver)
        GTEST_SKIP() << "no private resolv.conf (needs root)";
    const QString pop3 = QString::fromUtf8("pop3.łódź.test");
    QString name = " " + pop3 + " ";
    clsSendMail m;
    EXPECT_EQ(m.GetIPAddress(name), testAddress(5));
    EXPECT_EQ(name, pop3);
    // A label of 64 ü characters is expected to have no IDNA form, so the lookup returns an empty
    // string.
    name = "smtp." + QString(64, QChar(0xFC)) + ".test";
    EXPECT_EQ(m.GetIPAddress(name), "");
    m.setSMTPHost(QString::fromUtf8("smtp.müller.test"));   // checked at the default level, 3
    EXPECT_EQ(m.SMTPHost(), QString::fromUtf8("smtp.müller.test"));
    EXPECT_TRUE(m.errorList().isEmpty());
}

int main(int argc, char **argv)
{
    // The resolver check runs before QCoreApplication and test registration, so g_privateResolver
    // is set before any test body reads it.
    g_privateResolver = usePrivateResolver(resolvConf());
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
