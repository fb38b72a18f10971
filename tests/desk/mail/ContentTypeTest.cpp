// Content type of an attachment by the extension of its name.
#include "desk/mail/ContentType.h"

#include <gtest/gtest.h>

using namespace mime;

// Only the extension after the last dot of the name counts, matched regardless of case. A path
// before the name is skipped, so a dot in a folder name counts for nothing. No dot, a dot at the
// end, empty text or an unknown extension gives the fallback.
TEST(ContentType, LooksUpTheExtensionElseTheDefault)
{
    const QString fallback = QStringLiteral("application/octet-stream");
    struct Row {
        const char *name;
        const char *file;
        const char *type;
    } rows[] = {
        {"gif", "logo.gif", "image/gif"},
        {"upper-case-extension", "LOGO.GIF", "image/gif"},
        {"pdf", "report.pdf", "application/pdf"},
        {"text", "notes.txt", "text/plain"},
        {"html", "page.htm", "text/html"},
        {"last-extension-only", "archive.tar.gz", "application/gzip"},
        {"path-before-name", "C:\\data\\logo.png", "image/png"},
        {"no-dot", "README", "application/octet-stream"},
        {"unknown-extension", "data.qqzzy", "application/octet-stream"},
        {"dot-at-end", "name.", "application/octet-stream"},
        {"dot-only-in-folder", "C:\\v1.2\\README", "application/octet-stream"},
        {"empty", "", "application/octet-stream"},
    };
    // SCOPED_TRACE puts the row's name on any failure inside the loop.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GetContentType(QString::fromLatin1(row.file), fallback), QString::fromLatin1(row.type));
    }
    // The second argument is what comes back when nothing matches, whatever its value.
    EXPECT_EQ(GetContentType(QStringLiteral("README"), QStringLiteral("text/x-default")), QStringLiteral("text/x-default"));
}
