// Replacing a file whole, so that a failed write never leaves it emptied or cut.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace platform {

// Writes contents to a new file beside path and renames it over path once
// every byte is written and on disk. On any failure (a full disk, a folder
// that cannot be written) the file at path stays as it was, the new file is
// removed, false is returned and *error (and errno) tells why. The file gets the mode
// given; a symbolic link at path is followed, as an in-place write would.
bool ReplaceFile(const QString &path, QByteArrayView contents, mode_t mode, QString *error = nullptr);

} // namespace platform
