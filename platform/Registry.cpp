// Registry stand-in: hive files in a REGEDIT4-like text form, read anew on every call.
#include "platform/Registry.h"

#include "platform/FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace {

struct Value {
    QString name;
    bool isDword = false;
    QString text;
    std::uint32_t dword = 0;
};

struct Key {
    QString path;
    std::vector<Value> values;
};

// One hive as read from its file: keys in file order.
struct HiveData {
    std::vector<Key> keys;

    Key *find(const QString &path)
    {
        for (auto &k : keys)
            if (k.path.compare(path, Qt::CaseInsensitive) == 0)
                return &k;
        return nullptr;
    }
    Key &obtain(const QString &path)
    {
        // Parents first, so that enumeration sees every level.
        const int cut = path.lastIndexOf('\\');
        if (cut > 0)
            obtain(path.left(cut));
        if (Key *k = find(path))
            return *k;
        keys.push_back({path, {}});
        return keys.back();
    }
};

QString normalise(const QString &key)
{
    QString k = key;
    k.replace('/', '\\');
    while (k.contains("\\\\"))
        k.replace("\\\\", "\\");
    while (k.startsWith('\\'))
        k.remove(0, 1);
    while (k.endsWith('\\'))
        k.chop(1);
    return k;
}

QString quote(const QString &s)
{
    QString out = "\"";
    for (QChar c : s) {
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + '"';
}

// Reads a quoted text starting at line[pos] == '"'; pos ends after the closing quote.
QString unquote(const QString &line, int &pos)
{
    QString out;
    for (++pos; pos < line.size(); ++pos) {
        QChar c = line[pos];
        if (c == '"') {
            ++pos;
            break;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            QChar n = line[++pos];
            out += n == 'n' ? QChar('\n') : n == 'r' ? QChar('\r') : n;
        } else {
            out += c;
        }
    }
    return out;
}

HiveData load(const QString &file)
{
    HiveData hive;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return hive;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    Key *current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith('[') && line.endsWith(']')) {
            current = &hive.obtain(normalise(line.mid(1, line.size() - 2)));
        } else if (current && line.startsWith('"')) {
            int pos = 0;
            Value v;
            v.name = unquote(line, pos);
            if (pos >= line.size() || line[pos] != '=')
                continue;
            ++pos;
            if (line.mid(pos).startsWith("dword:")) {
                v.isDword = true;
                v.dword = line.mid(pos + 6).toUInt(nullptr, 16);
            } else if (pos < line.size() && line[pos] == '"') {
                v.text = unquote(line, pos);
            } else {
                continue;
            }
            current->values.push_back(v);
        }
    }
    return hive;
}

bool mayWrite(Hive which, const QString &file)
{
    if (which != Hive::Machine)
        return true;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return true; // a new machine hive belongs to whoever creates it
    return st.st_uid == ::geteuid();
}

bool save(Hive which, const QString &file, const HiveData &hive)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString text = "REGEDIT4\n";
    for (const auto &k : hive.keys) {
        text += "\n[" + k.path + "]\n";
        for (const auto &v : k.values)
            text += quote(v.name) + '=' + (v.isDword ? QString::asprintf("dword:%08x", v.dword) : quote(v.text)) + '\n';
    }
    // The user hive may hold values of a private nature; the machine hive is readable by all.
    const QString what = which == Hive::Machine ? QStringLiteral("machine hive") : QStringLiteral("user hive");
    QString error;
    if (ReplaceFile(file, text.toUtf8(), which == Hive::Machine ? 0644 : 0600, &error))
        return true;
    qWarning("registry: the %s was not written (%s)", qPrintable(what), qPrintable(error));
    return false;
}

