// The registration tool: registers the telephony library in the machine hive and takes it out
// again; on a full disk or a hive it may not write it reports the write's own error and leaves the hive as it was.
#include "platform/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "tests/support/FullDisk.h"
#include "tests/support/StoppedLockHolder.h"
#include "tests/support/TimeBounds.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using platform::Hive;
using platform::Registry;

namespace {

// Runs the tool from ARDENA_BIN_DIR against the given machine hive; gives -1 if it does not finish
// within the hang guard, otherwise its exit code, filling output only when it has finished.
int regsvr(const QString &hive, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // stdout and stderr merged, so a single readAll gets all the tool wrote.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ARDENA_MACHINE_HIVE"), hive);
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena-regsvr"), arguments);
    if (!process.waitForFinished(test::kHangGuardMs))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode();
}

// Asks this process's COM layer for the class id of the library's prog ID; the answer comes from
// the hive named by this process's own ARDENA_MACHINE_HIVE.
bool registered()
{
    CLSID clsid{};
    return CLSIDFromProgID(com::Bstr(QStringLiteral("Pylonex.Application")).get(), &clsid) == S_OK;
}

} // namespace

TEST(Regsvr, RegistersAndUnregistersTheLibraryInTheMachineHive)
{
    QTemporaryDir dir;
    const QString hive = dir.filePath(QStringLiteral("machine.reg"));
    // Points this process at the same hive as the tool, so registered() sees what the tool writes.
    qputenv("ARDENA_MACHINE_HIVE", hive.toLocal8Bit());
    const QString library = qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/libPylonex.so");

    EXPECT_FALSE(registered());
    ASSERT_EQ(regsvr(hive, {library}), 0);
    EXPECT_TRUE(registered());
    ASSERT_EQ(regsvr(hive, {QStringLiteral("/u"), library}), 0);
    EXPECT_FALSE(registered());
    QString output;
    EXPECT_EQ(regsvr(hive, {QStringLiteral("/u"), library}, &output), 0) << "nothing left to remove is no failure";
    // The tool also reports success when there was nothing to remove.
    EXPECT_TRUE(output.contains(QStringLiteral("succeeded"))) << qPrintable(output);

    // A library that does not exist gives exit code 1; no arguments at all gives 2.
    EXPECT_EQ(regsvr(hive, {dir.filePath(QStringLiteral("missing.so"))}), 1);
    EXPECT_EQ(regsvr(hive, {}), 2);
    // Removed so that later tests are not pointed at a directory that is about to be deleted.
    qunsetenv("ARDENA_MACHINE_HIVE");
}

