// Times whole desk processes ("/end" without a window, "/inc" until its window has painted) against two
// Qt programs that paint their window and quit: a bare window and one with the ringing window's controls.
//   desk_start_bench <database host> <root password> [runs]
// The database needs the demo data; the bench turns CloseWinAfterRingStops off
// while it runs (so "/end" ends without waiting) and restores it afterwards.
#include "common/db/Connection.h"
#include "common/db/Recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString msn = QStringLiteral("0301234501");
const QString caller = QStringLiteral("0307654321");

double runOnce(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e6;
}

struct Figures {
    double median;
    double best;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: desk_start_bench <database host> <root password> [runs]\n");
        return 2;
    }
    const QString host = QString::fromLocal8Bit(argv[1]);
    const QString rootPassword = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 20;
    const QString bin = QCoreApplication::applicationDirPath();
    const QString desk = QDir(bin).filePath(QStringLiteral("ardena"));
    const QString minimal = QDir(bin).filePath(QStringLiteral("minimal_window"));
    const QString controls = QDir(bin).filePath(QStringLiteral("ringing_controls"));

    QTemporaryDir appData;
    QDir().mkpath(appData.filePath(QStringLiteral("Ardena II")));
    QFile ini(appData.filePath(QStringLiteral("Ardena II/ardena.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[ardena]\r\nSQLServer=" + host.toLatin1() + "\r\n");
    ini.close();

    db::Connection root;
    root.Open(host, QStringLiteral("root"), rootPassword, QStringLiteral("ardena_master"));
    db::Recordset settings;
    settings.Open(QStringLiteral("select CloseWinAfterRingStops from `settings`"), root);
    const QString closeWin = settings.Fields(QStringLiteral("CloseWinAfterRingStops")).Value();
    settings.Close();
    root.Execute(QStringLiteral("update `settings` set CloseWinAfterRingStops=0"));
    const auto clearRows = [&] {
        root.Execute(QStringLiteral("delete from ardena_user.`activecalls` where MSN=?"), {msn});
    };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("APPDATA"), appData.path());
    env.insert(QStringLiteral("ARDENA_QUIT_WHEN_SHOWN"), QStringLiteral("1"));

    // Round by round, each program once per round: a machine whose load drifts
    // while the bench runs then weighs on all four alike.
    const auto runMinimal = [&] { return runOnce(minimal, {}, env); };
    const auto runControls = [&] { return runOnce(controls, {}, env); };
    const auto runEnd = [&] { return runOnce(desk, {QStringLiteral("/end"), msn, caller}, env); };
    // The ringing row goes right after each "/inc", so that the server has
    // long finished the delete when the next one starts.
    const auto runInc = [&] {
        const double ms = runOnce(desk, {QStringLiteral("/inc"), msn, caller}, env);
        clearRows();
        return ms;
    };
    clearRows();
    std::vector<double> baseMs, sameMs, endMs, incMs;
    for (int round = -1; round < runs; ++round) { // round -1 warms the caches
        const double b = runMinimal(), s = runControls(), e = runEnd(), i = runInc();
        if (round < 0)
            continue;
        baseMs.push_back(b);
        sameMs.push_back(s);
        endMs.push_back(e);
        incMs.push_back(i);
    }
    const Figures base = figures(baseMs), same = figures(sameMs), end = figures(endMs), inc = figures(incMs);
    // Each round's own ratio: a slow moment of the machine weighs on both
    // programs of a round, so these scatter less than the ratio of medians.
    std::vector<double> endRatios, incRatios;
    for (int i = 0; i < runs; ++i) {
        endRatios.push_back(endMs[i] / baseMs[i]);
        incRatios.push_back(incMs[i] / sameMs[i]);
    }
    clearRows();
    root.Execute(QStringLiteral("update `settings` set CloseWinAfterRingStops=?"), {closeWin});

    std::printf("platform %s, %d runs each (median / best, ms)\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default"))), runs);
    // Every program ends once its window's first paint has been flushed.
    std::printf("%-34s %8.1f %8.1f\n", "minimal Qt window, painted and quit", base.median, base.best);
    std::printf("%-34s %8.1f %8.1f   ratio %.2f\n", "ringing window's controls, no desk", same.median,
                same.best, same.median / base.median);
    std::printf("%-34s %8.1f %8.1f   ratio %.2f (goal <= 1.3)\n", "ardena /end (no window)", end.median, end.best,
                end.median / base.median);
    std::printf("%-34s %8.1f %8.1f   ratio %.2f, %.2f of the same controls without the desk (goal <= 1.2)\n",
                "ardena /inc until window painted", inc.median, inc.best, inc.median / base.median,
                inc.median / same.median);
    std::printf("round by round, median of the rounds' ratios: /end %.2f of the minimal window, /inc %.2f of the "
                "same controls\n",
                figures(endRatios).median, figures(incRatios).median);
    return 0;
}
