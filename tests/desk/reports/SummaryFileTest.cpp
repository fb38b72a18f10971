// The summary's file over an older one: it takes the older file's place, mode and links, or leaves it whole.
#include "desk/reports/SummaryFile.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray older("an older summary\r\n");

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// About 40 KiB of lines, ten pages of a file system.
QByteArray summary()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 40 * 1024; ++i)
        bytes += "Company " + QByteArray::number(i) + "\t0301234501\t 1\t 42\t 0\t 0\t 0\t 0\r\n";
    return bytes;
}

TEST(SummaryFile, ReplacesAnOlderFileKeepingItsModeAndItsLinks)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.txt");
    ASSERT_TRUE(QFile(plain).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(plain).constData(), 0640), 0);
    ASSERT_EQ(WriteSummaryFile(plain, "new\r\n").kind, SummaryFileResult::Written);
    EXPECT_EQ(contents(plain), "new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(plain).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link keeps leading to the file; the file it leads to is replaced.
    QDir().mkpath(dir.filePath("real"));
    const QString target = dir.filePath("real/summary.txt");
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.txt")));
    ASSERT_EQ(WriteSummaryFile(dir.filePath("link.txt"), "linked\r\n").kind, SummaryFileResult::Written);
    EXPECT_EQ(QFileInfo(dir.filePath("link.txt")).symLinkTarget(), target);
    EXPECT_EQ(contents(target), "linked\r\n");

    // A file with two names shows the new summary under both.
    const QString second = dir.filePath("second.txt");
    ASSERT_EQ(::link(QFile::encodeName(plain).constData(), QFile::encodeName(second).constData()), 0);
    ASSERT_EQ(WriteSummaryFile(second, "both\r\n").kind, SummaryFileResult::Written);
    EXPECT_EQ(contents(plain), "both\r\n");
    EXPECT_EQ(contents(second), "both\r\n");

    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"link.txt", "plain.txt", "second.txt"}))
        << "nothing left beside them";
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"summary.txt"});
}

// On a disk with room for the new summary once but not twice, or not at all:
// the older file is replaced by the whole summary, or stays byte for byte.
TEST(SummaryFile, FullDiskNeverCutsTheOlderFile)
{
    const struct {
        const char *name;
        int room;
        bool secondName;
        bool written;
    } cases[] = {
        {"room for one copy", 44 * 1024, false, true},
        {"no room", 0, false, false},
        {"two names, room for one copy", 44 * 1024, true, false},
    };
    const QByteArray bytes = summary();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FullDisk disk;
        if (!disk.ready())
            GTEST_SKIP() << "mounting a file system needs root";
        ASSERT_TRUE(disk.put("old.txt", older));
        if (c.secondName) {
            ASSERT_EQ(::link(QFile::encodeName(disk.path("old.txt")).constData(),
                             QFile::encodeName(disk.path("second.txt")).constData()),
                      0);
        }
        ASSERT_TRUE(disk.fill());
        QFile filler(disk.path(".filler"));
        ASSERT_TRUE(filler.resize(filler.size() - c.room));

        const SummaryFileResult result = WriteSummaryFile(disk.path("old.txt"), bytes);
        EXPECT_EQ(result.kind, c.written ? SummaryFileResult::Written : SummaryFileResult::WriteFailed);
        EXPECT_EQ(result.kept, !c.written);
        EXPECT_FALSE(result.removed);
        EXPECT_EQ(disk.contents("old.txt"), c.written ? bytes : older);
        QStringList names{".filler", "old.txt"};
        if (c.secondName) {
            EXPECT_EQ(disk.contents("second.txt"), older);
            names << "second.txt";
        }
        EXPECT_EQ(QDir(disk.path(".")).entryList(QDir::Files | QDir::Hidden), names) << "nothing left beside it";
    }
}

// Another desk saves its summary under the same name while this export is
// made: when this one is cancelled or fails, the other desk's file stays.
TEST(SummaryFile, AFailedNewSummaryLeavesAnotherDesksFileOfTheSameName)
{
    const QByteArray others("another desk's summary\r\n");
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "disk full" : "cancelled");
        testsupport::FullDisk disk;
        if (full && !disk.ready()) {
            GTEST_SKIP() << "mounting a file system needs root";
        }
        const QString name = disk.path("Summary.txt");
        ASSERT_TRUE(disk.put("other.tmp", others));
        if (full) {
            ASSERT_TRUE(disk.fill());
        }
        {
            SummaryFile file;
            ASSERT_EQ(file.Open(name).kind, SummaryFileResult::Written);
            file.WriteBytes(summary());
            // The other desk's summary takes the name, as a complete file does.
            ASSERT_EQ(::rename(QFile::encodeName(disk.path("other.tmp")).constData(),
                               QFile::encodeName(name).constData()),
                      0);
            if (full) {
                const SummaryFileResult result = file.Finish();
                EXPECT_EQ(result.kind, SummaryFileResult::WriteFailed);
                EXPECT_TRUE(result.removed) << "this export's file is gone";
            } else {
                file.Discard();
            }
        }
        EXPECT_EQ(disk.contents("Summary.txt"), others);
    }
}

} // namespace
