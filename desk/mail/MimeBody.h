// The message body: line preparation and the rewriting of HTML image references.
#pragma once

#include "desk/mail/MimeAttachment.h"
#include "desk/mail/MimeCodePage.h"

#include <QList>
#include <QString>

namespace mime {

// The body with every line end (CR LF, CR or LF) as CR LF. Empty text stays
// empty. Long lines are broken when the body is encoded, dots are stuffed at
// the socket.
QString PrepareBody(const QString &text);

// The prepared body's bytes in `charset`. A line longer than 998 bytes is
// broken after its last blank within them, or after the last whole character
// that fits when there is none; each piece gets CR LF. A line that starts with
// "." counts the second "." that the socket will put in front of it.
QByteArray EncodeBody(const QString &body, const MailCharset &charset);

// Rewrites, inside HTML tags, each attribute value that names an attachment
// (`src="images/logo.gif"` with an attachment logo.gif) into "cid:" + name
// and marks that attachment embedded. Returns true when any reference was
// rewritten; occurrences outside a tag, or in a tag without "=" before them,
// are left as they are.
bool EmbedHTMLImages(QString &body, QList<MimeAttachment> &attachments);

} // namespace mime
