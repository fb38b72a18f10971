// The summary window over the call window: lists, option rules, the calendar check and the creation of the file.
#include "desk/core/frmSubtitle.h"
#include "desk/reports/SummaryExport.h"
#include "desk/reports/frmSummary.h"
#include "tests/desk/core/CallWindowFixture.h"
#include "tests/desk/reports/QueryKiller.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TimeBounds.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// PATH holds only a stand-in spreadsheet program (or nothing) while a test runs.
class SummaryWindow : public CallWindowTest {
protected:
    void SetUp() override
    {
        CallWindowTest::SetUp();
        m_path = qgetenv("PATH");
        usePath(false);
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        CallWindowTest::TearDown();
    }

    // With the stand-in, "localc" writes its arguments to args.txt.
    void usePath(bool withSpreadsheet)
    {
        const QString bin = dir.path() + (withSpreadsheet ? "/bin" : "/empty");
        QDir().mkpath(bin);
        if (withSpreadsheet) {
            QFile script(bin + "/localc");
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            // Shell built-ins only: the stand-in runs with this PATH.
            script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + bin.toLocal8Bit()
                         + "/args.txt'\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", bin.toLocal8Bit());
    }

    static int ticked(const QListWidget *list)
    {
        int n = 0;
        for (int i = 0; i < list->count(); ++i)
            n += list->item(i)->checkState() == Qt::Checked;
        return n;
    }

    static void choose(frmSummary &s, int kind)
    {
        s.optSummarySettings[size_t(kind)]->click();
    }

    QTemporaryDir dir;
    QByteArray m_path;
};

TEST_F(SummaryWindow, OpensWithEverythingTickedAndTheShortSummary)
{
    frmSummary s(window.get());
    EXPECT_EQ(s.windowTitle(), "Ardena II - Summary");
    EXPECT_EQ(s.SSTab1->currentIndex(), 0);
    EXPECT_EQ(ticked(s.lstSummaryMSN), 5);
    EXPECT_EQ(s.lstSummaryMSN->item(0)->text(), "Baker & Sons Plumbing [0301234501]");
    EXPECT_EQ(s.summaryMSN[0], "0301234501");
    EXPECT_EQ(ticked(s.lstSummaryCustomer), 4);
    EXPECT_EQ(s.lstSummaryCustomer->item(0)->text(), "<none>");
    EXPECT_EQ(s.lstSummaryCustomer->item(0)->data(Qt::UserRole).toInt(), -1);
    EXPECT_EQ(s.lstSummaryCustomer->item(1)->text(), "Baker & Sons [C-1001]");
    EXPECT_TRUE(s.optSummary[0]->isChecked());
    EXPECT_EQ(s.optSummary[3]->text(), "from 17.05.2024 / to 17.05.2024");
    EXPECT_EQ(s.optSummary[4]->text(), "on 17.05.2024");
    EXPECT_TRUE(s.optSummarySettings[0]->isChecked());
    EXPECT_TRUE(s.cldSummary[0]->isHidden());
    EXPECT_FALSE(s.chkAllCompanies->isEnabled());
    EXPECT_FALSE(s.cmbDailyListing->isEnabled());
    EXPECT_EQ(s.cmbDailyListing->currentIndex(), -1);
    EXPECT_TRUE(s.cmdSummaryCreate->isEnabled());
    // No spreadsheet program on this PATH.
    EXPECT_FALSE(s.chkSummaryOpenInExcel->isChecked());
    EXPECT_FALSE(s.chkSummaryOpenInExcel->isEnabled());

    usePath(true);
    frmSummary withSheet(window.get());
    EXPECT_TRUE(withSheet.chkSummaryOpenInExcel->isChecked());
    EXPECT_TRUE(withSheet.chkSummaryOpenInExcel->isEnabled());
}

