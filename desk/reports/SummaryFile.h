// SummaryFile: writing the summary export in place as it is made, every write and the close checked.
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
// it is held. An existing file (or a device) is written in place, truncated
// first, never replaced by another file; a file made here is removed again
// when writing or closing it fails, or when the export is cancelled.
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
    // before is left empty rather than holding half a summary.
    void Discard();

private:
    void flush();
    SummaryFileResult fail(int error);

    QByteArray name_;
    int fd_ = -1;
    bool made_ = false;
    int error_ = 0;
    QByteArray buffer_;
    QStringEncoder encoder_{"windows-1252"};
};

// Writes the bytes to the path as one export.
SummaryFileResult WriteSummaryFile(const QString &path, const QByteArray &bytes);