// Serialises read-modify-write cycles of all processes on one hive.
class HiveLock {
public:
    explicit HiveLock(const QString &file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        fd_ = ::open(QFile::encodeName(file + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~HiveLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;

private:
    int fd_ = -1;
};

template <typename Change>
bool modify(Hive which, Change change)
{
    const QString file = Registry::hivePath(which);
    if (!mayWrite(which, file))
        return false;
    HiveLock lock(file);
    HiveData hive = load(file);
    if (!change(hive))
        return false;
    return save(which, file, hive);
}

const Value *findValue(const Key &k, const QString &name)
{
    for (const auto &v : k.values)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

bool setValue(Hive which, const QString &key, const Value &value)
{
    return modify(which, [&](HiveData &hive) {
        Key &k = hive.obtain(normalise(key));
        for (auto &v : k.values)
            if (v.name.compare(value.name, Qt::CaseInsensitive) == 0) {
                v = value;
                return true;
            }
        k.values.push_back(value);
        return true;
    });
}

} // namespace

// Per thread, so that another thread's calls still read the hive by its path.
static thread_local QString hiveReadFrom[2];

HiveReadFrom::HiveReadFrom(Hive hive, const QString &file) : hive_(hive), previous_(hiveReadFrom[int(hive)])
{
    hiveReadFrom[int(hive)] = file;
}

HiveReadFrom::~HiveReadFrom() { hiveReadFrom[int(hive_)] = previous_; }

QString Registry::hivePath(Hive hive)
{
    if (!hiveReadFrom[int(hive)].isEmpty())
        return hiveReadFrom[int(hive)];
    if (hive == Hive::Machine) {
        const QString env = qEnvironmentVariable("ARDENA_MACHINE_HIVE");
        return env.isEmpty() ? QStringLiteral("/var/lib/ardena/machine.reg") : env;
    }
    const QString env = qEnvironmentVariable("ARDENA_USER_HIVE");
    if (!env.isEmpty())
        return env;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + "/.config";
    return config + "/ardena/user.reg";
}

bool Registry::keyExists(Hive hive, const QString &key)
{
    HiveData data = load(hivePath(hive));
    return data.find(normalise(key)) != nullptr;
}

bool Registry::createKey(Hive hive, const QString &key)
{
    return modify(hive, [&](HiveData &data) {
        data.obtain(normalise(key));
        return true;
    });
}

bool Registry::deleteKey(Hive hive, const QString &key)
{
    const QString path = normalise(key);
    return modify(hive, [&](HiveData &data) {
        const auto before = data.keys.size();
        std::erase_if(data.keys, [&](const Key &k) {
            return k.path.compare(path, Qt::CaseInsensitive) == 0 ||
                   k.path.startsWith(path + '\\', Qt::CaseInsensitive);
        });
        return data.keys.size() != before;
    });
}

std::optional<QString> Registry::readString(Hive hive, const QString &key, const QString &name)
{
    HiveData data = load(hivePath(hive));
    const Key *k = data.find(normalise(key));
    const Value *v = k ? findValue(*k, name) : nullptr;
    if (!v || v->isDword)
        return std::nullopt;
    return v->text;
}

std::optional<std::uint32_t> Registry::readDword(Hive hive, const QString &key, const QString &name)
{
    HiveData data = load(hivePath(hive));
    const Key *k = data.find(normalise(key));
    const Value *v = k ? findValue(*k, name) : nullptr;
    if (!v || !v->isDword)
        return std::nullopt;
    return v->dword;
}

bool Registry::writeString(Hive hive, const QString &key, const QString &name, const QString &value)
{
    Value v;
    v.name = name;
    v.text = value;
    return setValue(hive, key, v);
}

bool Registry::writeDword(Hive hive, const QString &key, const QString &name, std::uint32_t value)
{
    Value v;
    v.name = name;
    v.isDword = true;
    v.dword = value;
    return setValue(hive, key, v);
}

bool Registry::deleteValue(Hive hive, const QString &key, const QString &name)
{
    return modify(hive, [&](HiveData &data) {
        Key *k = data.find(normalise(key));
        if (!k)
            return false;
        const auto before = k->values.size();
        std::erase_if(k->values, [&](const Value &v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; });
        return k->values.size() != before;
    });
}

QStringList Registry::subKeys(Hive hive, const QString &key)
{
    const QString path = normalise(key);
    HiveData data = load(hivePath(hive));
    QStringList out;
    for (const auto &k : data.keys) {
        const QString parent = k.path.left(std::max<qsizetype>(k.path.lastIndexOf('\\'), 0));
        if (!k.path.isEmpty() && parent.compare(path, Qt::CaseInsensitive) == 0 &&
            k.path.compare(path, Qt::CaseInsensitive) != 0)
            out << k.path.mid(path.isEmpty() ? 0 : path.size() + 1);
    }
    return out;
}

QStringList Registry::valueNames(Hive hive, const QString &key)
{
    HiveData data = load(hivePath(hive));
    QStringList out;
    if (const Key *k = data.find(normalise(key)))
        for (const auto &v : k->values)
            out << v.name;
    return out;
}

} // namespace platform
