// Registry stand-in: values across processes, enumeration, deletion, machine-hive ownership,
// a full disk.
#include "platform/Registry.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Hive;
using platform::Registry;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        machine_ = dir_.filePath("machine.reg");
        setenv("ARDENA_MACHINE_HIVE", machine_.toLocal8Bit().constData(), 1);
        setenv("ARDENA_USER_HIVE", dir_.filePath("user/user.reg").toLocal8Bit().constData(), 1);
    }
    QTemporaryDir dir_;
    QString machine_;
};

const QString kServer = "Software\\Orvex\\TAPI Server";
const char kKey[] = "Software\\Orvex\\TAPI Server";
const char kSub[] = "Software\\Orvex\\TAPI Server\\Client";

TEST_F(RegistryTest, ValuesWrittenByAnotherProcessAreRead)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = Registry::writeString(Hive::Machine, kServer, "Server", "cti.example \"one\"\\two") &&
                        Registry::writeDword(Hive::Machine, kServer + "\\Client", "Port", 7202) &&
                        Registry::writeString(Hive::User, kServer + "\\Client", "User", "line\nbreak");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(Registry::readString(Hive::Machine, "software\\orvex\\tapi server", "SERVER"),
              QString("cti.example \"one\"\\two"));
    EXPECT_EQ(Registry::readDword(Hive::Machine, kServer + "\\Client", "Port"), 7202u);
    EXPECT_EQ(Registry::readString(Hive::User, kServer + "\\Client", "User"), QString("line\nbreak"));
    // Types do not mix, and hives are apart.
    EXPECT_FALSE(Registry::readString(Hive::Machine, kServer + "\\Client", "Port"));
    EXPECT_FALSE(Registry::readDword(Hive::Machine, kServer, "Server"));
    EXPECT_FALSE(Registry::readString(Hive::User, kServer, "Server"));
}

TEST_F(RegistryTest, EnumeratesAndDeletes)
{
    ASSERT_TRUE(Registry::writeString(Hive::User, "Software\\A\\One", "x", "1"));
    ASSERT_TRUE(Registry::writeString(Hive::User, "Software\\A\\Two", "y", "2"));
    ASSERT_TRUE(Registry::writeDword(Hive::User, "Software\\A", "n", 5));
    ASSERT_TRUE(Registry::writeString(Hive::User, "Software\\A", "m", ""));
    ASSERT_TRUE(Registry::createKey(Hive::User, "Software\\A\\Empty"));

    EXPECT_EQ(Registry::subKeys(Hive::User, "Software\\A"), QStringList({"One", "Two", "Empty"}));
    EXPECT_EQ(Registry::subKeys(Hive::User, ""), QStringList({"Software"}));
    EXPECT_EQ(Registry::valueNames(Hive::User, "software\\a"), QStringList({"n", "m"}));
    EXPECT_EQ(Registry::readString(Hive::User, "Software\\A", "m"), QString(""));

    ASSERT_TRUE(Registry::writeDword(Hive::User, "Software\\A", "n", 6)); // overwrite keeps one value
    EXPECT_EQ(Registry::valueNames(Hive::User, "Software\\A").size(), 2);
    EXPECT_TRUE(Registry::deleteValue(Hive::User, "Software\\A", "N"));
    EXPECT_FALSE(Registry::deleteValue(Hive::User, "Software\\A", "n"));
    EXPECT_EQ(Registry::valueNames(Hive::User, "Software\\A"), QStringList({"m"}));

    EXPECT_TRUE(Registry::deleteKey(Hive::User, "Software\\A"));
    EXPECT_FALSE(Registry::keyExists(Hive::User, "Software\\A\\One"));
    EXPECT_TRUE(Registry::keyExists(Hive::User, "Software"));
    EXPECT_FALSE(Registry::readString(Hive::User, "Software\\A\\Two", "y"));
}

TEST_F(RegistryTest, MachineHiveRefusesWritesFromOtherUsers)
{
    ASSERT_TRUE(Registry::writeString(Hive::Machine, kServer, "Server", "mine"));
    struct stat st {};
    ASSERT_EQ(stat(machine_.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    if (geteuid() != 0)
        GTEST_SKIP() << "handing the hive to another owner needs root";
    ASSERT_EQ(chown(machine_.toLocal8Bit().constData(), 4242, 4242), 0);
    EXPECT_FALSE(Registry::writeString(Hive::Machine, kServer, "Server", "theirs"));
    EXPECT_FALSE(Registry::deleteValue(Hive::Machine, kServer, "Server"));
    EXPECT_FALSE(Registry::deleteKey(Hive::Machine, kServer));
    EXPECT_EQ(Registry::readString(Hive::Machine, kServer, "Server"), QString("mine"));
    // The user hive is not affected.
    EXPECT_TRUE(Registry::writeString(Hive::User, kServer, "Server", "user"));
}

// ---- writes that cannot be done ----

TEST(RegistryFullDisk, FailedWriteLeavesEachHiveByteForByte)
{
    testsupport::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    const QByteArray machine = "REGEDIT4\n\n[Software\\Orvex\\TAPI Server]\n\"Server\"=\"pbx\"\n";
    const QByteArray user = "REGEDIT4\n\n[Software\\Orvex\\TAPI Server\\Client]\n\"CustomUserName\"=\"ann\"\n";
    ASSERT_TRUE(disk.put("machine.reg", machine));
    ASSERT_TRUE(disk.put("user.reg", user));
    setenv("ARDENA_MACHINE_HIVE", qPrintable(disk.path("machine.reg")), 1);
    setenv("ARDENA_USER_HIVE", qPrintable(disk.path("user.reg")), 1);
    ASSERT_TRUE(disk.fill());

    const QString big(8000, 'x'); // more than a page: never fits
    EXPECT_FALSE(Registry::writeDword(Hive::Machine, kKey, "RegCheck", 1));
    EXPECT_FALSE(Registry::writeString(Hive::Machine, kKey, "Server", big));
    EXPECT_FALSE(Registry::writeString(Hive::User, kSub, "CustomUserName", big));
    EXPECT_FALSE(Registry::deleteKey(Hive::User, kSub));
    EXPECT_EQ(disk.contents("machine.reg"), machine);
    EXPECT_EQ(disk.contents("user.reg"), user);
    EXPECT_EQ(Registry::readString(Hive::Machine, kKey, "Server"), QString("pbx"));
    EXPECT_EQ(QDir(disk.path("")).entryList(QDir::Files | QDir::Hidden),
              QStringList({".filler", "machine.reg", "machine.reg.lock", "user.reg", "user.reg.lock"}))
        << "no temporary file is left behind";
}

} // namespace
