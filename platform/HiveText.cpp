// One hive file as its lines: a lenient reader, and changes that touch only their own lines.
#include "platform/HiveText.h"

#include <algorithm>

namespace platform {
namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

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

// Reads a quoted text at s[pos] == '"'; pos ends after the closing quote.
// False when the text is not closed.
bool unquote(const QString &s, qsizetype &pos, QString &out)
{
    for (++pos; pos < s.size(); ++pos) {
        const QChar c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size()) {
            const QChar n = s[++pos];
            out += n == 'n' ? QChar('\n') : n == 'r' ? QChar('\r') : n;
        } else {
            out += c;
        }
    }
    return false;
}

bool isHex(const QString &digits)
{
    return !digits.isEmpty() && digits.size() <= 8 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
        return c.isDigit() || (c.toLower() >= 'a' && c.toLower() <= 'f');
    });
}

// A value line: name, "=", data. The data of a type not read, or that does
// not parse, leaves the value's type Other, so that it reads as missing.
bool parseValueLine(const QString &t, HiveText::Value &v)
{
    qsizetype pos = 0;
    if (t.startsWith('@'))
        pos = 1;
    else if (!t.startsWith('"') || !unquote(t, pos, v.name))
        return false;
    while (pos < t.size() && t[pos].isSpace())
        ++pos;
    if (pos >= t.size() || t[pos] != '=')
        return false;
    const QString data = t.mid(pos + 1).trimmed();
    if (data.startsWith('"')) {
        qsizetype end = 0;
        if (unquote(data, end, v.text) && end == data.size())
            v.type = HiveText::Value::Type::String;
    } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6).trimmed();
        if (isHex(digits)) {
            v.type = HiveText::Value::Type::Dword;
            v.dword = digits.toUInt(nullptr, 16);
        }
    }
    return true;
}

// A line that begins a header or a value: never the data of the one before.
bool startsLine(const QByteArray &raw)
{
    const QByteArray t = raw.trimmed();
    return t.startsWith('[') || t.startsWith('"') || t.startsWith('@');
}

bool samePath(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool within(const QString &key, const QString &path)
{
    return samePath(key, path) || key.startsWith(path + '\\', Qt::CaseInsensitive);
}

} // namespace

QString HiveText::normalise(const QString &path)
{
    // The one rule for a path's parts, wherever a path comes from (a header,
    // a caller, a join of subKeys): blanks around each part go, and a part
    // left empty goes with them. Any other rule lets a walk by subKeys name a
    // key that reads back as its parent, or one key under two paths.
    QStringList parts;
    for (const QString &part : QString(path).replace('/', '\\').split('\\')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            parts << name;
    }
    return parts.join('\\');
}

HiveText HiveText::parse(const QByteArray &bytes)
{
    HiveText hive;
    QByteArray data = bytes;
    if (data.startsWith(kUtf8Mark)) {
        hive.mark_ = kUtf8Mark;
        data.remove(0, kUtf8Mark.size());
    }
    std::vector<Line> physical;
    for (qsizetype pos = 0; pos < data.size();) {
        Line line;
        const qsizetype nl = data.indexOf('\n', pos);
        line.raw = data.mid(pos, nl < 0 ? -1 : nl - pos);
        pos = nl < 0 ? data.size() : nl + 1;
        if (nl >= 0)
            line.end = line.raw.endsWith('\r') ? (line.raw.chop(1), QByteArray("\r\n")) : QByteArray("\n");
        physical.push_back(line);
    }
    if (!physical.empty() && !physical.front().end.isEmpty())
        hive.newline_ = physical.front().end;

    std::optional<QString> key; // none before the first header and after a broken one
    for (std::size_t i = 0; i < physical.size(); ++i) {
        Line line = physical[i];
        const QString t = QString::fromUtf8(line.raw).trimmed();
        if (t.startsWith('[')) {
            key.reset();
            if (t.endsWith(']')) {
                key = normalise(t.mid(1, t.size() - 2));
                line.kind = Line::Kind::Header;
                line.key = *key;
            }
        } else if (key && parseValueLine(t, line.value)) {
            line.kind = Line::Kind::Value;
            line.key = *key;
            // Data of other types may go on over lines ending in "\"; a header
            // or a value of its own is never data, whatever the line before ends in.
            bool more = line.value.type == Value::Type::Other && t.endsWith('\\');
            while (more && i + 1 < physical.size() && !startsLine(physical[i + 1].raw)) {
                const Line &next = physical[++i];
                line.raw += line.end + next.raw;
                line.end = next.end;
                more = QString::fromUtf8(next.raw).trimmed().endsWith('\\');
            }
        }
        hive.lines_.push_back(line);
    }
    return hive;
}

QByteArray HiveText::bytes() const
{
    QByteArray out = mark_;
    for (const Line &line : lines_)
        out += line.raw + line.end;
    return out;
}

bool HiveText::isValueOf(const Line &line, const QString &path, const QString &name) const
{
    return line.kind == Line::Kind::Value && samePath(line.key, path) &&
           line.value.name.compare(name, Qt::CaseInsensitive) == 0;
}

