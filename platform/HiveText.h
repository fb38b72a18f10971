// One hive file as its lines: what each line means, and its bytes to write back as found.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

// The text form is REGEDIT4's, read as a person writes it by hand:
//
//   REGEDIT4
//   ; a comment
//   [Software\Orvex\TAPI Server]
//     "Login" = "boss"
//   "CtiPort"=DWORD:00001c22
//
// Blanks around names, "=" and headers are allowed, type names compare
// without regard to case, "@" names the default value. A line not
// understood (a comment, a value type of another kind, a broken header) is
// kept as it is, in its place, whatever is written around it; only the
// lines a change is about are touched. Key paths and value names compare
// without regard to case. A key path is read by one rule wherever it comes
// from (a header, a caller, a walk by subKeys): "/" counts as "\", blanks
// around each part go and so does a part left empty, so that "[A\ \ B ]"
// and "a\b" name one key.
class HiveText {
public:
    struct Value {
        enum class Type { String, Dword, Other }; // Other: a type not read, or a value that does not parse
        QString name;
        Type type = Type::Other;
        QString text;
        std::uint32_t dword = 0;
    };

    static HiveText parse(const QByteArray &bytes);
    QByteArray bytes() const;

    // A key exists when its header does or the header of a key below it.
    bool hasKey(const QString &path) const;
    QStringList subKeys(const QString &path) const;
    QStringList valueNames(const QString &path) const;
    // The last line of that name in the key, as a later line wins.
    std::optional<Value> value(const QString &path, const QString &name) const;

    // Adds the key's header, and those of its parents, when missing; false
    // for a path that no header holds (a line break would end the header
    // there, and its rest would read as a header of another key).
    bool createKey(const QString &path);
    // Replaces the value's line (and drops any other line of its name), or
    // adds a line after the key's last value; false for no key at all or a
    // path that no header holds.
    bool setValue(const QString &path, const Value &value);
    bool deleteValue(const QString &path, const QString &name);
    // Removes the key and its subkeys: each header and every line under it.
    bool deleteKey(const QString &path);

    // The path by that rule: "A\B" for " A \ \B\".
    static QString normalise(const QString &path);

private:
    struct Line {
        enum class Kind { Other, Header, Value };
        QByteArray raw; // as in the file, continuation lines included, without the line end
        QByteArray end; // "\r\n", "\n", or "" for a last line without one
        Kind kind = Kind::Other;
        QString key; // Header: its path; Value: the key it belongs to
        Value value;
    };

    bool isValueOf(const Line &line, const QString &path, const QString &name) const;
    bool hasHeader(const QString &path) const;
    void append(const QString &text);
    Line makeLine(const QString &text, Line::Kind kind, const QString &key) const;

    QByteArray mark_; // a UTF-8 byte-order mark, kept
    QByteArray newline_ = "\n";
    std::vector<Line> lines_;
};

} // namespace platform
