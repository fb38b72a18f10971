// Fuzz target: the dump reader hands on every statement line once, in order, and ends.
//
// The input is the dump file. Lines end at CR or CR LF; the kept lines (not
// empty, not "--" comments) come out each followed by one blank, and a
// statement ends with a line whose last character is ";".
#include "common/db/SqlDumpReader.h"
#include "tests/fuzz/FuzzInput.h"

#include <QList>

namespace {

// The file's lines as the set-up counts them.
QList<QByteArray> Lines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype cr = bytes.indexOf('\r', at);
        const qsizetype end = cr < 0 ? bytes.size() : cr;
        lines.append(bytes.mid(at, end - at));
        at = end;
        if (cr >= 0 && ++at < bytes.size() && bytes[at] == '\n')
            ++at;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = fuzz::ScratchFile(bytes);
    FUZZ_CHECK(db::SqlDumpReader::FileLineCount(path) == bytes.count('\r'));

    // What the statements must hold between them, and where they must end.
    const QList<QByteArray> lines = Lines(bytes);
    QByteArray kept;
    int ends = 0;
    bool open = false;
    for (const QByteArray &line : lines) {
        if (!line.isEmpty() && !line.startsWith("--"))
            kept += line + ' ';
        open = !line.endsWith(';');
        ends += open ? 0 : 1;
    }
    const int expected = ends + (open ? 1 : 0);

    db::SqlDumpReader dump(path);
    FUZZ_CHECK(dump.IsOpen());
    QByteArray joined, statement;
    int statements = 0;
    qint64 before = 0;
    while (dump.Next(statement)) {
        FUZZ_CHECK(dump.LinesRead() > before); // every statement moves on
        before = dump.LinesRead();
        FUZZ_CHECK(!statement.contains('\r'));
        joined += statement;
        FUZZ_CHECK(++statements <= expected);
    }
    FUZZ_CHECK(statements == expected);
    FUZZ_CHECK(joined == kept);
    FUZZ_CHECK(dump.LinesRead() == lines.size());
    FUZZ_CHECK(statement.isEmpty());
    return 0;
}
