// db::SqlDumpReader: the statements of an SQL dump file, as the first-run set-up reads them.
#include "common/db/SqlDumpReader.h"

#include <QFile>

namespace db {

// The whole file is read into memory; one that cannot be opened leaves data_ empty, so AtEnd() is
// true at once and Next() returns false.
SqlDumpReader::SqlDumpReader(const QString &path) {
    QFile file(path);
    open_ = file.open(QIODevice::ReadOnly);
    if (open_)
        data_ = file.readAll();
}

QByteArray SqlDumpReader::readLine() {
    const qsizetype cr = data_.indexOf('\r', pos_);
    const qsizetype end = cr < 0 ? data_.size() : cr;
    // For "a;\r\nb" from position 0, cr is 2, the line is "a;" and pos_ moves past CR LF to 4.
    QByteArray line = data_.mid(pos_, end - pos_);
    pos_ = end;
    if (cr >= 0) {
        ++pos_;
        if (pos_ < data_.size() && data_[pos_] == '\n')
            ++pos_;
    }
    return line;
}

bool SqlDumpReader::Next(QByteArray &statement) {
    statement.clear();
    if (AtEnd())
        return false;
    QByteArray line;
    // The empty start runs the loop at least once; a skipped comment line ending in ";" still ends
    // the statement.
    while (!line.endsWith(';') && !AtEnd()) {
        line = readLine();
        if (!line.isEmpty() && !line.startsWith("--")) {
            statement += line;
            statement += ' ';
        }
        ++linesRead_;
    }
    return true;
}

qint64 SqlDumpReader::FileLineCount(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 count = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(16384);
        // Only CR bytes count, so a file with LF-only line ends counts 0.
        count += chunk.count('\r');
    }
    return count;
}

} // namespace db
