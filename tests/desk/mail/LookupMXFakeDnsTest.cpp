// The MX look-up against a scripted responder: what a real server would not send.
#include "desk/mail/DnsQuery.h"
#include "desk/mail/MailError.h"
#include "desk/mail/modMXQuery.h"
#include "tests/desk/mail/MailTestSupport.h"
#include "tests/fakes/dns/FakeDnsServer.h"
#include "tests/support/TimeBounds.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using fakes::FakeDnsServer;
using namespace mail;
using namespace mailtest;

namespace {

// Each test gets fresh TempHives and a temporary directory whose resolv.conf names the fake
// responder's address and the domain corp.example.test.
class LookupMXFake : public testing::Test {
protected:
    void SetUp() override { useResolvConf("nameserver " + testAddress(6) + "\ndomain corp.example.test\n"); }
    void TearDown() override
    {
        // Clears modMXQuery's state and points it back at port 53 and the system resolv.conf, so
        // later tests do not reach a finished fake.
        modMXQuery::reset();
        modMXQuery::setDnsPort(53);
        modMXQuery::setResolvConfPath("/etc/resolv.conf");
    }
    void useResolvConf(const QString &text)
    {
        writeFile(dir.filePath("resolv.conf"), text.toLatin1());
        // Resetting makes modMXQuery take its servers and domain from the new file.
        modMXQuery::reset();
        modMXQuery::setResolvConfPath(dir.filePath("resolv.conf"));
    }
    void serve(FakeDnsServer::Script script)
    {
        // The fake listens on test address 6, and modMXQuery is sent to the port the fake chose.
        fake.emplace(testAddress(6), std::move(script));
        modMXQuery::setDnsPort(fake->port());
    }
    // A failed lookup must raise MailError number 20000 from "MXQuery"; the description is
    // returned. Empty text means nothing was raised.
    static QString raised(const QString &domain)
    {
        try {
            modMXQuery::LookupMX(domain);
        } catch (const MailError &e) {
            EXPECT_EQ(e.number, 20000);
            EXPECT_EQ(e.source, "MXQuery");
            return e.description;
        }
        return {};
    }
    static QString questionName(const QByteArray &query)
    {
        // The question name starts right after the fixed-size DNS header; "?" stands for a name
        // that cannot be read.
        int pos = kDnsHeaderSize;
        return ReadDomainName(query, pos).value_or("?");
    }

    TempHives hives;
    QTemporaryDir dir;
    std::optional<FakeDnsServer> fake;
};

} // namespace

TEST_F(LookupMXFake, WrongIdAndOtherPortAreIgnored)
{
    // Three replies to one query: the first carries an id one higher than the query's, the second
    // comes from another port as its flag marks, and only the third is valid. The result and the
    // single MX entry prove the first two were skipped.
    serve([](const QByteArray &q) {
        const QByteArray good = FakeDnsServer::mxAnswer(q, {{"mx.example.test", 10}});
        const quint16 id = quint16((uchar(q[0]) << 8) | uchar(q[1]));
        return QList<FakeDnsServer::Reply>{
            {FakeDnsServer::withId(FakeDnsServer::mxAnswer(q, {{"wrong-id.example.test", 1}}), quint16(id + 1))},
            {FakeDnsServer::mxAnswer(q, {{"other-port.example.test", 1}}), true},
            {good}};
    });
    EXPECT_EQ(modMXQuery::LookupMX("example.test"), "mx.example.test");
    EXPECT_EQ(modMXQuery::state().MXList.size(), 1);
}

TEST_F(LookupMXFake, PointerLoopEnds)
{
    // An answer whose name pointers loop must end the lookup with an empty result.
    serve([](const QByteArray &q) { return QList<FakeDnsServer::Reply>{{FakeDnsServer::pointerLoopAnswer(q)}}; });
    EXPECT_EQ(modMXQuery::LookupMX("example.test"), "");
}

TEST_F(LookupMXFake, SilenceEndsAfterFiveSeconds)
{
    // With no reply at all, the lookup raises and must have waited about its 5-second limit.
    serve([](const QByteArray &) { return QList<FakeDnsServer::Reply>{}; });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(raised("example.test"), "Problem receiving MX query");
    EXPECT_TRUE(test::endedByItsLimit(t.elapsed(), 5000));
}

