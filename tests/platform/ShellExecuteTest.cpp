// ShellExecute: which program each verb starts with which words, its failure codes, and no shell in between.
#include "platform/ShellExecute.h"

#include "platform/Clock.h"
#include "tests/support/TimeBounds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

using platform::ShellExecute;
using platform::ShellVerb;

namespace {

// One call the recording launcher received: the program path, its argument list and the working
// directory, which is empty where none is given.
struct Launch {
    QString program;
    QStringList arguments;
    QString directory;
};

// Each test gets a temporary folder holding fake xdg-open and lp tools, an empty document, a
// subfolder and an executable script, plus a launcher that records calls instead of starting
// anything; tests that need real processes put the default launcher back themselves.
class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // PATH is saved so TearDown can restore it, because qputenv changes it for the whole test
        // process.
        oldPath = qgetenv("PATH");
        // The desktop tools come from a private bin folder.
        bin = dir.filePath("bin");
        QDir().mkpath(bin);
        for (const char *tool : {"xdg-open", "lp"})
            makeExecutable(bin + '/' + tool, "#!/bin/sh\nexit 0\n");
        // PATH holds only the bin folder, so a tool removed from it is missing altogether; the
        // failure test relies on this when it deletes xdg-open.
        qputenv("PATH", QFile::encodeName(bin));
        // The recorder returns true for every call, so results here depend only on ShellExecute's
        // own checks and choices.
        platform::SetShellLauncher([this](const QString &program, const QStringList &arguments, const QString &wd) {
            launches.push_back({program, arguments, wd});
            return true;
        });
        QFile doc(dir.filePath("letter.odt"));
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        QDir().mkpath(dir.filePath("folder"));
        makeExecutable(dir.filePath("tool.sh"), "#!/bin/sh\nexit 0\n");
    }
    void TearDown() override
    {
        // An empty launcher restores the default one, so no later test reaches a recorder that
        // captures this finished fixture.
        platform::SetShellLauncher({});
        qputenv("PATH", oldPath);
    }
    // Writes a script readable, writable and executable by its owner only; a failing ASSERT here
    // leaves only this helper, not the calling test.
    static void makeExecutable(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QTemporaryDir dir;
    QString bin;
    QByteArray oldPath;
    std::vector<Launch> launches;
};

TEST_F(Shell, EachVerbStartsItsProgramWithTheWordsAsAList)
{
    struct Case {
        const char *name;
        ShellVerb verb;
        QString file, parameters, directory;
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };
    const QString d = dir.path();
    const Case cases[] = {
        {"web-address-opens-in-browser", ShellVerb::Open, "https://example.org/a?b=c", "--x", d, bin + "/xdg-open",
         {"https://example.org/a?b=c"}, ""},
        {"document-opens-with-its-program", ShellVerb::Open, d + "/letter.odt", "", "", bin + "/xdg-open",
         {d + "/letter.odt"}, ""},
        {"file-url-is-a-path", ShellVerb::Open, "file://" + d + "/letter.odt", "", "", bin + "/xdg-open",
         {d + "/letter.odt"}, ""},
        {"program-gets-parameters-and-directory", ShellVerb::Open, "tool.sh", "-v \"two words\" ;rm -rf x", d,
         d + "/tool.sh", {"-v", "two words", ";rm", "-rf", "x"}, d},
        {"program-on-path", ShellVerb::Open, "lp", "-d x", "", bin + "/lp", {"-d", "x"}, ""},
        {"print-goes-to-lp", ShellVerb::Print, d + "/letter.odt", "", "", bin + "/lp", {d + "/letter.odt"}, ""},
        {"explore-opens-the-folder", ShellVerb::Explore, d + "/folder", "", "", bin + "/xdg-open",
         {d + "/folder"}, ""},
    };
    for (const Case &c : cases) {
        launches.clear();
        // A result above 32 is success; ASSERT_EQ on the count stops before indexing an empty
        // vector.
        EXPECT_GT(ShellExecute(c.verb, c.file, c.parameters, c.directory, 1), 32) << c.name;
        ASSERT_EQ(launches.size(), 1u) << c.name;
        EXPECT_EQ(launches[0].program, c.program) << c.name;
        EXPECT_EQ(launches[0].arguments, c.arguments) << c.name;
        EXPECT_EQ(launches[0].directory, c.workingDirectory) << c.name;
    }
}

