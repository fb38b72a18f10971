// SummaryFile: writing the summary export as it is made, every write and the close checked.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringEncoder>

#include <sys/types.h>

struct stat;

struct SummaryFileResult {
    enum Kind { Written, OpenFailed, WriteFailed };
    Kind kind = Written;
    bool removed = false; // a file the export had made is gone again
    bool kept = false;    // a file that was there holds what it held before
    QString reason;       // the system's words for the failure
};

// The export's file, written line by line so that no more than a block of
// it is held. A new file is made empty and the summary gathered beside it
// until it is complete; it is removed again when writing or closing it
// fails, or when the export is cancelled (unless another program has put a
// file of its own under the name meanwhile). Over an existing file the summary
// is gathered in a file beside it (behind a link: beside the file the link
// leads to), which takes the old file's place, owner and mode only once it
// is complete. Where it cannot take them (another owner, a second name, a
// folder without room for a file), the old file is overwritten at the end,
// its room reserved first. Either way a cancel or a full disk leaves the
// older summary as it was. A device is written as the lines come.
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
    enum class Mode { New, InPlace, Replace, Overwrite };
    void gatherNew();
    SummaryFileResult gatherBeside(int existing, const struct stat &st);
    void flush();
    SummaryFileResult fail(int error);
    int overwriteTarget();
    void dropSpare();
    bool removeMadeFile();

    Mode mode_ = Mode::New;
    QByteArray name_;      // the path chosen
    QByteArray target_;    // New, Replace: the file the gathered summary becomes
    int fd_ = -1;          // where the lines go
    int targetFd_ = -1;    // Overwrite: the existing file
    QByteArray spareName_; // the file the summary is gathered in, if any
    dev_t madeDevice_ = 0; // New: the empty file made under the name
    ino_t madeInode_ = 0;
    bool targetTouched_ = false;
    int error_ = 0;
    QByteArray buffer_;
    QStringEncoder encoder_{"windows-1252"};
};

// Writes the bytes to the path as one export.
SummaryFileResult WriteSummaryFile(const QString &path, const QByteArray &bytes);