bool HiveText::hasHeader(const QString &path) const
{
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line &l) { return l.kind == Line::Kind::Header && samePath(l.key, path); });
}

bool HiveText::hasKey(const QString &path) const
{
    const QString p = normalise(path);
    return p.isEmpty() || std::any_of(lines_.begin(), lines_.end(), [&](const Line &l) {
               return l.kind == Line::Kind::Header && within(l.key, p);
           });
}

QStringList HiveText::subKeys(const QString &path) const
{
    const QString p = normalise(path);
    QStringList out;
    for (const Line &l : lines_) {
        if (l.kind != Line::Kind::Header || l.key.isEmpty())
            continue;
        QString child;
        if (p.isEmpty())
            child = l.key.section('\\', 0, 0);
        else if (l.key.startsWith(p + '\\', Qt::CaseInsensitive))
            child = l.key.mid(p.size() + 1).section('\\', 0, 0);
        if (!child.isEmpty() && !out.contains(child, Qt::CaseInsensitive))
            out << child;
    }
    return out;
}

QStringList HiveText::valueNames(const QString &path) const
{
    const QString p = normalise(path);
    QStringList out;
    for (const Line &l : lines_)
        if (l.kind == Line::Kind::Value && samePath(l.key, p) && !out.contains(l.value.name, Qt::CaseInsensitive))
            out << l.value.name;
    return out;
}

std::optional<HiveText::Value> HiveText::value(const QString &path, const QString &name) const
{
    const QString p = normalise(path);
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        if (isValueOf(*it, p, name))
            return it->value;
    return std::nullopt;
}

HiveText::Line HiveText::makeLine(const QString &text, Line::Kind kind, const QString &key) const
{
    Line line;
    line.raw = text.toUtf8();
    line.end = newline_;
    line.kind = kind;
    line.key = key;
    return line;
}

void HiveText::append(const QString &text)
{
    if (!lines_.empty() && lines_.back().end.isEmpty())
        lines_.back().end = newline_;
    lines_.push_back(makeLine(text, Line::Kind::Other, QString()));
}

bool HiveText::createKey(const QString &path)
{
    const QString p = normalise(path);
    if (p.contains('\n'))
        return false;
    if (p.isEmpty() || hasHeader(p))
        return true;
    // Parents first, so that each level has its header.
    const qsizetype cut = p.lastIndexOf('\\');
    if (cut > 0)
        createKey(p.left(cut));
    if (lines_.empty())
        append(QStringLiteral("REGEDIT4"));
    if (!QString::fromUtf8(lines_.back().raw).trimmed().isEmpty())
        append(QString());
    append('[' + p + ']');
    lines_.back().kind = Line::Kind::Header;
    lines_.back().key = p;
    return true;
}

bool HiveText::setValue(const QString &path, const Value &value)
{
    const QString p = normalise(path);
    if (p.isEmpty() || p.contains('\n'))
        return false; // values live in keys, under a header of one line
    const auto first = std::find_if(lines_.begin(), lines_.end(),
                                    [&](const Line &l) { return isValueOf(l, p, value.name); });
    Value v = value;
    if (first != lines_.end())
        v.name = first->value.name; // the name keeps the spelling it has
    Line line = makeLine(quote(v.name) + '=' +
                             (v.type == Value::Type::Dword ? QString::asprintf("dword:%08x", v.dword)
                                                           : quote(v.text)),
                         Line::Kind::Value, p);
    line.value = v;

    if (first != lines_.end()) {
        line.end = first->end;
        *first = line;
        // Any further line of the name would hide this one.
        const auto index = first - lines_.begin();
        lines_.erase(std::remove_if(lines_.begin() + index + 1, lines_.end(),
                                    [&](const Line &l) { return isValueOf(l, p, value.name); }),
                     lines_.end());
        return true;
    }
    createKey(p);
    std::size_t last = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind != Line::Kind::Other && samePath(lines_[i].key, p))
            last = i;
    if (lines_[last].end.isEmpty())
        lines_[last].end = newline_;
    // Data that ends the file in "\" would take the new line as its own: a blank line ends it.
    if (lines_[last].kind == Line::Kind::Value && QString::fromUtf8(lines_[last].raw).trimmed().endsWith('\\'))
        lines_.insert(lines_.begin() + std::ptrdiff_t(++last), makeLine(QString(), Line::Kind::Other, QString()));
    lines_.insert(lines_.begin() + std::ptrdiff_t(last) + 1, line);
    return true;
}

bool HiveText::deleteValue(const QString &path, const QString &name)
{
    const QString p = normalise(path);
    return std::erase_if(lines_, [&](const Line &l) { return isValueOf(l, p, name); }) > 0;
}

bool HiveText::deleteKey(const QString &path)
{
    const QString p = normalise(path);
    if (p.isEmpty())
        return false;
    std::vector<Line> kept;
    bool inside = false;
    for (Line &l : lines_) {
        if (l.kind == Line::Kind::Header)
            inside = within(l.key, p);
        if (!inside)
            kept.push_back(std::move(l));
    }
    const bool removed = kept.size() != lines_.size();
    lines_ = std::move(kept);
    return removed;
}

} // namespace platform