TEST_F(SummaryWindow, SummaryTypesRangesAndTabs)
{
    frmSummary s(window.get());
    s.optSummary[2]->click(); // total
    choose(s, SummaryDaily);
    EXPECT_TRUE(s.optSummary[0]->isChecked());
    EXPECT_FALSE(s.optSummary[2]->isEnabled());
    EXPECT_EQ(s.cmbDailyListing->currentIndex(), 0);
    EXPECT_TRUE(s.cmbDailyListing->isEnabled());
    choose(s, SummaryLong);
    EXPECT_TRUE(s.optSummary[2]->isEnabled());
    EXPECT_TRUE(s.chkAllCompanies->isEnabled());
    s.chkAllCompanies->click();
    EXPECT_FALSE(s.lstSummaryMSN->isEnabled());
    EXPECT_FALSE(s.cmdSummarySelectAll->isEnabled());

    s.SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(s.optSummarySettings[0]->isChecked());
    EXPECT_FALSE(s.chkAllCompanies->isChecked());
    EXPECT_FALSE(s.chkAllCompanies->isEnabled());
    EXPECT_TRUE(s.lstSummaryMSN->isEnabled());
    EXPECT_FALSE(s.optSummarySettings[1]->isEnabled());
    EXPECT_FALSE(s.cmbDailyListing->isEnabled());
    s.cmdSummaryDeselectAllCustomers->click();
    EXPECT_FALSE(s.cmdSummaryCreate->isEnabled());
    s.lstSummaryCustomer->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(s.cmdSummaryCreate->isEnabled());

    s.SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(s.cmbDailyListing->isEnabled()); // also with the short summary
    EXPECT_TRUE(s.optSummarySettings[2]->isEnabled());
    s.cmdSummaryDeselectAll->click();
    EXPECT_FALSE(s.cmdSummaryCreate->isEnabled());

    s.optSummary[3]->click();
    EXPECT_FALSE(s.cldSummary[1]->isHidden());
    s.optSummary[4]->click();
    EXPECT_FALSE(s.cldSummary[0]->isHidden());
    EXPECT_TRUE(s.cldSummary[1]->isHidden());
}

// Chosen by the keyboard, the accessibility path or a program: the rules
// follow the option's state, not only a mouse click.
TEST_F(SummaryWindow, RulesFollowTheOptionsHoweverTheyWereChosen)
{
    frmSummary s(window.get());
    s.optSummarySettings[SummaryLong]->setChecked(true);
    EXPECT_TRUE(s.chkAllCompanies->isEnabled());
    s.chkAllCompanies->setChecked(true);
    EXPECT_FALSE(s.lstSummaryMSN->isEnabled());
    s.optSummary[2]->setChecked(true); // total
    s.optSummarySettings[SummaryDaily]->setChecked(true);
    EXPECT_FALSE(s.chkAllCompanies->isChecked());
    EXPECT_FALSE(s.chkAllCompanies->isEnabled());
    EXPECT_TRUE(s.lstSummaryMSN->isEnabled());
    EXPECT_TRUE(s.cmbDailyListing->isEnabled());
    EXPECT_TRUE(s.optSummary[0]->isChecked());
    EXPECT_FALSE(s.optSummary[2]->isEnabled());
    s.optSummary[3]->setChecked(true);
    EXPECT_FALSE(s.cldSummary[1]->isHidden());
}

// Cancelled while the rows are written: a file the export made is gone, and
// one that was there before holds no half summary.
TEST_F(SummaryWindow, CancelledExportLeavesNoFile)
{
    sql("insert into ardena_user.msnlogs (MSN, LogDate, Calls) "
        "select '0301234501', '2024-04-10', 1 from ardena_user.seq_1_to_200000");
    frmSummary s(window.get());
    s.optSummarySettings[SummaryLong]->setChecked(true);
    s.optSummary[2]->setChecked(true);
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "existing file" : "new file");
        const QString file = dir.path() + (existed ? "/old.txt" : "/new.txt");
        if (existed) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older summary\r\n");
        }
        s.CommonDialog1 = [&](const QString &) { return file; };
        bool offered = false;
        // At the first moment the window takes events, the operator cancels.
        QTimer::singleShot(0, s.cmdSummaryCancel, [&] {
            offered = !s.cmdSummaryCancel->isHidden() && s.cmdSummaryCancel->isEnabled()
                      && !s.cmdSummaryCreate->isEnabled();
            s.cmdSummaryCancel->click();
        });
        s.cmdSummaryCreate->click();
        EXPECT_TRUE(offered);
        EXPECT_EQ(QFile::exists(file), existed);
        // An older summary the operator chose to overwrite keeps what it held.
        QFile kept(file);
        EXPECT_EQ(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray(),
            existed ? QByteArray("an older summary\r\n") : QByteArray());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), existed ? QStringList{"old.txt"} : QStringList{})
            << "nothing left beside it";
        EXPECT_FALSE(frmSubtitle::busy());
        EXPECT_TRUE(MessageBox::shown().empty());
        EXPECT_TRUE(s.cmdSummaryCancel->isHidden());
        EXPECT_TRUE(s.cmdSummaryCreate->isEnabled());
    }
}

