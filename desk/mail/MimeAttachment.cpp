// One attachment of a message and the streaming of its file.
#include "desk/mail/MimeAttachment.h"

#include "desk/mail/MimeEncoders.h"
#include "desk/mail/MimeSink.h"

#include <QFile>

namespace mime {

namespace {

// 11400 is a multiple of 3 (3800 groups), so no chunk but the last ends in a partial base64 group.
constexpr qint64 kBase64ChunkBytes = 11400;
// 45 bytes per uuencoded line, the usual full line.
constexpr qint64 kUULineBytes = 45;
constexpr int kUULinesPerPump = 50;
const QString kSocketNotOpen = QStringLiteral("Socket not Open");

// The texts the desk has always shown for these file errors.
QString OpenError(const QFile &file)
{
    // A file that exists but cannot be opened gets the access text, a missing one the not-found
    // text.
    return file.exists() ? QStringLiteral("Path/File access error") : QStringLiteral("File not found");
}

bool ReadExactly(QFile &file, qint64 count, QByteArray &out, MimeSink &sink)
{
    // A short read, as when the file shrank after its size was taken, fails the send.
    out = file.read(count);
    if (out.size() == count)
        return true;
    sink.fail(QStringLiteral("Input past end of file"));
    return false;
}

bool SendBase64(QFile &file, MimeSink &sink)
{
    QByteArray chunk;
    // The size is taken once at open; an empty file sends nothing and succeeds.
    for (qint64 remaining = file.size(); remaining > 0; remaining -= chunk.size()) {
        if (!ReadExactly(file, std::min(kBase64ChunkBytes, remaining), chunk, sink))
            return false;
        if (!sink.sendChunk(EncodeBase64Bytes(chunk))) {
            sink.fail(kSocketNotOpen);
            return false;
        }
        if (sink.aborted())
            return false;
    }
    return true;
}

bool SendUU(QFile &file, MimeSink &sink)
{
    QByteArray line;
    int lines = 0;
    for (qint64 remaining = file.size(); remaining > 0; remaining -= line.size()) {
        if (!ReadExactly(file, std::min(kUULineBytes, remaining), line, sink))
            return false;
        if (!sink.sendData(EncodeUULine(line) + "\r\n")) {
            sink.fail(kSocketNotOpen);
            return false;
        }
        // Events are pumped every 50 lines, that is every 2250 file bytes.
        if (++lines % kUULinesPerPump == 0) {
            sink.pumpEvents();
            if (sink.aborted())
                return false;
        }
    }
    return true;
}

} // namespace

bool SendFile(const QString &path, FileEncoding mode, MimeSink &sink)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        sink.fail(OpenError(file));
        return false;
    }
    // Any mode other than Base64 is sent as uuencode.
    const bool ok = mode == FileEncoding::Base64 ? SendBase64(file, sink) : SendUU(file, sink);
    // An abort during the last chunk or line still makes the send fail.
    return ok && !sink.aborted();
}

} // namespace mime
