// SummaryFile: writing the summary export as it is made, every write and the close checked.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>

struct SummaryFileResult {
    enum Kind { Written, OpenFailed, WriteFailed };
    Kind kind = Written;
    bool removed = false; // a file the export had made is gone again
    QString reason;       // the system's words for the failure
};

// The export's file, written line by line so that no more than a block of
// it is held. A file made here is removed again when writing or closing it
// fails, or when the export is cancelled. An existing file is never replaced
// by another file: the summary is gathered in a file beside it and copied
// into it in place at Finish, so that a cancel leaves the older summary as
// it was. A device is written as the lines come.
class SummaryFile {
public:
    SummaryFile() = default;
    ~SummaryFile();
    SummaryFile(const SummaryFile &) = delete;
    SummaryFile &operator=(const SummaryFile &) = delete;

    SummaryFileResult Open(const QString &path);
    // Text in the Windows ANSI code page (Windows-1252); a failure shows at Finish.
    void Write(const QString &text);
    // UTF-8 text, also in Windows-1252 (plain ASCII is the same in both).
    void WriteUtf8(QByteArrayView utf8);
    void WriteBytes(QByteArrayView bytes);
    // Writes what is left, syncs and closes.
    SummaryFileResult Finish();
    // A cancelled export: removes the file it made; a file that was there
    // before keeps what it held.
    void Discard();

private:
    void flush();
    SummaryFileResult fail(int error);
    int copyIntoTarget();
    void dropSpare();

    QByteArray name_;
    int fd_ = -1;
    int targetFd_ = -1;   // an existing file, while the summary is gathered beside it
    QByteArray spareName_;
    bool made_ = false;
    int error_ = 0;
    QByteArray buffer_;
    QStringEncoder encoder_{"windows-1252"};
};

// Writes the bytes to the path as one export.
SummaryFileResult WriteSummaryFile(const QString &path, const QByteArray &bytes);
