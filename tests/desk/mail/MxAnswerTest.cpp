// The MX query bytes and the answer decoder, fed plain buffers.
#include "desk/mail/DnsQuery.h"
#include "desk/mail/MxAnswer.h"
#include "tests/fakes/dns/FakeDnsServer.h"

#include <gtest/gtest.h>

using namespace mail;
using fakes::FakeDnsServer;

TEST(DnsQuery, LabelsAndEmptyLabels)
{
    // Each label goes out as its length byte and its letters, with no closing zero byte, so the
    // expected bytes here end at the last letter.
    EXPECT_EQ(EncodeQName("mail.example.test"), QByteArray("\x04mail\x07" "example\x04test"));
    // An empty label, between two dots or after a trailing dot, becomes a lone zero length byte:
    // "a..b." gives 1 a, 0, 1 b, 0, six bytes.
    EXPECT_EQ(EncodeQName("a..b."), QByteArray("\x01" "a\x00\x01" "b\x00", 6));
    EXPECT_EQ(EncodeQName(".x"), QByteArray("\x00\x01x", 3));
    // Nothing the length byte or the wire cannot carry.
    EXPECT_EQ(EncodeQName(QString(63, u'a')).size(), 64);
    // A 64-letter label is over the limit, and the whole name then comes back empty rather than
    // cut short.
    EXPECT_EQ(EncodeQName(QString(64, u'a') + ".test"), QByteArray());
    // A letter outside ASCII also gives an empty result.
    EXPECT_EQ(EncodeQName(QString::fromUtf8("ł.pl")), QByteArray());
}

