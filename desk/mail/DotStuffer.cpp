// SMTP transparency: a "." that starts a line of the message text gets a second "." in front.
#include "desk/mail/DotStuffer.h"

namespace mime {

QByteArray DotStuffer::stuff(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + 8);
    for (const char c : bytes) {
        if (m_lineStart && c == '.')
            out.append('.');
        out.append(c);
        m_lineStart = c == '\n';
    }
    return out;
}

} // namespace mime
