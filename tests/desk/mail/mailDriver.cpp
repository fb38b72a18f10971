// Command-line driver of clsSendMail: Prop=Value sets a property, a word calls a method.
//   mailDriver [--resolv FILE] [--dns-port N] [--repeat N] [--peak] [--ending] (Prop=Value | Method [arg])...
// Methods: Send Connect Disconnect GetIPHost MXQuery <domain> GetIPAddress <name>
//          IsValidEmailAddress <address> Ping <address> Get <Prop>.
// Every event and result is printed as one line; CR and LF in texts as \r and \n.
// --peak prints "Peak memory: N kB" (the process's VmHWM), "CPU time: N ms" and
// "Elapsed time: N ms" (of the methods) at the end.
// --ending tells the application to quit first, as a program that is ending
// does: no new event loop runs from then on.
#include "desk/mail/clsSendMail.h"
#include "desk/mail/modMXQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QVariant>

#include <cstdio>

#include <sys/resource.h>

namespace {

QString escaped(QString s)
{
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\n', QStringLiteral("\\n"));
    return s;
}

void out(const QString &line)
{
    std::fputs(escaped(line).toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).simplified());
    return {};
}

QString yes(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// Runs one method; returns the number of arguments it used, or -1 for an unknown word.
int call(clsSendMail &m, const QString &word, const QString &arg)
{
    if (word == u"Send") {
        m.Send();
        return 0;
    }
    if (word == u"Connect") {
        out("Result: " + yes(m.Connect()));
        return 0;
    }
    if (word == u"Disconnect") {
        m.Disconnect();
        return 0;
    }
    if (word == u"GetIPHost") {
        out("Result: " + m.GetIPHost());
        return 0;
    }
    if (word == u"MXQuery") {
        out("Result: " + m.MXQuery(arg));
        return 1;
    }
    if (word == u"GetIPAddress") {
        QString name = arg;
        const QString address = m.GetIPAddress(name);
        out("Result: " + address + " sHostName=" + name);
        return 1;
    }
    if (word == u"IsValidEmailAddress") {
        out("Result: " + yes(m.IsValidEmailAddress(arg)));
        return 1;
    }
    if (word == u"Ping") {
        QString address = arg, rtt, size;
        bool match = false;
        const bool ok = m.Ping(address, rtt, size, match);
        out("Result: " + yes(ok) + " Address=" + address + " RoundTripTime=" + rtt + " DataSize=" + size
            + " DataMatch=" + yes(match));
        return 1;
    }
    if (word == u"Get") {
        out(arg + "=" + m.property(arg.toLatin1().constData()).toString());
        return 1;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 1;
    bool peak = false;
    while (!args.isEmpty() && args.first().startsWith(u"--")) {
        const QString opt = args.takeFirst();
        if (opt == u"--peak") {
            peak = true;
            continue;
        }
        if (opt == u"--ending") {
            QCoreApplication::exit(0);
            continue;
        }
        const QString value = args.isEmpty() ? QString() : args.takeFirst();
        if (opt == u"--resolv")
            mail::modMXQuery::setResolvConfPath(value);
        else if (opt == u"--dns-port")
            mail::modMXQuery::setDnsPort(value.toInt());
        else if (opt == u"--repeat")
            repeat = value.toInt();
        else {
            out("Unknown option " + opt);
            return 2;
        }
    }
    clsSendMail m;
    QObject::connect(&m, &clsSendMail::SendSuccesful, [] { out("SendSuccesful"); });
    QObject::connect(&m, &clsSendMail::SendFailed, [](const QString &e) { out("SendFailed: " + e); });
    QObject::connect(&m, &clsSendMail::Status, [](const QString &s) { out("Status: " + s); });
    QObject::connect(&m, &clsSendMail::Progress, [](int p) { out("Progress: " + QString::number(p)); });

    QElapsedTimer elapsed;
    elapsed.start();
    for (int r = 0; r < repeat; ++r) {
        for (int i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            const qsizetype eq = a.indexOf(u'=');
            if (eq > 0) {
                const QByteArray name = a.left(eq).toLatin1();
                if (m.metaObject()->indexOfProperty(name.constData()) < 0) {
                    out("Unknown property " + QString::fromLatin1(name));
                    return 2;
                }
                m.setProperty(name.constData(), a.mid(eq + 1));
                continue;
            }
            const int used = call(m, a, i + 1 < args.size() ? args[i + 1] : QString());
            if (used < 0) {
                out("Unknown method " + a);
                return 2;
            }
            i += used;
        }
    }
    if (peak) {
        out("Peak memory: " + peakMemory());
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long long cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
        out("CPU time: " + QString::number(cpuMs) + " ms");
        out("Elapsed time: " + QString::number(elapsed.elapsed()) + " ms");
    }
    return 0;
}