TEST_F(Shell, FailuresGiveTheShellCodesAndStartNothing)
{
    struct Case {
        const char *name;
        ShellVerb verb;
        QString file, directory;
        int code;
    };
    const QString d = dir.path();
    // Codes by case: 2 for a missing file or empty name, 3 for a missing folder or working
    // directory, 31 for a verb that does not fit its target, such as printing a URL or folder or
    // exploring a file.
    const Case cases[] = {
        {"missing-file", ShellVerb::Open, d + "/nothing.odt", "", 2},
        {"missing-folder", ShellVerb::Open, d + "/no/such/file.odt", "", 3},
        {"missing-working-directory", ShellVerb::Open, d + "/tool.sh", d + "/gone", 3},
        {"empty-link", ShellVerb::Open, "", "", 2},
        {"print-missing-file", ShellVerb::Print, d + "/nothing.pdf", "", 2},
        {"print-web-address", ShellVerb::Print, "http://example.org/", "", 31},
        {"print-folder", ShellVerb::Print, d + "/folder", "", 31},
        {"explore-missing-folder", ShellVerb::Explore, d + "/gone", "", 3},
        {"explore-file", ShellVerb::Explore, d + "/letter.odt", "", 31},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShellExecute(c.verb, c.file, QString(), c.directory, 1), c.code) << c.name;
    // One check after all cases covers each of them, since the recorder keeps every launch.
    EXPECT_TRUE(launches.empty());

    // Without the desktop tool nothing is associated.
    QFile::remove(bin + "/xdg-open");
    // With xdg-open gone from the only PATH folder, a document and a URL both get 31, the same
    // code as a verb that does not fit.
    EXPECT_EQ(ShellExecute(ShellVerb::Open, d + "/letter.odt", QString(), QString(), 1), 31);
    EXPECT_EQ(ShellExecute(ShellVerb::Open, "https://example.org/", QString(), QString(), 1), 31);
}

TEST_F(Shell, AProgramRunsWithoutAShell)
{
    // The real launcher is needed so echo.sh actually runs and shows how the words arrive.
    platform::SetShellLauncher({});
    const QString out = dir.filePath("argv.txt");
    // Each received word goes on its own line of argv.txt, written relative to the working
    // directory ShellExecute was given.
    makeExecutable(dir.filePath("echo.sh"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > argv.txt\n");
    EXPECT_GT(ShellExecute(ShellVerb::Open, dir.filePath("echo.sh"), "one \"t w o\" $(touch pwned);x", dir.path(), 1),
              32);
    // The script writes line by line: wait for its whole output, not its first line.
    const QByteArray expected = "one\nt w o\n$(touch\npwned);x\n";
    QByteArray written;
    QDeadlineTimer deadline(test::kHangGuardMs);
    while (written != expected && !deadline.hasExpired()) {
        QThread::msleep(20);
        QFile file(out);
        if (file.open(QIODevice::ReadOnly))
            written = file.readAll();
    }
    EXPECT_EQ(written, expected);
    // "$(touch pwned);x" arrived as two plain words and no file was made, so nothing read the
    // parameters as shell syntax.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pwned")));
}

// xdg-open and lp are asked how it went: a failing one is a failure of the shell, not a run.
TEST_F(Shell, AFailingHelperGivesNoAssociation)
{
    platform::SetShellLauncher({});
    const QString d = dir.path();
    // lp on a desk without a default printer; xdg-open for a type no program opens.
    makeExecutable(bin + "/lp", "#!/bin/sh\necho 'lp: Error - No default destination.' >&2\nexit 1\n");
    makeExecutable(bin + "/xdg-open", "#!/bin/sh\nexit 3\n");
    struct Case {
        const char *name;
        ShellVerb verb;
        QString file;
    };
    const Case cases[] = {
        {"print-without-printer", ShellVerb::Print, d + "/letter.odt"},
        {"open-document-without-program", ShellVerb::Open, d + "/letter.odt"},
        {"open-web-address-without-browser", ShellVerb::Open, "https://example.org/"},
        {"explore-without-file-manager", ShellVerb::Explore, d + "/folder"},
    };
    // Every verb gets 31 when its helper exits non-zero, whether lp prints an error or xdg-open
    // just fails.
    for (const Case &c : cases)
        EXPECT_EQ(ShellExecute(c.verb, c.file, QString(), QString(), 1), 31) << c.name;

    // The same print succeeds once lp exits 0, so the 31s above came from the exit status, not
    // from the file.
    makeExecutable(bin + "/lp", "#!/bin/sh\nexit 0\n");
    EXPECT_GT(ShellExecute(ShellVerb::Print, d + "/letter.odt", QString(), QString(), 0), 32);
}

// A helper still busy after the short wait (xdg-open waiting for what it opened) has run, and goes on.
TEST_F(Shell, AHelperStillRunningAfterTheWaitHasRunAndIsLeftRunning)
{
    int argc = 1;
    char name[] = "shell-test";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // An application instance is made only if none exists, for the deferred deletion at the end;
    // unique_ptr destroys it when the test ends.
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    platform::SetShellLauncher({});
    const QString release = dir.filePath("release"), done = dir.filePath("done");
    // The helper loops until the release file exists and only then touches done, so it cannot
    // finish before the test lets it.
    makeExecutable(bin + "/xdg-open", "#!/bin/sh\nwhile [ ! -e '" + release.toUtf8() + "' ]; do /bin/sleep 0.05; done\n/usr/bin/touch '"
                                          + done.toUtf8() + "'\n");
    {
        ManualClock clock; // the wait runs out at once
        ScopedClock use(clock);
        EXPECT_GT(ShellExecute(ShellVerb::Open, dir.filePath("letter.odt"), QString(), QString(), 1), 32);
    }
    // The helper is released only after ShellExecute has returned; done appearing within 60 s
    // shows it was not killed when the wait ran out.
    QFile(release).open(QIODevice::WriteOnly);
    QDeadlineTimer deadline(60000);
    while (!QFileInfo::exists(done) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(done)) << "the helper was stopped";
    // Its end is seen and its process object goes.
    Clock::current().wait(200);
    // Posted deletions run only when sent, so this deletes the process object before the
    // application is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
