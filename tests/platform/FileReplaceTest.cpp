// Replacing a file whole through a symbolic link: the link stays, its target gets the contents.
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char *name;
    const char *link;                 // the path written to
    std::vector<const char *> chain;  // each a link to the next; the last is the file
    bool fileExists;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.name; }

class FileReplaceLink : public ::testing::TestWithParam<LinkCase> {};

// A user who keeps a settings file elsewhere and links to it expects the
// link kept, as an editor writing in place keeps it.
TEST_P(FileReplaceLink, LinkStaysAndItsTargetIsWritten)
{
    const LinkCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("kept"));
    QString at = dir.filePath(c.link);
    for (const char *next : c.chain) {
        ASSERT_TRUE(QFile::link(next, at)) << next; // relative to the link's folder
        at = QFileInfo(at).absolutePath() + '/' + next;
    }
    if (c.fileExists) {
        QFile old(at);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QString error;
    ASSERT_TRUE(platform::ReplaceFile(dir.filePath(c.link), "new", 0600, &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(dir.filePath(c.link)).isSymLink());
    QFile written(at);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << qPrintable(at);
    EXPECT_EQ(written.readAll(), QByteArray("new"));
    EXPECT_EQ(QDir(dir.filePath("kept")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
              qsizetype(c.chain.size()))
        << "no temporary file is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Links, FileReplaceLink,
    ::testing::Values(LinkCase{"to_a_file_elsewhere", "ardena.ini", {"kept/ardena.ini"}, true},
                      LinkCase{"over_two_links", "ardena.ini", {"kept/middle.ini", "ardena.ini"}, true},
                      LinkCase{"to_a_file_not_made_yet", "ardena.ini", {"kept/ardena.ini"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
