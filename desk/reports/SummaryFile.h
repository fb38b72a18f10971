// SummaryFile: writing the summary export in place, every write and the close checked.
#pragma once

#include <QByteArray>
#include <QString>

struct SummaryFileResult {
    enum Kind { Written, OpenFailed, WriteFailed };
    Kind kind = Written;
    bool removed = false; // a file the export had made is gone again
    QString reason;       // the system's words for the failure
};

// Writes the bytes to the path. An existing file (or a device) is written
// in place, truncated first, never replaced by another file; a file made
// here is removed again when writing or closing it fails.
SummaryFileResult WriteSummaryFile(const QString &path, const QByteArray &bytes);
