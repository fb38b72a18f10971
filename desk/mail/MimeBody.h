// The message body: line preparation and the rewriting of HTML image references.
#pragma once

#include "desk/mail/MimeAttachment.h"

#include <QList>
#include <QString>

namespace mime {

// The body as it goes out between DATA and ".": every line end (CR LF, CR or
// LF) becomes CR LF, a line longer than 998 characters is broken after its
// last blank within the first 998 (or at 998 when there is none), and every
// line that starts with "." gets a second "." in front. Empty text stays empty.
QString PrepareBody(const QString &text);

// Rewrites, inside HTML tags, each attribute value that names an attachment
// (`src="images/logo.gif"` with an attachment logo.gif) into "cid:" + name
// and marks that attachment embedded. Returns true when any reference was
// rewritten; occurrences outside a tag, or in a tag without "=" before them,
// are left as they are.
bool EmbedHTMLImages(QString &body, QList<MimeAttachment> &attachments);

} // namespace mime
