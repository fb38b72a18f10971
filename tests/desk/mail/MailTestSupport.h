// Shared helpers of the mail tests: the test net, temp hives, an event recorder.
#pragma once

#include "desk/mail/clsSendMail.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace mailtest {

inline QString testNet() { return qEnvironmentVariable("ARDENA_TEST_NET", "127.0.50"); }
inline QString testAddress(int last) { return testNet() + u'.' + QString::number(last); }

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Points both registry hives at files of a temporary folder for one test.
class TempHives {
public:
    TempHives()
    {
        qputenv("ARDENA_USER_HIVE", dir.filePath("user.reg").toLocal8Bit());
        qputenv("ARDENA_MACHINE_HIVE", dir.filePath("machine.reg").toLocal8Bit());
    }
    ~TempHives()
    {
        qunsetenv("ARDENA_USER_HIVE");
        qunsetenv("ARDENA_MACHINE_HIVE");
    }
    QTemporaryDir dir;
};

// Records every event of a mail object as one line each, in order; stops
// listening when it goes, even if the mail object outlives it.
class EventLog {
public:
    explicit EventLog(clsSendMail &m)
    {
        QObject::connect(&m, &clsSendMail::SendSuccesful, &context, [this] { lines << "SendSuccesful"; });
        QObject::connect(&m, &clsSendMail::SendFailed, &context,
                         [this](const QString &e) { lines << "SendFailed: " + e; });
        QObject::connect(&m, &clsSendMail::Status, &context, [this](const QString &s) { lines << "Status: " + s; });
        QObject::connect(&m, &clsSendMail::Progress, &context,
                         [this](int p) { lines << "Progress: " + QString::number(p); });
    }
    QObject context;
    QStringList starting(const QString &prefix) const { return lines.filter(QRegularExpression("^" + QRegularExpression::escape(prefix))); }
    QStringList lines;
};

} // namespace mailtest
