// TrayHost: runs tray_host.py, the test's notification area on the desktop display, and reads its reports.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace test {

// The notification area of the display in DISPLAY: owns _NET_SYSTEM_TRAY_S0,
// docks icons and reports them and every unmanaged window that appears.
class TrayHost {
public:
    TrayHost()
    {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments({qEnvironmentVariable("ARDENA_SOURCE_DIR") + "/tests/fakes/tray/tray_host.py"});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~TrayHost()
    {
        m_process.closeWriteChannel(); // the host ends when its input closes
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    TrayHost(const TrayHost &) = delete;
    TrayHost &operator=(const TrayHost &) = delete;

    // Waits for the next report whose first word is `word`; its words, or
    // none on time-out. Reports before it are passed over.
    QStringList Next(const QString &word, int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QStringList words =
                    QString::fromUtf8(m_process.readLine()).trimmed().split(' ', Qt::SkipEmptyParts);
                if (!words.isEmpty() && words[0] == word)
                    return words;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || m_process.state() == QProcess::NotRunning)
                return {};
            m_process.waitForReadyRead(int(std::min<qint64>(left, 1000)));
        }
    }
    // Waits for the next unmanaged window that is no tooltip: a popup menu.
    QStringList NextPopup(int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return {};
            const QStringList words = Next(QStringLiteral("mapped"), int(left));
            if (words.isEmpty() || (words.size() == 7 && !words[2].split(',').contains("TOOLTIP")))
                return words;
        }
    }

    bool Ready() { return !Next(QStringLiteral("ready")).isEmpty(); }

private:
    QProcess m_process;
};

} // namespace test
