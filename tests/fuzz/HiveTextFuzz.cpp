// Fuzz target: a hive file comes back byte for byte, and a write changes only what it writes.
//
// The input is a key path, a value name and a text, each ended by 0x1F, then
// the hive file as it was found. The file parsed and written again is the
// same file; after the text is written as that value, it reads back (also
// from the file read anew), and every other value of the file reads as before.
// A walk from the top by subKeys ends, reaching each key and value once, the
// written one included. A key path with a line break is refused.
#include "platform/HiveText.h"
#include "tests/fuzz/FuzzInput.h"

#include <QStringDecoder>

#include <map>
#include <optional>
#include <set>

using platform::HiveText;

namespace {

std::optional<QString> Utf8(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

// Every value of every key, as a walk from the top by subKeys gives it. The
// walk names each key once and each value once, so it ends.
using Values = std::map<std::pair<QString, QString>, std::optional<HiveText::Value>>;

void Collect(const HiveText &hive, const QString &key, Values &out, std::set<QString> &seen)
{
    FUZZ_CHECK(seen.insert(HiveText::normalise(key).toCaseFolded()).second);
    for (const QString &name : hive.valueNames(key))
        FUZZ_CHECK(out.emplace(std::pair(key.toCaseFolded(), name.toCaseFolded()), hive.value(key, name)).second);
    for (const QString &sub : hive.subKeys(key)) {
        // A sub-key is one part, as a path names it.
        FUZZ_CHECK(!sub.isEmpty() && HiveText::normalise(sub) == sub && !sub.contains('\\'));
        Collect(hive, key.isEmpty() ? sub : key + '\\' + sub, out, seen);
    }
}

Values Walk(const HiveText &hive)
{
    Values values;
    std::set<QString> seen;
    Collect(hive, QString(), values, seen);
    return values;
}

bool Same(const std::optional<HiveText::Value> &a, const std::optional<HiveText::Value> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->type == b->type && a->text == b->text && a->dword == b->dword;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::Input in(data, size);
    const auto key = Utf8(in.Field('\x1f'));
    const auto name = Utf8(in.Field('\x1f'));
    const auto text = Utf8(in.Field('\x1f'));
    const QByteArray file = in.Rest();

    HiveText hive = HiveText::parse(file);
    FUZZ_CHECK(hive.bytes() == file);
    const Values before = Walk(hive);
    const QString path = key ? HiveText::normalise(*key) : QString();
    if (!key || !name || !text || path.isEmpty())
        return 0;

    HiveText::Value value;
    value.name = *name;
    value.type = HiveText::Value::Type::String;
    value.text = *text;
    // A header holds a key path on one line: a path with a line break is refused, the file untouched.
    if (path.contains('\n')) {
        FUZZ_CHECK(!hive.setValue(path, value) && !hive.createKey(path) && hive.bytes() == file);
        return 0;
    }
    FUZZ_CHECK(hive.setValue(path, value));

    const HiveText again = HiveText::parse(hive.bytes());
    for (const HiveText *h : {static_cast<const HiveText *>(&hive), &again}) {
        const auto read = h->value(path, *name);
        FUZZ_CHECK(read && read->type == HiveText::Value::Type::String && read->text == *text);
        Values after = Walk(*h);
        const std::pair written(path.toCaseFolded(), name->toCaseFolded());
        FUZZ_CHECK(after.count(written) == 1 && Same(after[written], read));
        for (const auto &[where, was] : before)
            if (where != written)
                FUZZ_CHECK(after.count(where) == 1 && Same(after[where], was));
    }
    return 0;
}