// A statement killed by the server's administrator while the summary is
// made, in each layout (the long one in the middle of its rows): the error
// shows, nothing says the summary was made, and no file looks like one: a
// new file is gone, an older one holds what it held.
TEST_F(SummaryWindow, KilledStatementShowsTheErrorAndLeavesNoSummary)
{
    // Some 30 MB of rows: far more than the server and the sockets hold ahead of the reader.
    sql("insert into ardena_user.msnlogs (MSN, LogDate, Calls, UserName) "
        "select '0301234501', '2024-04-10', 1, repeat('x', 50) from ardena_user.seq_1_to_300000");
    const QString folder = dir.path() + "/out";
    // Some of the rows are in a file of the folder.
    const auto written = [folder] {
        for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
            if (f.fileName() != "old.txt" && f.size() > 0)
                return true;
        return false;
    };
    const struct {
        const char *name;
        int tab;
        int kind;
        bool accumulate;
        const char *locked; // held by another connection until the kill; none: killed while the rows come
        const char *like;
    } cases[] = {
        {"short", 0, SummaryShort, false, "ardena_user.msnlogs", "%`msnlogs`%"},
        {"customers", 1, SummaryShort, false, "ardena_user.msnlogs", "%`msnlogs`%"},
        {"customers accumulated", 1, SummaryShort, true, "ardena_user.msnlogs", "%`msnlogs`%"},
        {"long", 0, SummaryLong, false, nullptr, "select *%`msnlogs`%"},
        {"day-by-day", 0, SummaryDaily, false, "ardena_user.msnlogs", "%`msnlogs`%"},
    };
    for (const auto &c : cases) {
        for (const bool existed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (existed ? ", existing file" : ", new file"));
            MessageBox::clear();
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            const QString file = folder + (existed ? "/old.txt" : "/new.txt");
            if (existed) {
                QFile old(file);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("an older summary\r\n");
            }
            frmSummary s(window.get());
            s.SSTab1->setCurrentIndex(c.tab);
            if (c.tab == 0)
                choose(s, c.kind);
            s.chkCustomerAccumulate->setChecked(c.accumulate);
            s.CommonDialog1 = [&](const QString &) { return file; };
            db::Connection holder;
            test::TestDatabase::connectRoot(holder);
            if (c.locked)
                holder.Execute(QStringLiteral("lock tables ") + c.locked + QStringLiteral(" write"));
            {
                test::QueryKiller killer(c.like, c.locked ? std::function<bool()>([] { return true; }) : written);
                // While the rows come, the window takes no more of them until
                // the kill is made: it cannot come after the last row.
                QTimer hold;
                QObject::connect(&hold, &QTimer::timeout, [&] {
                    if (!written())
                        return;
                    hold.stop();
                    eventually([&] { return killer.Killed(); }, 30000);
                });
                if (!c.locked)
                    hold.start(5);
                s.cmdSummaryCreate->click();
                ASSERT_TRUE(eventually([&] {
                    QCoreApplication::processEvents();
                    return !s.Running();
                }, 60000));
                EXPECT_TRUE(killer.Finish());
            }
            holder.Execute(QStringLiteral("unlock tables"));
            EXPECT_TRUE(lastBoxText().startsWith("Error #40004 occured!\r\n")) << lastBoxText().toStdString();
            EXPECT_TRUE(lastBoxText().contains("interrupted")) << lastBoxText().toStdString();
            EXPECT_FALSE(frmSubtitle::busy()) << "no success";
            QFile kept(file);
            EXPECT_EQ(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray("(none)"),
                      existed ? QByteArray("an older summary\r\n") : QByteArray("(none)"));
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), existed ? QStringList{"old.txt"} : QStringList{})
                << "nothing left beside it";
        }
    }
}

