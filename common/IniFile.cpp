// The settings file: our own private-profile reader and writer (Windows-1252, CR LF).
#include "common/IniFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

constexpr int kMaxValue = 1023; // the platform reads into 1024 characters, NUL included
const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// The file's lines; a file that begins with the UTF-8 byte-order mark is
// UTF-8 (editors on Linux write one), any other is in the code page.
struct IniText {
    QStringList lines;
    bool utf8 = false;
};

IniText readLines(const QString &iniFile)
{
    IniText text;
    QFile f(iniFile);
    if (!f.open(QIODevice::ReadOnly))
        return text;
    const QByteArray bytes = f.readAll();
    text.utf8 = bytes.startsWith(kUtf8Mark);
    QString all = text.utf8 ? QString::fromUtf8(bytes.mid(kUtf8Mark.size())) : FromAnsi(bytes);
    all.replace("\r\n", "\n");
    text.lines = all.split('\n');
    if (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();
    return text;
}

// "[name]" -> name; other lines -> null.
QString sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith('[') && t.endsWith(']'))
        return t.mid(1, t.size() - 2).trimmed();
    return {};
}

bool isKeyLine(const QString &line, const QString &key, QString *value = nullptr)
{
    const int eq = line.indexOf('=');
    if (eq < 0 || line.trimmed().startsWith(';'))
        return false;
    if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

struct SectionRange {
    int header = -1; // index of the "[section]" line
    int end = -1;    // index after its last line
};

SectionRange findSection(const QStringList &lines, const QString &section)
{
    SectionRange r;
    for (int i = 0; i < lines.size(); ++i) {
        const QString name = sectionOf(lines[i]);
        if (name.isNull())
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            r.header = i;
    }
    if (r.header >= 0)
        r.end = lines.size();
    return r;
}

// A name or value is one line of the file: the platform's writer takes a C
// string, so a NUL ends it, and a line break would start a key or section of
// its own.
QString oneLine(const QString &text)
{
    QString line = text.left(text.indexOf(QChar(0)));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

QString IniFilePath()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    QString base = appData;
    if (base.isEmpty()) {
        base = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (base.isEmpty())
            base = QDir::homePath() + "/.config";
    }
    return base + "/Ardena II/ardena.ini";
}

bool CreateIniFolder()
{
    const QString folder = QFileInfo(IniFilePath()).absolutePath();
    if (QFileInfo(folder).isDir())
        return true;
    // One level only, as the desk always did; the folder holds a password.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0;
}

QString ReadIniValue(const QString &iniFile, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    const QStringList lines = readLines(iniFile).lines;
    const SectionRange r = findSection(lines, section);
    if (r.header < 0)
        return defaultValue;
    QString value;
    for (int i = r.header + 1; i < r.end; ++i)
        if (isKeyLine(lines[i], key, &value))
            return value.left(value.indexOf(QChar(0))).left(kMaxValue);
    return defaultValue;
}

QString ReadIniValue(const QString &iniFile, const QString &section, const QString &key,
                     long long defaultValue)
{
    return ReadIniValue(iniFile, section, key, QString::number(defaultValue));
}

bool WriteIniValue(const QString &iniFile, const QString &sectionName, const QString &keyName,
                   const std::optional<QString> &value)
{
    const QString section = oneLine(sectionName);
    const QString key = oneLine(keyName);
    IniText text = readLines(iniFile);
    QStringList &lines = text.lines;
    SectionRange r = findSection(lines, section);
    const QString newLine = value ? key + '=' + oneLine(*value) : QString();

    if (r.header < 0) {
        if (!value)
            return true;
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << '[' + section + ']' << newLine;
    } else {
        int found = -1;
        for (int i = r.header + 1; i < r.end && found < 0; ++i)
            if (isKeyLine(lines[i], key))
                found = i;
        if (found >= 0 && value && lines[found] == newLine)
            return true; // already so: the file stays untouched
        if (found >= 0 && value)
            lines[found] = newLine;
        else if (found >= 0)
            lines.removeAt(found);
        else if (value) {
            // After the section's last non-empty line, before any blank separator.
            int at = r.end;
            while (at > r.header + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, newLine);
        } else {
            return true;
        }
    }

    const QString all = lines.join("\r\n") + "\r\n";
    const QByteArray bytes = text.utf8 ? kUtf8Mark + all.toUtf8() : ToAnsi(all);
    // A new file holds a password: owner only. An existing one keeps its mode.
    struct stat st {};
    const mode_t mode = ::stat(QFile::encodeName(iniFile).constData(), &st) == 0 ? st.st_mode & 07777 : 0600;
    return platform::ReplaceFile(iniFile, bytes, mode);
}
