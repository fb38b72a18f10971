// Content type of an attachment, looked up by the extension of its name.
#pragma once

#include <QString>

namespace mime {

// The extension is the text from the last "." of `strFile`, the "." included;
// a name without "." gives `strDefault`, and so does an extension with no
// registered type.
QString GetContentType(const QString &strFile, const QString &strDefault);

} // namespace mime