// A desk killed while the rows of a long summary are being written: the
// chosen name holds no summary cut at some row, only an older summary that
// was there before (or nothing). The export runs in a program of its own,
// which stops taking rows once some are on disk, until it is killed.
TEST_F(SummaryWindow, KilledDeskLeavesNoCutSummaryUnderTheName)
{
    const QString child = qEnvironmentVariable("ARDENA_TEST_KILLED_EXPORT");
    if (!child.isEmpty()) {
        sql("insert into ardena_user.msnlogs (MSN, LogDate, Calls, UserName) "
            "select '0301234501', '2024-04-10', 1, repeat('x', 50) from ardena_user.seq_1_to_300000");
        const QString folder = QFileInfo(child).path();
        frmSummary s(window.get());
        choose(s, SummaryLong);
        s.optSummary[2]->setChecked(true);
        s.CommonDialog1 = [&](const QString &) { return child; };
        QTimer hold;
        QObject::connect(&hold, &QTimer::timeout, [&] {
            for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files))
                if (f.fileName() != "old.txt" && f.size() > 0) {
                    std::fputs("rows written\n", stdout);
                    std::fflush(stdout);
                    for (;;)
                        ::pause();
                }
        });
        hold.start(5);
        s.cmdSummaryCreate->click();
        FAIL() << "the summary ended before it was killed";
    }
    const QByteArray older("an older summary\r\n");
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "existing file" : "new file");
        const QString folder = dir.path() + (existed ? "/existing" : "/new");
        QDir().mkpath(folder);
        const QString file = folder + "/Summary.txt";
        if (existed) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(older);
        }
        QProcess desk;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QString::fromLocal8Bit(m_path));
        env.insert("ARDENA_TEST_KILLED_EXPORT", file);
        desk.setProcessEnvironment(env);
        desk.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=SummaryWindow.KilledDeskLeavesNoCutSummaryUnderTheName"});
        QByteArray output;
        QDeadlineTimer deadline(120000);
        while (!output.contains("rows written") && desk.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            desk.waitForReadyRead(1000);
            output += desk.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("rows written")) << output.toStdString();
        ::kill(pid_t(desk.processId()), SIGKILL);
        ASSERT_TRUE(desk.waitForFinished(test::kHangGuardMs));
        QFile chosen(file);
        const QByteArray held = chosen.open(QIODevice::ReadOnly) ? chosen.readAll() : QByteArray();
        EXPECT_TRUE(held == (existed ? older : QByteArray())) << "the name holds " << held.size() << " bytes";
    }
}

TEST_F(SummaryWindow, SecondDateBeforeTheFirstIsRefused)
{
    frmSummary s(window.get());
    s.optSummary[3]->click();
    s.cldSummary[0]->setSelectedDate(QDate(2024, 5, 18)); // after the hidden or shown second date
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text, "Second date must be greater than first date!");
    EXPECT_EQ(s.cldSummary[0]->selectedDate(), QDate(2024, 5, 17));
    s.cldSummary[0]->setSelectedDate(QDate(2024, 5, 3));
    s.cldSummary[1]->setSelectedDate(QDate(2024, 5, 3)); // equal is fine
    EXPECT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(s.optSummary[3]->text(), "from 03.05.2024 / to 03.05.2024");
    s.cldSummary[1]->setSelectedDate(QDate(2024, 5, 2));
    EXPECT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(s.cldSummary[1]->selectedDate(), QDate(2024, 5, 3));
}

TEST_F(SummaryWindow, CreateWritesTheFileAndOpensIt)
{
    sql("insert into ardena_user.msnlogs (MSN, LogDate, Calls, Duration) values ('0301234501', '2024-04-10', 1, 42)");
    usePath(true);
    frmSummary s(window.get());
    const QString file = dir.path() + "/Summary 1.csv";
    QString suggested;
    s.CommonDialog1 = [&](const QString &name) {
        suggested = name;
        return file;
    };
    s.cmdSummaryDeselectAll->click();
    s.lstSummaryMSN->item(0)->setCheckState(Qt::Checked);
    s.cmdSummaryCreate->click();
    EXPECT_EQ(suggested, "Summary_20240517.txt");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("Company\tMSN\tCalls\tDuration[sec]\tE-Mails\tSMS\tFax\tPrint\r\n"
                                            "Baker & Sons Plumbing\t0301234501\t 1\t 42\t 0\t 0\t 0\t 0\r\n"));
    EXPECT_TRUE(frmSubtitle::busy());
    EXPECT_EQ(Subtitle().lblText[0]->text(), "Summary has been created!");

    // The stand-in runs on its own: wait for what it writes.
    const QByteArray expected = file.toLocal8Bit() + '\n'; // one argument, blank and all
    QByteArray args;
    QDeadlineTimer deadline(test::kHangGuardMs);
    while (args != expected && !deadline.hasExpired()) {
        QThread::msleep(20);
        QFile out(dir.path() + "/bin/args.txt");
        if (out.open(QIODevice::ReadOnly))
            args = out.readAll();
    }
    EXPECT_EQ(args, expected);
}

