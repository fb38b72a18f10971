// Connect with machine hives made by hand: each keeps every line, and a held hive lock delays Connect only briefly.
#include "telephony/cti/VaneCTIApp.h"

#include "platform/Registry.h"
#include "telephony/cti/EServerSettings.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/StoppedLockHolder.h"
#include "tests/support/TimeBounds.h"
#include "tests/telephony/cti/CtiTestSupport.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>

namespace {

const std::vector<FakeCtiServer::Line> kOneLine = {{10, "Zentrale", "Zentrale", "**10", 0x08, 0}};

// A hive with $HOST$ and $PORT$ (eight hex digits) for the fake's address and
// port. After Connect the file is the same but for one change: the text
// `from` becomes `to`. The settings read are those a person reads.
struct HiveCase {
    const char *name;
    const char *before;
    const char *from;
    const char *to;
    const char *login;
    const char *computerName;
    std::optional<std::uint32_t> serverCtiPort;
};

void PrintTo(const HiveCase &c, std::ostream *os) { *os << c.name; }

class HandMadeHive : public ::testing::TestWithParam<HiveCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.Start());
        fake.SetLines(kOneLine);
        ctitest::CheckDefaultClientKey(fake);
        app.m_dwCtiTimeout = 20000;
    }
    void TearDown() override { app.Disconnect(nullptr, 1, nullptr); }

    QByteArray fill(const char *text) const
    {
        return QByteArray(text)
            .replace("$HOST$", QByteArray::fromStdString(fake.Address()))
            .replace("$PORT$", QByteArray::number(fake.Port(), 16).rightJustified(8, '0'));
    }
    QString machineHive() const { return platform::Registry::hivePath(platform::Hive::Machine); }
    void put(const QByteArray &bytes) const
    {
        QFile f(machineHive());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray contents() const
    {
        QFile f(machineHive());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QCoreApplication &qapp = ctitest::App();
    ctitest::PrivateHives hives;
    EServerSettings settings;
    FakeCtiServer fake;
    VaneCTIApp app{&settings};
};

TEST_P(HandMadeHive, ConnectChangesOnlyRegCheck)
{
    const HiveCase &c = GetParam();
    put(fill(c.before));
    EXPECT_EQ(app.Connect(3), 0) << "the server and port of the client key";
    EXPECT_EQ(contents(), fill(c.before).replace(c.from, c.to));
    EXPECT_FALSE(settings.machineReadOnly);
    EXPECT_EQ(settings.serverLogin, c.login);
    EXPECT_EQ(settings.customComputerName, c.computerName);
    if (c.serverCtiPort) {
        EXPECT_EQ(settings.serverCtiPort, *c.serverCtiPort);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hives, HandMadeHive,
    ::testing::Values(
        HiveCase{"comment_blanks_unknown_type_trailing_blank_indent_bad_dword",
                 "REGEDIT4\n"
                 "; machine settings, edited by hand\n"
                 "[Software\\Orvex\\TAPI Server]\n"
                 "\"Login\" = \"boss\"\n"
                 "\"Password\" = \"pw\"\n"
                 "\"Blob\"=hex:01,02,03\n"
                 "\"CtiPort\"=dword:zz\n"
                 "\"Server\"=\"192.0.2.1\"\n"
                 "\n"
                 "[Software\\Orvex\\TAPI Server\\Client] \n"
                 "  \"Server\" = \"$HOST$\"\n"
                 "  \"CtiPort\"=DWORD:$PORT$\n"
                 "  \"CustomComputerName\" = \"desk-7\"\n",
                 "\"192.0.2.1\"\n\n", "\"192.0.2.1\"\n\"RegCheck\"=dword:00000001\n\n", "boss", "desk-7", 7202},
        HiveCase{"mark_cr_lf_and_regcheck_in_another_form",
                 "\xEF\xBB\xBFREGEDIT4\r\n"
                 "[Software\\Orvex\\TAPI Server]\r\n"
                 "  \"REGCHECK\" = DWORD:0\r\n"
                 "\"CtiPort\"=dword:$PORT$\r\n"
                 "[Software\\Orvex\\TAPI Server\\Client]\r\n"
                 "\"Server\"=\"$HOST$\"\r\n"
                 "\"CtiPort\"=dword:123456789\r\n"
                 "\"Login\"=\"not the server's\"",
                 "  \"REGCHECK\" = DWORD:0\r\n", "\"REGCHECK\"=dword:00000001\r\n", "Administrator", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

QByteArray Utf16(const QByteArray &utf8, bool little)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        out.append(little ? low : high).append(little ? high : low);
    }
    return out;
}

// Hives saved as UTF-16, as the Windows registry editor saves them: read as
// written, and never written into, which one line on the error output says
// for each file.
TEST_F(HandMadeHive, Utf16HivesAreReadAndKeptByteForByte)
{
    const QByteArray machine = Utf16(fill("Windows Registry Editor Version 5.00\r\n\r\n"
                                          "[Software\\Orvex\\TAPI Server\\Client]\r\n"
                                          "\"Server\"=\"$HOST$\"\r\n\"CtiPort\"=dword:$PORT$\r\n"
                                          "\"CustomComputerName\"=\"K\u00fcche\"\r\n"),
                                     true);
    const QByteArray user = Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                                  "[Software\\Orvex\\TAPI Server\\Client]\r\n"
                                  "\"CustomUserName\"=\"agent7\"\r\n",
                                  false);
    put(machine);
    const QString userHive = platform::Registry::hivePath(platform::Hive::User);
    {
        QFile f(userHive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(user);
    }
    testsupport::StderrCapture capture;
    const std::int32_t first = app.Connect(3);
    app.Disconnect(nullptr, 1, nullptr);
    const std::int32_t second = app.Connect(3);
    const QStringList lines = QString::fromStdString(capture.Take()).split('\n', Qt::SkipEmptyParts);

    EXPECT_EQ(first, 0) << "server and port read from the UTF-16 machine hive";
    EXPECT_EQ(second, 0);
    EXPECT_EQ(settings.customComputerName, "K\xfc" "che");
    EXPECT_EQ(settings.customUserName, "agent7");
    EXPECT_TRUE(settings.machineReadOnly) << "RegCheck is not written into it";
    EXPECT_EQ(contents(), machine);
    QFile u(userHive);
    ASSERT_TRUE(u.open(QIODevice::ReadOnly));
    EXPECT_EQ(u.readAll(), user) << "the admin key is not written into it";
    EXPECT_EQ(lines.filter(machineHive()).size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(userHive).size(), 1) << lines.join('\n').toStdString();
}

// A process stopped while it holds the user hive's lock, and no admin key:
// one admin write waits for the lock, the others of that Connect do not.
// Values already stored as they would be written are not written again.
TEST_F(HandMadeHive, HeldUserHiveLockCostsOneWaitAndStoredAdminValuesNoWrite)
{
    using platform::Hive;
    using platform::Registry;
    put(fill("[Software\\Orvex\\TAPI Server\\Client]\n\"CtiPort\"=dword:$PORT$\n"));
    app.SetServer(fake.Address().c_str(), fake.Port()); // no Server list: the admin key stays incomplete
    ASSERT_TRUE(Registry::deleteKey(Hive::User, EServerSettings::kAdminKey));
    const QString userHive = Registry::hivePath(Hive::User);
    auto timedConnect = [&](std::int32_t &result) {
        const auto start = std::chrono::steady_clock::now();
        result = app.Connect(3);
        app.Disconnect(nullptr, 1, nullptr);
        return test::msOf(std::chrono::steady_clock::now() - start);
    };
    // One wait for the lock, and no second.
    constexpr long long lockWait = Registry::kLockWaitMs;
    std::int32_t result = -9;
    {
        testsupport::StoppedLockHolder holder(QFile::encodeName(userHive + ".lock"));
        ASSERT_TRUE(holder.holding());
        const long long took = timedConnect(result);
        EXPECT_GE(took, lockWait - test::earlyByMs(lockWait)) << "the admin write waited for the lock";
        EXPECT_TRUE(test::atMostOneWait(took, lockWait));
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(Registry::keyExists(Hive::User, EServerSettings::kAdminKey));
    }
    timedConnect(result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(Registry::readString(Hive::User, EServerSettings::kAdminKey, "Server"), QString());
    EXPECT_EQ(Registry::readDword(Hive::User, EServerSettings::kAdminKey, "AdminPort"), 7201u);
    EXPECT_EQ(Registry::readDword(Hive::User, EServerSettings::kAdminKey, "ConnectionType"), 2u);
    testsupport::StoppedLockHolder holder(QFile::encodeName(userHive + ".lock"));
    ASSERT_TRUE(holder.holding());
    EXPECT_LT(timedConnect(result), lockWait) << "no write waited: nothing was to change";
    EXPECT_EQ(result, 0);
}

// A process stopped while it holds the machine hive's lock: Connect's RegCheck
// write gives up after a bounded wait, and Connect goes on with what it read.
// The next Connects (the reconnect ticks) do not wait for that lock again,
// until it has been free once.
TEST_F(HandMadeHive, HeldHiveLockDelaysConnectOnlyForTheBound)
{
    const QByteArray hive = fill("[Software\\Orvex\\TAPI Server\\Client]\n\"Server\"=\"$HOST$\"\n"
                                 "\"CtiPort\"=dword:$PORT$\n");
    put(hive);
    testsupport::StoppedLockHolder holder(QFile::encodeName(machineHive() + ".lock"));
    ASSERT_TRUE(holder.holding());

    // Connect runs here, on the application's thread; a watchdog frees the
    // lock should it wait for ever.
    std::promise<void> done;
    auto watchdog = std::async(std::launch::async, [&, finished = done.get_future()] {
        const bool returned = finished.wait_for(std::chrono::milliseconds(test::hangGuardMs(
                                  platform::Registry::kLockWaitMs))) == std::future_status::ready;
        if (!returned)
            holder.release();
        return returned;
    });
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t result = app.Connect(3);
    const auto waited = std::chrono::steady_clock::now() - start;
    done.set_value();
    const bool returned = watchdog.get();

    EXPECT_TRUE(returned) << "Connect waited for the lock for ever";
    EXPECT_TRUE(test::endedByItsLimit(test::msOf(waited), platform::Registry::kLockWaitMs));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(settings.machineReadOnly) << "the RegCheck write failed";
    EXPECT_EQ(contents(), hive);
    if (!returned)
        return; // the watchdog let go of the lock

    app.Disconnect(nullptr, 1, nullptr);
    const auto again = std::chrono::steady_clock::now();
    EXPECT_EQ(app.Connect(3), 0);
    // A Connect that ended before one wait for the lock did not wait.
    EXPECT_TRUE(test::endedBeforeItsLimit(test::msOf(std::chrono::steady_clock::now() - again),
                                          platform::Registry::kLockWaitMs))
        << "waited for the lock again";
    EXPECT_TRUE(settings.machineReadOnly);
    EXPECT_EQ(contents(), hive);

    holder.release();
    app.Disconnect(nullptr, 1, nullptr);
    EXPECT_EQ(app.Connect(3), 0);
    EXPECT_FALSE(settings.machineReadOnly) << "the lock is free: RegCheck is written";
    EXPECT_TRUE(contents().contains("\"RegCheck\"=dword:00000001"));
}

} // namespace
