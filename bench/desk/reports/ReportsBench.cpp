// Times the reports on a large database against the same SQL run alone by the mariadb command line.
//   reports_bench <database host> <root password> [runs]          every report, medians and ratios
//   reports_bench <database host> <root password> --long-memory   peak memory of the long summary, whole history
// Fill the database first with make_large_data.sh (beside this file). Run with QT_QPA_PLATFORM=offscreen.
#include "common/db/Connection.h"
#include "common/db/Recordset.h"
#include "desk/core/modDeklaration.h"
#include "desk/reports/JournalData.h"
#include "desk/reports/ReportMonth.h"
#include "desk/reports/frmGlobalLogs.h"
#include "desk/reports/frmSummary.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Set once from the command line in main before any call to cli, which passes them to the mariadb
// client so it can reach the server as root.
QString host, rootPassword;

// Takes a copy and sorts it, so the caller's order is kept; for an even count it picks the upper
// middle, e.g. four values give the third smallest. main calls it with at least one value because
// runs is never below 1.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall-clock milliseconds (nanoseconds divided by 1e6) of everything run does, painting and event
// processing included.
double timed(const std::function<void()> &run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return timer.nsecsElapsed() / 1e6;
}

// The SQL alone: the command line client, rows read and thrown away.
double cli(const QString &sql)
{
    // Each call starts a new client process, so the yardstick includes process start and
    // connecting as well as the statements themselves.
    return timed([&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password goes through MYSQL_PWD, not the argument list; --no-defaults skips option
        // files, and -B -N give bare batch rows, which go to the null device.
        env.insert(QStringLiteral("MYSQL_PWD"), rootPassword);
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("-h") + host,
                                            QStringLiteral("-P3306"), QStringLiteral("-uroot"), QStringLiteral("-B"),
                                            QStringLiteral("-N"), QStringLiteral("-e"), sql});
        // Waits up to ten minutes; a timeout or a nonzero exit prints the SQL and the client's
        // errors and ends the bench, so no ratio is ever built on a failed query.
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "mariadb failed: %s\n%s\n", qPrintable(sql), p.readAllStandardError().constData());
            std::exit(1);
        }
    });
}