TEST_F(LookupMXFake, UnsendableDomainRefusedWithoutDatagram)
{
    QStringList asked;
    serve([&](const QByteArray &q) {
        asked << questionName(q);
        return QList<FakeDnsServer::Reply>{{FakeDnsServer::mxAnswer(q, {{"mx.x.test", 1}})}};
    });
    // Too short, a label the query's length byte cannot hold, or an empty one
    // that would end the name early: refused at once.
    QElapsedTimer t;
    t.start();
    // Rejected names include: a name shorter than five characters, labels longer than 63
    // characters (also after IDNA conversion), a name of five 60-character labels that is too long
    // overall, and empty labels at the start, middle or end.
    for (const QString &domain : {QString("a.te"), QString(64, u'a') + ".test", QString(200, u'b') + ".test",
                                  QString::fromUtf8("ü") + QString(70, u'x') + ".de",
                                  (QString(60, u'd') + '.').repeated(5) + "test", QString("x..example.test"),
                                  QString(".example.test"), QString("example.test..")}) {
        SCOPED_TRACE(domain.toStdString());
        EXPECT_EQ(raised(domain), "No Valid Domain Specified");
    }
    // Each refusal comes well before the receive limit, and the fake never saw a datagram.
    EXPECT_TRUE(test::endedBeforeItsLimit(t.elapsed(), 5000)) << "a lookup waited for its answer";
    EXPECT_EQ(fake->queries(), 0);
    // Five characters is the shortest name accepted, and 63 characters is the longest label
    // accepted.
    EXPECT_EQ(modMXQuery::LookupMX("ab.te"), "mx.x.test");
    // An empty domain asks for corp.example.test from resolv.conf.
    EXPECT_EQ(modMXQuery::LookupMX(""), "mx.x.test");   // the computer's own domain
    EXPECT_EQ(modMXQuery::LookupMX(QString(63, u'c') + ".test"), "mx.x.test");
    // An international name is asked for in its IDNA form.
    EXPECT_EQ(modMXQuery::LookupMX(QString::fromUtf8("müller.de")), "mx.x.test");
    // A trailing dot, as in a fully qualified name, asks for the same name.
    EXPECT_EQ(modMXQuery::LookupMX(QString::fromUtf8("müller.de.")), "mx.x.test");
    // The names the fake received, in order, confirm the defaulting, the IDNA form and the dropped
    // trailing dot.
    EXPECT_EQ(asked, (QStringList{"ab.te", "corp.example.test", QString(63, u'c') + ".test", "xn--mller-kva.de",
                                  "xn--mller-kva.de"}));
}

TEST_F(LookupMXFake, NoServerRaises)
{
    // A resolv.conf without a "nameserver" line leaves no server, and the lookup raises.
    useResolvConf("domain corp.example.test\n");
    EXPECT_EQ(raised("example.test"), "No DNS entries found, MX Query cannot contine.");
}

TEST_F(LookupMXFake, ParentRetryStopsAtBaseDomainAndWithoutDot)
{
    QStringList asked;
    serve([&](const QByteArray &q) {
        asked << questionName(q);
        return QList<FakeDnsServer::Reply>{{FakeDnsServer::mxAnswer(q, {})}};
    });
    // An empty MX answer makes the lookup retry the parent domain, stopping at "example.test", the
    // base of corp.example.test.
    EXPECT_EQ(modMXQuery::LookupMX("a.b.example.test"), "");
    EXPECT_EQ(asked, (QStringList{"a.b.example.test", "b.example.test", "example.test"}));
    asked.clear();
    EXPECT_EQ(modMXQuery::LookupMX("elsewhere.test"), "");   // outside our domain: no retry
    EXPECT_EQ(asked, QStringList{"elsewhere.test"});

    // A one-label base domain found inside a name without any dot.
    useResolvConf("nameserver " + testAddress(6) + "\ndomain test\n");
    asked.clear();
    // "xxxxtest" ends with the base "test" but holds no dot, so there is no parent to retry.
    EXPECT_EQ(modMXQuery::LookupMX("xxxxtest"), "");
    EXPECT_EQ(asked, QStringList{"xxxxtest"});
}

TEST_F(LookupMXFake, MXQueryRaisesStatusTexts)
{
    // The clsSendMail wrapper trims the domain, logs a status line before each query, and logs the
    // refusal rather than raising, returning "". An empty domain's status line omits the domain.
    serve([](const QByteArray &q) { return QList<FakeDnsServer::Reply>{{FakeDnsServer::mxAnswer(q, {{"mx.example.test", 3}})}}; });
    clsSendMail m;
    EventLog log(m);
    EXPECT_EQ(m.MXQuery(" example.test "), "mx.example.test");
    EXPECT_EQ(m.MXQuery("abc"), "");
    EXPECT_EQ(m.MXQuery(""), "mx.example.test");
    EXPECT_EQ(log.lines, (QStringList{"Status: Performing MX Query, Domain: example.test",
                                      "Status: Performing MX Query, Domain: abc",
                                      "Status: No Valid Domain Specified",
                                      "Status: Performing MX Query"}));
}
