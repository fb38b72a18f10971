// Debug file line in print zones, appended once per start.
#include "desk/core/DebugLine.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr int printZone = 14;
}

QString FormatDebugLine(const QStringList &items)
{
    QString line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) {
            // The next item starts at the next multiple of 14: a line of 10 gets 4 blanks, and a
            // line of exactly 14 gets 14 more blanks, so items that meet never touch.
            const qsizetype next = (line.size() / printZone + 1) * printZone;
            line += QString(next - line.size(), QLatin1Char(' '));
        }
        line += items.at(i);
    }
    return line + QLatin1String("\r\n");
}

bool AppendDebugLine(const QString &path, const QDateTime &when, const QString &computerName,
                     const QString &userName, const QString &commandLine)
{
    const QLocale locale = QLocale::system();
    const QString line = FormatDebugLine({locale.toString(when.date(), QLocale::ShortFormat),
                                          locale.toString(when.time(), QLocale::LongFormat),
                                          computerName, userName, commandLine});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Latin-1 is used when this Qt build has no windows-1252 encoder.
    QStringEncoder encode(QStringConverter::Latin1);
    if (auto cp = QStringEncoder("windows-1252"); cp.isValid())
        encode = std::move(cp);
    const QByteArray bytes = encode(line);
    // Gives true only when every encoded byte was written.
    return file.write(bytes) == bytes.size();
}
