// SMTP transparency: a "." that starts a line of the message text gets a second "." in front.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace mime {

// Stuffs a message that arrives in pieces: a line may begin in one piece
// and the previous one may have ended it. Lines end at LF, as servers read them.
class DotStuffer {
public:
    QByteArray stuff(QByteArrayView bytes);

private:
    bool m_lineStart = true;
};

} // namespace mime
