// One attachment of a message and the streaming of its file.
#pragma once

#include <QString>

namespace mime {

class MimeSink;

struct MimeAttachment {
    QString path;          // full path of the file (`AttachmentPaths`)
    QString name;          // name in the message (`AttachmentNames`)
    bool embedded = false; // referenced by the HTML body (`AttachmentEmbedded`)
};

enum class FileEncoding { Base64 = 0, UU = 1 };

// Streams one file into the sink without holding it whole: Base64 in chunks
// of 11400 bytes (200 lines of 57), or uuencode in lines of 45 bytes. A file
// that cannot be read or a closed connection calls sink.fail once; returns
// false then, and also when the dialogue was aborted meanwhile.
bool SendFile(const QString &path, FileEncoding mode, MimeSink &sink);

} // namespace mime
