// Content type of an attachment, looked up by the extension of its name.
#include "desk/mail/ContentType.h"

#include <QMimeDatabase>

namespace mime {

QString GetContentType(const QString &strFile, const QString &strDefault)
{
    const qsizetype dot = strFile.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return strDefault;
    const QString extension = strFile.mid(dot);
    // Only the extension counts: "archive.tar.gz" is a ".gz", whatever the
    // database knows about ".tar.gz".
    if (extension.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('\\')))
        return strDefault;
    static const QMimeDatabase db;
    const QList<QMimeType> types = db.mimeTypesForFileName(QLatin1String("x") + extension);
    if (types.isEmpty() || !types.first().isValid())
        return strDefault;
    return types.first().name();
}

} // namespace mime
