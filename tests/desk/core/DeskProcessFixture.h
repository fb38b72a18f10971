// Whole desk processes against the test database: started with the settings file of the test, their boxes
// recorded, the rows they leave counted.
#pragma once

#include "tests/desk/core/DeskFixture.h"

#include <QProcess>

#include <memory>

// Rows of an ardena_user table that match `where`.
inline QString count(const QString &table, const QString &where = QStringLiteral("1"))
{
    return test::TestDatabase::scalar(QStringLiteral("select count(*) from ardena_user.") + table
                                      + QStringLiteral(" where ") + where);
}

class DeskProcessDbTest : public DeskDbTest {
protected:
    std::unique_ptr<QProcess> start(const QStringList &arguments, bool keepErrors = false)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("APPDATA"), appData.path());
        env.insert(QStringLiteral("ARDENA_MESSAGEBOX_LOG"), boxLog());
        // A session has one; without it Qt warns before the desk does anything.
        const QString runtime = appData.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        process->start(qEnvironmentVariable("ARDENA_BIN_DIR") + QStringLiteral("/ardena"), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // Runs the desk to its end; false when it did not end in time.
    bool run(const QStringList &arguments, int ms = 30000)
    {
        auto process = start(arguments);
        const bool ended = process->waitForFinished(ms);
        if (!ended)
            process->kill();
        process->waitForFinished();
        return ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }

    QString boxLog() const { return appData.path() + QStringLiteral("/boxes.txt"); }

    QByteArray boxes() const
    {
        QFile file(boxLog());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
