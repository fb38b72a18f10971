// db::SqlDumpReader: the statements of an SQL dump file, as the first-run set-up reads them.
#pragma once

#include <QByteArray>
#include <QString>

namespace db {

// Reads a dump line by line. A line ends at CR or CR LF (a lone LF stays in
// the line). Lines that are empty or start with "--" are skipped; the others
// are joined, each followed by one blank, until a line whose very last
// character is ";" (a comment line ending in ";" too) ends the statement.
//
//   db::SqlDumpReader dump(path);
//   QByteArray statement;
//   while (dump.Next(statement)) conn.Execute(QString::fromUtf8(statement));
//
// Text after the last statement (empty lines, comments) gives one more,
// empty, statement, as the set-up would run it.
class SqlDumpReader {
public:
    explicit SqlDumpReader(const QString &path);

    bool IsOpen() const { return open_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    // The next statement; false when the file is at its end.
    bool Next(QByteArray &statement);
    // Lines read so far (for the progress display).
    qint64 LinesRead() const { return linesRead_; }

    // Number of CR bytes in the file: its line count for the progress display;
    // 0 for a file that cannot be read.
    static qint64 FileLineCount(const QString &path);

private:
    QByteArray readLine();

    QByteArray data_;
    qsizetype pos_ = 0;
    qint64 linesRead_ = 0;
    bool open_ = false;
};

} // namespace db