TEST(Regsvr, FullDiskFailsTheRegistrationAndLeavesTheHive)
{
    testsupport::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    // The hive holds an unrelated class, so "left as it was" compares real content.
    const QByteArray before("REGEDIT4\n\n[Software\\Classes\\Other.Application]\n\"\"=\"Other\"\n");
    ASSERT_TRUE(disk.put(QStringLiteral("machine.reg"), before));
    ASSERT_TRUE(disk.fill());

    QString output;
    EXPECT_EQ(regsvr(disk.path(QStringLiteral("machine.reg")),
                     {qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/libPylonex.so")}, &output),
              1);
    // The failure message names the registration entry point that failed.
    EXPECT_TRUE(output.contains(QStringLiteral("DllRegisterServer of"))) << qPrintable(output);
    // The write's own error, ERROR_DISK_FULL, not "access denied".
    EXPECT_TRUE(output.contains(QStringLiteral("failed: 0x80070070"))) << qPrintable(output);
    // The failed registration did not touch the hive.
    EXPECT_EQ(disk.contents(QStringLiteral("machine.reg")), before);
}

// A program stopped while it holds the hive's lock: every key is still tried,
// but the lock is waited for once, not once for each of the keys; also when
// only the type library's keys are left (a removal cut short before).
TEST(Regsvr, UnregistrationBehindAHeldLockWaitsForItOnce)
{
    const QString library = qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/libPylonex.so");
    // Run once with the whole registration in place and once with only the type library's keys
    // left.
    for (const bool typeLibraryOnly : {false, true}) {
        SCOPED_TRACE(typeLibraryOnly ? "type library only" : "whole registration");
        QTemporaryDir dir;
        const QString hive = dir.filePath(QStringLiteral("machine.reg"));
        ASSERT_EQ(regsvr(hive, {library}), 0);
        if (typeLibraryOnly) {
            // Set only while deleting, so the in-process Registry calls act on this hive.
            qputenv("ARDENA_MACHINE_HIVE", hive.toLocal8Bit());
            // Every subkey of the classes root except TypeLib and Interface is deleted, which
            // leaves only the type library's keys.
            const QString classes = com::classesRoot();
            for (const QString &key : Registry::subKeys(Hive::Machine, classes)) {
                if (key != QLatin1String("TypeLib") && key != QLatin1String("Interface")) {
                    ASSERT_TRUE(Registry::deleteKey(Hive::Machine, classes + '\\' + key));
                }
            }
            qunsetenv("ARDENA_MACHINE_HIVE");
        }
        QFile file(hive);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The bytes before the removal attempt, to compare with after.
        const QByteArray before = file.readAll();
        file.close();

        testsupport::StoppedLockHolder holder(QFile::encodeName(hive + QStringLiteral(".lock")));
        ASSERT_TRUE(holder.holding());
        QString output;
        QElapsedTimer clock;
        clock.start();
        // With the lock held, the removal fails with exit code 1.
        EXPECT_EQ(regsvr(hive, {QStringLiteral("/u"), library}, &output), 1) << qPrintable(output);
        // The elapsed time must fit a single lock wait.
        EXPECT_TRUE(test::atMostOneWait(clock.elapsed(), Registry::kLockWaitMs));
        // ERROR_LOCK_VIOLATION, the first write's own error.
        EXPECT_TRUE(output.contains(QStringLiteral("DllUnregisterServer of"))) << qPrintable(output);
        EXPECT_TRUE(output.contains(QStringLiteral("failed: 0x80070021"))) << qPrintable(output);
        // Released before the comparison; the file still equals its bytes from before.
        holder.release();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

// A hive its owner may not write (mode 0444): "access denied", 0x80070005,
// for registering and for taking out what is registered; taking out what is
// not there is no failure. Root writes any file, so as root the tool runs as
// the hive's owner "nobody".
TEST(Regsvr, ReadOnlyHiveFailsWithAccessDenied)
{
    const QString library = qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/libPylonex.so");
    const QByteArray other("REGEDIT4\n\n[Software\\Classes\\Other.Application]\n\"\"=\"Other\"\n");
    // One row per run: whether the library is registered before, the tool's arguments, the
    // expected exit code and a phrase its output must contain.
    const struct {
        const char *name;
        bool registeredBefore;
        QStringList arguments;
        int exitCode;
        const char *said;
    } rows[] = {
        {"register", false, {library}, 1, "DllRegisterServer of"},
        {"unregister", true, {QStringLiteral("/u"), library}, 1, "DllUnregisterServer of"},
        {"unregister-nothing", false, {QStringLiteral("/u"), library}, 0, "DllUnregisterServer in"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString hive = dir.filePath(QStringLiteral("machine.reg"));
        {
            QFile f(hive);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(other);
        }
        if (row.registeredBefore) {
            ASSERT_EQ(regsvr(hive, {library}), 0);
        }
        QByteArray before;
        {
            QFile f(hive);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        // Mode 0444: nobody, the owner included, may write the hive.
        ASSERT_TRUE(QFile::setPermissions(hive, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QString program = qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena-regsvr");
        QStringList arguments = row.arguments;
        // As root, the folder and the hive go to uid and gid 65534 and the tool runs as that user
        // through setpriv, so the read-only mode does stop it.
        if (::geteuid() == 0) {
            const QByteArray folder = QFile::encodeName(dir.path()), file = QFile::encodeName(hive);
            ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
            ASSERT_EQ(::chown(file.constData(), 65534, 65534), 0);
            arguments.prepend(program);
            // The command becomes setpriv with its options, then the tool's path, then the row's
            // arguments.
            arguments = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                    QStringLiteral("--clear-groups")} + arguments;
            program = QStringLiteral("setpriv");
        }
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ARDENA_MACHINE_HIVE"), hive);
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        // Asserted here, so a tool that hangs fails the row at once.
        ASSERT_TRUE(process.waitForFinished(test::kHangGuardMs));
        const QString output = QString::fromLocal8Bit(process.readAll());
        EXPECT_EQ(process.exitCode(), row.exitCode) << qPrintable(output);
        EXPECT_TRUE(output.contains(QLatin1String(row.said))) << qPrintable(output);
        // Only a failing row must report access denied; removing nothing just succeeds.
        if (row.exitCode != 0) {
            EXPECT_TRUE(output.contains(QStringLiteral("failed: 0x80070005"))) << qPrintable(output);
        }
        QFile f(hive);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // In every row, failing or not, the hive is left byte for byte as it was.
        EXPECT_EQ(f.readAll(), before);
    }
}
