// EServerSettings: reading order and overrides, the admin key completion and protected values.
#include "telephony/cti/EServerSettings.h"

#include "platform/Registry.h"
#include "telephony/util/ESysUtil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::Hive;
using platform::Registry;

namespace {

// Protected values made with Crypto++'s LegacyEncryptorWithMAC and hex encoding.
std::map<std::string, std::string> ProtectedFixtures()
{
    // Each whitespace-separated pair of tokens becomes one entry, and a repeated name keeps its
    // last value. Reading stops at end of file or at the first failed extraction, so a missing
    // file gives an empty map.
    std::map<std::string, std::string> out;
    std::ifstream in(std::string(std::getenv("ARDENA_SOURCE_DIR")) +
                     "/tests/telephony/cti/data/protected-values.txt");
    std::string name, value;
    while (in >> name >> value)
        out[name] = value;
    return out;
}

class EServerSettingsTest : public ::testing::Test {
protected:
    // Both hives are pointed at files in this test's own temporary folder, so every test starts
    // from empty hives and writes reach no other test.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setenv("ARDENA_MACHINE_HIVE", qPrintable(dir.filePath("machine.reg")), 1);
        setenv("ARDENA_USER_HIVE", qPrintable(dir.filePath("user.reg")), 1);
        // An admin key that needs no completion keeps the tests apart from that step.
        Registry::writeString(Hive::User, EServerSettings::kAdminKey, "Server", "admin-host");
        // A Server text plus ConnectionType 2 counts as a complete admin key.
        // AdminKeyIsCompletedOnce deletes it to drive the completion path.
        Registry::writeDword(Hive::User, EServerSettings::kAdminKey, "ConnectionType", 2);
    }

    // ASSERT_TRUE inside a void helper returns only from the helper. A failed write marks the test
    // failed, but the calling test keeps running.
    static void Machine(const char *key, const char *name, const QString &value)
    {
        ASSERT_TRUE(Registry::writeString(Hive::Machine, key, name, value));
    }
    static void MachineDword(const char *key, const char *name, std::uint32_t value)
    {
        ASSERT_TRUE(Registry::writeDword(Hive::Machine, key, name, value));
    }
    static void User(const char *key, const char *name, const QString &value)
    {
        ASSERT_TRUE(Registry::writeString(Hive::User, key, name, value));
    }

    QTemporaryDir dir;
    const char *server = EServerSettings::kServerKey;
    const char *client = EServerSettings::kClientKey;
};

TEST_F(EServerSettingsTest, DefaultsWithoutKeys)
{
    EServerSettings s;
    // With no keys at all, Reload still returns 0 and the fields take their defaults: port 7202,
    // option 0 and login "Administrator".
    EXPECT_EQ(s.Reload(), 0);
    EXPECT_EQ(s.serverList, "");
    EXPECT_EQ(s.GetServerEntry(0), "");
    EXPECT_EQ(s.ctiPort, 7202u);
    EXPECT_EQ(s.customUserLoginOption, 0u);
    EXPECT_EQ(s.serverLogin, "Administrator");
    EXPECT_EQ(s.GetLogonUserName(), ESysUtil::GetUserName());
    EXPECT_EQ(s.GetLogonComputerName(), ESysUtil::GetComputerName());
    // Reload writes RegCheck=1 into the machine hive's server key even when that key was empty.
    // machineReadOnly stays false because that write worked.
    EXPECT_EQ(Registry::readDword(Hive::Machine, server, "RegCheck"), 1u);
    EXPECT_FALSE(s.machineReadOnly);
}

TEST_F(EServerSettingsTest, ServerListAndPortOverrides)
{
    // Entries are split on ';' and only non-empty ones are counted. "alpha;;beta;" gives index 0 =
    // alpha and 1 = beta, and index 2 is past the end, so it gives "". Index -1 returns the stored
    // list unchanged.
    Machine(server, "Server", "alpha;;beta;");
    EServerSettings s;
    s.Reload();
    EXPECT_EQ(s.GetServerEntry(0), "alpha");
    EXPECT_EQ(s.GetServerEntry(1), "beta") << "empty entries are skipped";
    EXPECT_EQ(s.GetServerEntry(2), "");
    EXPECT_EQ(s.GetServerEntry(-1), "alpha;;beta;");

    MachineDword(server, "CtiPort", 7300);
    s.Reload();
    EXPECT_EQ(s.ctiPort, 7300u);
    // Values in the client key override the server key's for ctiPort and the list. serverCtiPort
    // still holds the server key's own 7300.
    MachineDword(client, "CtiPort", 7400);
    Machine(client, "Server", "gamma");
    s.Reload();
    EXPECT_EQ(s.ctiPort, 7400u) << "the client key's port wins";
    EXPECT_EQ(s.GetServerEntry(-1), "gamma") << "the client key's list replaces the server key's";
    EXPECT_EQ(s.serverCtiPort, 7300u) << "the server's own port is kept apart";

    // A number stored as text leaves the default.
    Registry::deleteValue(Hive::Machine, client, "CtiPort");
    // A fresh object is used so no value kept from the earlier Reloads can mask the result. A
    // CtiPort stored as a string is not taken as a number.
    Machine(server, "CtiPort", "7500");
    EServerSettings fresh;
    fresh.Reload();
    EXPECT_EQ(fresh.ctiPort, 7202u);
}

