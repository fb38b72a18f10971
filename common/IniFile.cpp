// The settings file: our own private-profile reader and writer (Windows-1252 or UTF-8, line ends kept).
#include "common/IniFile.h"

#include "platform/AnsiCodePage.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sys/stat.h>

namespace {

constexpr int kMaxValue = 1023; // the platform reads into 1024 characters, NUL included
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LeMark("\xFF\xFE");
const QByteArray kUtf16BeMark("\xFE\xFF");

// How the file's bytes carry its text.
enum class Form {
    CodePage,   // Windows-1252, the system's code page
    Utf8,       // UTF-8 without a mark, as editors on Linux write it
    Utf8Marked, // UTF-8 behind the byte-order mark
    Utf16Le,    // UTF-16 behind its mark, as Notepad's "Unicode" saves it
    Utf16Be,
};

// The file's lines, each with the line end it had ("\r\n", "\n", or none
// for a last line without one), so that a rewrite keeps every byte it does
// not change.
struct IniText {
    QStringList lines;
    QStringList ends;
    Form form = Form::CodePage;

    // The end a new line gets: the file's own, CR LF for a new file.
    QString lineEnd() const
    {
        for (const QString &end : ends)
            if (!end.isEmpty())
                return end;
        return QStringLiteral("\r\n");
    }
};

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing past U+10FFFF, no sequence cut off) and hold at least one
// character outside ASCII. Such a sequence in Windows-1252 text ("Ã¼") is
// practically unknown, so the file is UTF-8.
bool readsAsUtf8(const QByteArray &bytes)
{
    bool high = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        high = true;
        const int more = b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : -1;
        if (more < 0 || i + more >= bytes.size())
            return false;
        // The second byte's range keeps out overlong forms, surrogates and values past U+10FFFF.
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned char low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
        const unsigned char top = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
        if (second < low || second > top)
            return false;
        for (int k = 2; k <= more; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return high;
}

IniText parse(const QByteArray &bytes)
{
    IniText text;
    QString all;
    if (bytes.startsWith(kUtf16LeMark) || bytes.startsWith(kUtf16BeMark)) {
        // Read as text, never as code-page bytes: a write would add lines of
        // another encoding to it.
        text.form = bytes.startsWith(kUtf16LeMark) ? Form::Utf16Le : Form::Utf16Be;
        QStringDecoder decode(text.form == Form::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        all = decode(bytes.mid(2));
    } else if (bytes.startsWith(kUtf8Mark)) {
        text.form = Form::Utf8Marked;
        all = QString::fromUtf8(bytes.mid(kUtf8Mark.size()));
    } else if (readsAsUtf8(bytes)) {
        text.form = Form::Utf8;
        all = QString::fromUtf8(bytes);
    } else {
        all = FromAnsi(bytes);
    }
    const QStringList pieces = all.split('\n');
    for (int i = 0; i < pieces.size(); ++i) {
        QString line = pieces[i];
        const bool last = i == pieces.size() - 1;
        if (last && line.isEmpty())
            break;
        QString end = last ? QString() : QStringLiteral("\n");
        if (!last && line.endsWith('\r')) {
            line.chop(1);
            end = QStringLiteral("\r\n");
        }
        text.lines << line;
        text.ends << end;
    }
    return text;
}

IniText readLines(const QString &iniFile)
{
    QFile f(iniFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.readAll());
}

// The bytes of the file in its own form; empty when a character of a
// code-page file has no byte there (it would become "?").
std::optional<QByteArray> fileBytes(const IniText &text)
{
    QString all;
    for (int i = 0; i < text.lines.size(); ++i)
        all += text.lines[i] + text.ends[i];
    if (text.form == Form::Utf8Marked)
        return kUtf8Mark + all.toUtf8();
    if (text.form == Form::Utf8)
        return all.toUtf8();
    if (text.form == Form::Utf16Le || text.form == Form::Utf16Be) {
        QStringEncoder encode(text.form == Form::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return (text.form == Form::Utf16Le ? kUtf16LeMark : kUtf16BeMark) + QByteArray(encode(all));
    }
    if (!IsAnsiText(all))
        return std::nullopt;
    const QByteArray bytes = ToAnsi(all);
    // Code-page bytes that would read back as UTF-8 keep their text only with the mark.
    if (readsAsUtf8(bytes))
        return kUtf8Mark + all.toUtf8();
    return bytes;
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
    const SectionRange r = findSection(lines, section);
    const QString newLine = value ? key + '=' + oneLine(*value) : QString();
    // A new line after a last line that had no end gives that one the file's end.
    const auto insert = [&text](int at, const QString &line) {
        if (at > 0 && text.ends[at - 1].isEmpty())
            text.ends[at - 1] = text.lineEnd();
        text.lines.insert(at, line);
        text.ends.insert(at, text.lineEnd());
    };

    if (r.header < 0) {
        if (!value)
            return true;
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            insert(lines.size(), QString());
        insert(lines.size(), '[' + section + ']');
        insert(lines.size(), newLine);
    } else {
        int found = -1;
        for (int i = r.header + 1; i < r.end && found < 0; ++i)
            if (isKeyLine(lines[i], key))
                found = i;
        if (found >= 0 && value && lines[found] == newLine)
            return true; // already so: the file stays untouched
        if (found >= 0 && value) {
            lines[found] = newLine;
        } else if (found >= 0) {
            lines.removeAt(found);
            text.ends.removeAt(found);
        } else if (value) {
            // After the section's last non-empty line, before any blank separator.
            int at = r.end;
            while (at > r.header + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            insert(at, newLine);
        } else {
            return true;
        }
    }

    const std::optional<QByteArray> bytes = fileBytes(text);
    if (!bytes)
        return false;
    // A new file holds a password: owner only. An existing one keeps its mode.
    struct stat st {};
    const mode_t mode = ::stat(QFile::encodeName(iniFile).constData(), &st) == 0 ? st.st_mode & 07777 : 0600;
    return platform::ReplaceFile(iniFile, *bytes, mode);
}

QString IniFileCannotStore(const QString &iniFile, const QStringList &texts)
{
    if (readLines(iniFile).form != Form::CodePage)
        return QString();
    std::u32string found;
    for (const QString &text : texts)
        for (const char32_t c : text.toUcs4()) {
            const QString one = QString::fromUcs4(&c, 1);
            if (!IsAnsiText(one) && found.find(c) == std::u32string::npos)
                found.push_back(c);
        }
    return QString::fromStdU32String(found);
}

QString IniFileCannotStoreMessage(const QString &iniFile, const QString &characters)
{
    QStringList named;
    for (const char32_t c : characters.toUcs4())
        named << QString::fromUcs4(&c, 1) + QStringLiteral(" (U+") +
                     QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char(')');
    return QStringLiteral("The settings file cannot store these characters: ") + named.join(QStringLiteral(", ")) +
           QStringLiteral("\r\n") + QDir::toNativeSeparators(iniFile) +
           QStringLiteral("\r\nPlease replace or remove them.");
}

QString IniFileNotWrittenMessage(const QString &iniFile)
{
    return QStringLiteral("The settings file could not be written:\r\n") + QDir::toNativeSeparators(iniFile);
}

QString IniFileWriteFailedMessage(const QString &iniFile, const QStringList &texts)
{
    const QString refused = IniFileCannotStore(iniFile, texts);
    return refused.isEmpty() ? IniFileNotWrittenMessage(iniFile) : IniFileCannotStoreMessage(iniFile, refused);
}