long peakKb()
{
    // VmHWM is the process's peak resident memory in kB on Linux; a line "VmHWM:   123456 kB"
    // loses its label through mid(6), then trimmed() and the first token give 123456. It returns
    // -1 when the file or the line is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

void resetPeak()
{
    // Writing "5" resets the peak counter, so the next VmHWM reading covers only what runs
    // afterwards; if the file cannot be opened, the old peak stays.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The year that ends with the bench month (the last full month).
struct Year {
    QDate from, to;
};
Year benchYear()
{
    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    // With today in month M, monthStart is the first of M-1, from is the first of M-12 and to is
    // the first of M minus one day: twelve full months.
    return {monthStart.addMonths(-11), monthStart.addMonths(1).addDays(-1)};
}

// kind indexes optSummarySettings, customers picks the second tab, wholeHistory picks
// optSummary[2] over the date range; the rows' brace lists fill these fields in order, e.g. {0,
// true, true} sets customers and accumulate.
struct Choice {
    int kind = 0;
    bool customers = false;
    bool accumulate = false;
    bool allCompanies = false;
    bool wholeHistory = false;
};

// Sets the summary window as an operator would and creates the file.
void runSummary(const QString &file, const Choice &c)
{
    frmSummary w;
    w.show(); // painted while it works, as on the desk
    // Answers the save dialog with the bench's file, so no dialog waits and each run overwrites
    // the same file; opening in Excel is switched off as well.
    w.CommonDialog1 = [&](const QString &) { return file; };
    w.chkSummaryOpenInExcel->setChecked(false);
    if (c.customers)
        w.SSTab1->setCurrentIndex(1);
    if (c.wholeHistory) {
        w.optSummary[2]->click();
    } else {
        const Year y = benchYear();
        w.optSummary[3]->click();
        w.cldSummary[0]->setSelectedDate(y.from);
        w.cldSummary[1]->setSelectedDate(y.to);
    }
    w.optSummarySettings[size_t(c.kind)]->click();
    if (c.accumulate)
        w.chkCustomerAccumulate->setChecked(true);
    if (c.allCompanies)
        w.chkAllCompanies->click();
    // Called directly, so the timing ends when the summary has been written.
    w.cmdSummaryCreate_Click();
}

QString sqlDate(const QDate &d) { return d.toString(Qt::ISODate); }

// name is printed and matched against REPORTS_BENCH_ONLY, action does the report's work, yardstick
// is the SQL handed to cli.
struct Row {
    const char *name;
    std::function<void()> action;
    QString yardstick;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: reports_bench <database host> <root password> [runs | --long-memory]\n");
        return 2;
    }
    host = QString::fromLocal8Bit(argv[1]);
    rootPassword = QString::fromLocal8Bit(argv[2]);
    const QString mode = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    MessageBox::script();

    sqlServerHost = host;
    // The reports' own connection uses the desk's user, not root; root is used only by the command
    // line client.
    dbConnection.Open(host, QStringLiteral("ardena_user"), QStringLiteral("kelb"), QStringLiteral("ardena_master"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("summary.txt"));

    // Resets the peak first, so "before" is the memory after start-up and the printed peak covers
    // the one long summary. This mode has no yardstick and no repeats.
    if (mode == QLatin1String("--long-memory")) {
        resetPeak();
        const long before = peakKb();
        const double ms = timed([&] { runSummary(file, {1, false, false, true, true}); });
        std::printf("long summary, all companies, whole history: %.0f ms, %lld bytes written, peak memory %.0f MB "
                    "(%.0f MB before)\n",
                    ms, QFile(file).size(), peakKb() / 1024.0, before / 1024.0);
        return 0;
    }
    // No third argument gives 3 runs; a non-numeric one reads as 0 and becomes 1.
    const int runs = mode.isEmpty() ? 3 : std::max(1, mode.toInt());

    const Year y = benchYear();
    const QString range = QStringLiteral(" LogDate between '%1' and '%2' ").arg(sqlDate(y.from), sqlDate(y.to));
    // The MSNs as the summary lists them, each once.
    QStringList quoted;
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("select distinct MSN from ardena_client.msn_data"), dbConnection);
        for (; !rs.Eof(); rs.MoveNext())
            quoted << QLatin1Char('\'') + rs.Fields(QStringLiteral("MSN")).Value() + QLatin1Char('\'');
    }
    // As the summary asks: parts of 500 MSNs, which the server reads as
    // ranges of the index (from 1000 values on it joins a table of them).
    QStringList parts;
    // Example: 1234 MSNs give parts of 500, 500 and 234, hence three statements for each perPart
    // query.
    for (qsizetype i = 0; i < quoted.size(); i += 500)
        parts << QStringLiteral(" MSN in (") + quoted.mid(i, 500).join(QLatin1Char(',')) + QStringLiteral(") ");
    // One statement per part with the same head and tail, joined by "; ", so cli runs them all in
    // one client call.
    const auto perPart = [&](const QString &head, const QString &tail) {
        QString sql;
        for (const QString &part : parts)
            sql += head + part + QStringLiteral("and") + range + tail + QStringLiteral("; ");
        return sql;
    };
    // Shared by the three rows that only sum; the final read of msn_data is part of their
    // yardstick.
    const QString sums = perPart(QStringLiteral("select MSN, sum(eMail), sum(SMS), sum(Fax), sum(Print), sum(Calls), "
                                                "sum(Duration) from ardena_user.msnlogs where"),
                                 QStringLiteral("group by MSN"))
                         + QStringLiteral("select ID, MSN, CustomerID, CompanyName from ardena_client.msn_data order by ID");
    const QDate month = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1);
    const MonthBounds bounds{month.toString(QStringLiteral("yyyy-MM-01")), month.toString(QStringLiteral("yyyy-MM-31"))};
    const QString journalMsn = QStringLiteral("0900000001");
    QString journalSql = QStringLiteral("select * from ardena_user.msg_content where MSN='%1' and ContentDate between "
                                        "'%2' and '%3';")
                             .arg(journalMsn, bounds.from, bounds.to);
    {
        db::Recordset rs;
        // The yardstick adds one msg_outbox query per note JournalNotes returns, with the key's
        // first character dropped, matching the calls the journal row makes.
        for (const JournalNode &note : JournalNotes(dbConnection, rs, journalMsn, bounds))
            journalSql += QStringLiteral(" select * from ardena_client.msg_outbox where MsgContentID=%1;").arg(note.key.mid(1));
    }

    std::vector<Row> rows = {
        {"short summary, a year", [&] { runSummary(file, {0}); }, sums},
        {"day-by-day, a year",
         [&] { runSummary(file, {2}); },
         perPart(QStringLiteral("select MSN, LogDate, sum(Calls) from ardena_user.msnlogs where"),
                 QStringLiteral("group by MSN, LogDate"))},
        {"customers per MSN, a year", [&] { runSummary(file, {0, true}); }, sums},
        {"customers accumulated, a year", [&] { runSummary(file, {0, true, true}); }, sums},
        {"long summary, all companies, a year",
         [&] { runSummary(file, {1, false, false, true}); },
         QStringLiteral("select * from ardena_user.msnlogs where") + range},
        {"global log viewer, ticking Info (15,000 entries)",
         [&] {
             frmGlobalLogs w;
             w.show();
             // Index 5 stands for the current year: within the same year the index is 5, and in
             // January, when the last full month is December, it is 4.
             w.cmbYear->setCurrentIndex(5 + month.year() - QDate::currentDate().year());
             w.cmbMonth->setCurrentIndex(month.month() - 1);
             w.RefreshLog();
             w.chkLogLevel[0]->click();
         },
         QStringLiteral("select * from ardena_user.globallogs where LogDate between '%1' and '%2' and LogLevel in "
                        "(0,1,2)")
             .arg(bounds.from, bounds.to)},
        {"journal, one client, one month",
         [&] {
             db::Recordset rs;
             for (const JournalNode &note : JournalNotes(dbConnection, rs, journalMsn, bounds))
                 JournalDeliveries(dbConnection, rs, note.key.mid(1));
         },
         journalSql},
    };
    const QString only = qEnvironmentVariable("REPORTS_BENCH_ONLY");
    std::printf("| action | report (ms) | the same SQL alone (ms) | ratio | median of the runs' ratios |\n"
                "|---|---|---|---|---|\n");
    for (const Row &row : rows) {
        if (!only.isEmpty() && !QString::fromLatin1(row.name).contains(only))
            continue;
        // One untimed run of both sides first, so the timed runs start from warm caches.
        row.action(); // warm the buffer pool and the caches
        cli(row.yardstick);
        std::vector<double> report, sql, ratio;
        for (int i = 0; i < runs; ++i) {
            // For the log viewer only the click is timed; opening and the first refresh happen
            // outside it, and an empty grid afterwards ends the bench with an error.
            if (QString::fromLatin1(row.name).startsWith(QLatin1String("global log"))) {
                // Only the refresh after ticking Info counts, not opening the window.
                frmGlobalLogs w;
                w.show();
                w.cmbYear->setCurrentIndex(5 + month.year() - QDate::currentDate().year());
                w.cmbMonth->setCurrentIndex(month.month() - 1);
                w.RefreshLog();
                report.push_back(timed([&] { w.chkLogLevel[0]->click(); }));
                if (w.fgrGlobalLogs->rowCount() < 1) {
                    std::fprintf(stderr, "the log viewer shows nothing\n");
                    return 1;
                }
            } else {
                report.push_back(timed(row.action));
            }
            sql.push_back(cli(row.yardstick));
            // Each run's own ratio, so a slow moment weighs on both sides of it.
            ratio.push_back(report.back() / sql.back());
        }
        std::printf("| %s | %.0f | %.0f | %.2f | %.2f |\n", row.name, median(report), median(sql),
                    median(report) / median(sql), median(ratio));
        // Each table row appears as soon as its report is done, even when stdout is a pipe.
        std::fflush(stdout);
    }
    return 0;
}