TEST_F(EServerSettingsTest, LogonIdentity)
{
    // The user name and password go in the user hive and the computer name in the machine hive,
    // matching where Reload reads each.
    User(client, "CustomUserName", "agent7");
    User(client, "CustomPassword", "plain-pw");
    Machine(client, "CustomComputerName", "desk-9");
    EServerSettings s;
    s.Reload();
    EXPECT_EQ(s.GetLogonUserName(), ESysUtil::GetUserName()) << "option 0: the account's name";
    EXPECT_EQ(s.customPassword, "plain-pw") << "not protected: used unchanged";
    EXPECT_EQ(s.GetLogonComputerName(), ESysUtil::GetComputerName());

    // Option 1 selects the custom name. The user option is read from the user hive and the
    // computer option from the machine hive.
    Registry::writeDword(Hive::User, client, "CustomUserLoginOption", 1);
    MachineDword(client, "CustomComputerLoginOption", 1);
    s.Reload();
    EXPECT_EQ(s.GetLogonUserName(), "agent7");
    EXPECT_EQ(s.GetLogonComputerName(), "desk-9");

    // Machine values of the client key are not read from the user's hive and back.
    User(client, "CustomComputerName", "from-user");
    s.Reload();
    EXPECT_EQ(s.customComputerName, "desk-9");
}

TEST_F(EServerSettingsTest, ProtectedValues)
{
    auto fixtures = ProtectedFixtures();
    // The test uses all five fixture names, so a missing or short fixtures file stops it here.
    ASSERT_EQ(fixtures.size(), 5u);
    User(client, "CustomPassword", QString::fromStdString(fixtures["custom-password"]));
    Machine(server, "Password", QString::fromStdString(fixtures["admin-password"]));
    EServerSettings s;
    s.Reload();
    // The decrypted text is one byte per character, so the single byte 0xE4 ends the expected
    // value.
    EXPECT_EQ(s.customPassword, "s3cret-Pw\xE4") << "decrypted, in the system code page";
    EXPECT_EQ(s.serverPassword, "AdminPass");

    // A value that fails the MAC check leaves the previous password in place.
    User(client, "CustomPassword", QString::fromStdString(fixtures["wrong-pass-phrase"]));
    s.Reload();
    EXPECT_EQ(s.customPassword, "s3cret-Pw\xE4");
    // Malformed inputs that start with '#' behave the same way: each leaves the previous password.
    for (const char *bad : {"#", "#zz", "#0011", "#8DFCA2D2"}) {
        User(client, "CustomPassword", bad);
        s.Reload();
        EXPECT_EQ(s.customPassword, "s3cret-Pw\xE4") << bad;
    }

    // Cut to the buffer: 99 characters.
    User(client, "CustomPassword", QString::fromStdString(fixtures["long-password"]));
    s.Reload();
    EXPECT_EQ(s.customPassword, std::string(99, 'L'));

    // The pass phrase is a machine setting of the client key.
    User(client, "CustomPassword", QString::fromStdString(fixtures["other-pass-phrase"]));
    // The decryption phrase is read from the client key of the machine hive. A value made with
    // another phrase only decrypts once that phrase is set there.
    Machine(client, "PassPhrase", "SiteSpecific");
    s.Reload();
    EXPECT_EQ(s.customPassword, "site-Pw");

    // A missing value reads as the empty text.
    Registry::deleteValue(Hive::User, client, "CustomPassword");
    s.Reload();
    EXPECT_EQ(s.customPassword, "");
}

TEST_F(EServerSettingsTest, ClientAuthKey)
{
    EServerSettings s;
    s.Reload();
    std::uint8_t key[16];
    // GetClientAuthKey always fills exactly 16 bytes, and with no ClientKey value the key is the
    // built-in one.
    s.GetClientAuthKey(key);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(key), 16), "PylonexClientKey");
    Machine(client, "ClientKey", "short");
    s.Reload();
    s.GetClientAuthKey(key);
    // A shorter ClientKey is copied and padded with zero bytes: "short" is 5 bytes followed by 11
    // zeros, making 16.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(key), 16), std::string("short") + std::string(11, '\0'));
}