TEST_F(SummaryWindow, CancelledOrUnwritableFile)
{
    frmSummary s(window.get());
    s.CommonDialog1 = [](const QString &) { return QString(); };
    s.cmdSummaryCreate->click();
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_FALSE(frmSubtitle::busy());

    s.CommonDialog1 = [this](const QString &) { return dir.path() + "/missing/summary.txt"; };
    s.cmdSummaryCreate->click();
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Error");
    EXPECT_EQ(MessageBox::shown()[0].text, "Error while opening the output file! Please check the path and filename, "
                                           "and make sure the same file is not opened at the moment.");
    EXPECT_FALSE(frmSubtitle::busy());
}

// A failed write says so instead of the subtitle; a device is written in
// place, never replaced by a file.
TEST_F(SummaryWindow, FullDeviceReportsTheFailure)
{
    usePath(true);
    frmSummary s(window.get());
    s.CommonDialog1 = [](const QString &) { return QStringLiteral("/dev/full"); };
    s.cmdSummaryCreate->click();
    EXPECT_EQ(lastBoxText(), "Error while writing the output file (No space left on device)! The file is incomplete.");
    EXPECT_EQ(MessageBox::shown().back().title, "Error");
    EXPECT_FALSE(frmSubtitle::busy());
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_FALSE(QFile::exists(dir.path() + "/bin/args.txt")); // nothing opened
}

// Over an older summary on a full disk: it stays byte for byte, and the box
// says that it does.
TEST_F(SummaryWindow, FullDiskKeepsTheOlderSummary)
{
    testsupport::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    const QByteArray older("an older summary\r\n");
    ASSERT_TRUE(disk.put("old.txt", older));
    ASSERT_TRUE(disk.fill());
    frmSummary s(window.get());
    s.CommonDialog1 = [&](const QString &) { return disk.path("old.txt"); };
    s.cmdSummaryCreate->click();
    EXPECT_EQ(lastBoxText(), "Error while writing the output file (No space left on device)! The summary has not "
                             "been saved; the file holds what it held before.");
    EXPECT_FALSE(frmSubtitle::busy());
    EXPECT_EQ(disk.contents("old.txt"), older);
    EXPECT_EQ(QDir(disk.path(".")).entryList(QDir::Files | QDir::Hidden), QStringList({".filler", "old.txt"}));
}

// Runs itself again in a mount namespace of its own, over a tmpfs of one
// page that a filler has taken: the summary's file is made, its write
// fails, and it is removed again.
TEST_F(SummaryWindow, FullFileSystemLeavesNoFileBehind)
{
    const QString full = qEnvironmentVariable("ARDENA_TEST_FULL_TMPFS");
    if (!full.isEmpty()) {
        QFile filler(full + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(4096, 'x'));
        filler.close();
        frmSummary s(window.get());
        s.CommonDialog1 = [&](const QString &name) { return full + "/" + name; };
        s.cmdSummaryCreate->click();
        EXPECT_EQ(lastBoxText(),
                  "Error while writing the output file (No space left on device)! The summary has not been saved.");
        EXPECT_FALSE(frmSubtitle::busy());
        EXPECT_EQ(QDir(full).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"filler"});
        return;
    }
    const QString mount = dir.path() + "/small";
    QDir().mkpath(mount);
    QStringList args{"--mount", "--", "/bin/sh", "-c",
                     "mount -t tmpfs -o size=4k tmpfs \"$0\" && ARDENA_TEST_FULL_TMPFS=\"$0\" exec \"$1\" "
                     "--gtest_filter=SummaryWindow.FullFileSystemLeavesNoFileBehind",
                     mount, QCoreApplication::applicationFilePath()};
    if (::geteuid() != 0)
        args.prepend("--map-root-user");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QString::fromLocal8Bit(m_path)); // the set-up's stand-in PATH has no unshare
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("/usr/bin/unshare", args);
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitCode() != 0 && !output.contains("[ RUN      ]"))
        GTEST_SKIP() << "no mount namespace with a tmpfs here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_TRUE(QDir(mount).isEmpty()); // the tmpfs stayed in the child's namespace
}

} // namespace