TEST(DnsQuery, MessageLayout)
{
    const QByteArray q = buildMxQuery(0x11DF, "ab.test");
    // The 12 header bytes start with the ID 0x11DF. The question follows: the encoded name, the
    // zero byte that ends it, then type and class.
    const QByteArray want = QByteArray("\x11\xDF\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12)
                            + QByteArray("\x02" "ab\x04test\x00\x00\x0F\x00\x01", 13);
    EXPECT_EQ(q, want);
    // 12 header bytes, 9 bytes of name with its zero byte, and 4 bytes of type and class make 25.
    EXPECT_EQ(q.size(), 17 + 8);
}

TEST(MxAnswer, LowestPreferenceWinsTiesKeepTheFirst)
{
    const QByteArray q = buildMxQuery(7, "prefs.test");
    // The record with preference 20 comes first, yet the one with 10 is best and heads the list,
    // so the list is ordered by preference.
    MxAnswer a = ParseMXAnswers(FakeDnsServer::mxAnswer(q, {{"mx20.prefs.test", 20}, {"mx10.prefs.test", 10}}), 2);
    EXPECT_EQ(a.best, "mx10.prefs.test");
    ASSERT_EQ(a.list.size(), 2);
    EXPECT_EQ(a.list[0], (MxRecord{"mx10.prefs.test", 10}));
    EXPECT_FALSE(a.malformed);

    a = ParseMXAnswers(FakeDnsServer::mxAnswer(q, {{"one.prefs.test", 10}, {"two.prefs.test", 10}}), 2);
    EXPECT_EQ(a.best, "one.prefs.test");
}

TEST(MxAnswer, CompressedAndSpelledOutGiveTheSameName)
{
    const QByteArray q = buildMxQuery(7, "example.test");
    const QList<std::pair<QString, int>> recs{{"mail.example.test", 5}};
    EXPECT_EQ(ParseMXAnswers(FakeDnsServer::mxAnswer(q, recs, true), 1).best, "mail.example.test");
    EXPECT_EQ(ParseMXAnswers(FakeDnsServer::mxAnswer(q, recs, false), 1).best, "mail.example.test");
}

TEST(MxAnswer, FirstRecordNotMxGivesNothing)
{
    const QByteArray q = buildMxQuery(7, "example.test");
    QByteArray r = FakeDnsServer::mxAnswer(q, {{"mail.example.test", 5}});
    r[q.size() + 3] = 1;   // TYPE A
    EXPECT_EQ(ParseMXAnswers(r, 1).best, "");
}

TEST(MxAnswer, PointerLoopAndTruncationEnd)
{
    const QByteArray q = buildMxQuery(7, "example.test");
    const MxAnswer loop = ParseMXAnswers(FakeDnsServer::pointerLoopAnswer(q), 1);
    EXPECT_TRUE(loop.malformed);
    EXPECT_EQ(loop.best, "");

    const QByteArray full = FakeDnsServer::mxAnswer(q, {{"mail.example.test", 5}});
    // Every prefix of a good answer, however it is cut, yields no name: a record that is not whole
    // is dropped.
    for (int cut = 0; cut < full.size(); ++cut)
        EXPECT_EQ(ParseMXAnswers(full.left(cut), 1).best, "") << cut;

    // ANCOUNT larger than the records present.
    EXPECT_EQ(ParseMXAnswers(full, 9).best, "mail.example.test");
}

TEST(MxAnswer, ReadDomainNameMovesBehindThePointer)
{
    // "x" then a pointer to offset 0 where "ab.cd" is spelled out.
    const QByteArray b("\x02" "ab\x02" "cd\x00\x01x\xC0\x00", 11);
    // Offset 7 is the label "x"; the pointer after it leads back to offset 0, and pos ends at 11,
    // just behind the two pointer bytes, not behind the name it points to.
    int pos = 7;
    EXPECT_EQ(ReadDomainName(b, pos), "x.ab.cd");
    EXPECT_EQ(pos, 11);
    pos = 0;
    EXPECT_EQ(ReadDomainName(b, pos), "ab.cd");
    // Read from 0, pos stops at 7, just after the zero byte that ends "ab.cd".
    EXPECT_EQ(pos, 7);
}

TEST(MxAnswer, OnlyTheResponseToOurQuestionCounts)
{
    const QByteArray q = buildMxQuery(0x1234, "example.test");
    const QByteArray good = FakeDnsServer::mxAnswer(q, {{"mail.example.test", 5}});
    EXPECT_TRUE(answersQuery(good, q));
    EXPECT_FALSE(answersQuery(FakeDnsServer::withId(good, 0x1235), q));
    EXPECT_FALSE(answersQuery(q, q));   // no response flag
    EXPECT_FALSE(answersQuery(FakeDnsServer::mxAnswer(buildMxQuery(0x1234, "other.test"), {}), q));
    // Names in the question match without regard to letter case.
    EXPECT_TRUE(answersQuery(FakeDnsServer::mxAnswer(buildMxQuery(0x1234, "EXAMPLE.test"), {}), q));
    // Ten bytes are fewer than the 12 of a header.
    EXPECT_FALSE(answersQuery(good.left(10), q));
}

TEST(MxAnswer, DamagedAnswersNeverReadPastTheBuffer)
{
    // Random bytes laid over a good answer; the sanitizer build turns any stray read into a failure.
    const QByteArray q = buildMxQuery(7, "example.test");
    const QByteArray good = FakeDnsServer::mxAnswer(q, {{"mail.example.test", 5}, {"mx2.example.test", 9}}, true);
    std::uint32_t seed = 12345;
    // The fixed seed makes every run damage the buffer the same way.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    for (int round = 0; round < 5000; ++round) {
        // A prefix of 0 to the full length, then up to five bytes overwritten.
        QByteArray b = good.left(int(next() % (good.size() + 1)));
        for (int k = 0, n = int(next() % 6); k < n && !b.isEmpty(); ++k)
            b[int(next() % b.size())] = char(next());
        const MxAnswer a = ParseMXAnswers(b, int(next() % 4));
        // The count passed is at most 3, so no more records than that may come back.
        EXPECT_LE(a.list.size(), 3);
    }
}