TEST_F(EServerSettingsTest, AdminKeyIsCompletedOnce)
{
    // With the admin key gone, Reload rebuilds it. Server becomes the first server-list entry
    // ("pbx1"), AdminPort comes from the client key (7301) and ConnectionType is 2.
    Registry::deleteKey(Hive::User, EServerSettings::kAdminKey);
    Machine(server, "Server", "pbx1;pbx2");
    MachineDword(client, "AdminPort", 7301);
    EServerSettings s;
    s.Reload();
    EXPECT_EQ(Registry::readString(Hive::User, EServerSettings::kAdminKey, "Server"), "pbx1");
    EXPECT_EQ(Registry::readDword(Hive::User, EServerSettings::kAdminKey, "AdminPort"), 7301u);
    EXPECT_EQ(Registry::readDword(Hive::User, EServerSettings::kAdminKey, "ConnectionType"), 2u);
    EXPECT_EQ(s.adminLogin, "Administrator");

    Registry::deleteKey(Hive::User, EServerSettings::kAdminKey);
    // InstallCompleteServer=1 changes the completion to Server "localhost" and ConnectionType 1.
    // AdminPort 7302 is taken from the server key even though the client key still holds 7301.
    MachineDword(EServerSettings::kInstallKey, "InstallCompleteServer", 1);
    MachineDword(server, "AdminPort", 7302);
    s.Reload();
    EXPECT_EQ(Registry::readString(Hive::User, EServerSettings::kAdminKey, "Server"), "localhost");
    EXPECT_EQ(Registry::readDword(Hive::User, EServerSettings::kAdminKey, "AdminPort"), 7302u);
    EXPECT_EQ(Registry::readDword(Hive::User, EServerSettings::kAdminKey, "ConnectionType"), 1u);
}

TEST_F(EServerSettingsTest, ReadOnlyMachineHive)
{
    // A hive file in a folder that nobody, root included, can create.
    setenv("ARDENA_MACHINE_HIVE", "/proc/ardena-no-such-dir/machine.reg", 1);
    EServerSettings s;
    // Creating a directory under /proc fails, so the RegCheck write fails. Reload still returns 0,
    // flags machineReadOnly and keeps the default port.
    EXPECT_EQ(s.Reload(), 0);
    EXPECT_TRUE(s.machineReadOnly);
    EXPECT_EQ(s.ctiPort, 7202u);
}

TEST(EServerSettingsMutex, ServerRunningHereWhileTheNameIsHeld)
{
    EXPECT_FALSE(EServerSettings::IsServerRunningHere());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = "Global\\KruSrvMutex";
    // The address comes from a value-initialised struct, so sun_path[0] stays zero and the name
    // goes after it, binding in Linux's abstract namespace with no file created. The length covers
    // the header, that zero byte and the name bytes with no terminator.
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr),
                   offsetof(sockaddr_un, sun_path) + 1 + name.size()), 0);
    EXPECT_TRUE(EServerSettings::IsServerRunningHere());
    EXPECT_TRUE(ESysUtil::MutexExists(name));
    // An abstract name is released as soon as its socket closes, so the probe sees no server right
    // after.
    close(fd);
    EXPECT_FALSE(EServerSettings::IsServerRunningHere());
}

// A probe that cannot be made (no descriptor left): the settings count the
// server as running, the utility counts no mutex.
TEST(EServerSettingsMutex, AProbeThatCannotBeMadeKeepsEachCallersRule)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor number. Setting the soft limit to that number leaves
    // every allowed descriptor in use, so the probe's socket cannot be created. For example, with
    // descriptors 0 to 5 open, dup gives 6 and a limit of 6 allows only 0 to 5.
    const int lowestFree = dup(0);
    close(lowestFree);
    rlimit full = saved;
    full.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &full), 0);
    const auto state = ESysUtil::ProbeMutex("Global\\KruSrvMutex");
    const bool running = EServerSettings::IsServerRunningHere();
    const bool exists = ESysUtil::MutexExists("Global\\KruSrvMutex");
    // The limit is restored before any EXPECT runs, so failure reporting and later tests run with
    // the full limit.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    // An Unknown probe is read differently by each caller: IsServerRunningHere counts it as
    // running, while MutexExists counts it as absent.
    EXPECT_EQ(state, ESysUtil::MutexState::Unknown);
    EXPECT_TRUE(running);
    EXPECT_FALSE(exists);
}

} // namespace
