// Host-name resolution and the local host name.
#include "desk/mail/HostLookup.h"

#include "desk/mail/AddressCheck.h"
#include "desk/mail/MailAddress.h"

#include <QStringList>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace mail {

QString GetIPAddress(QString &sHostName)
{
    if (sHostName.isEmpty())
        sHostName = GetIPHost();
    // The trimmed name is written back to the caller's variable even when the lookup then fails.
    sHostName = trimBlanks(sHostName);
    // The resolver takes names in their IDNA form ("smtp.xn--mller-kva.test").
    const QString ace = AceDomain(sHostName);
    if (ace.isEmpty())
        return {};
    addrinfo hints{};
    // Asking only for AF_INET makes ai_addr a sockaddr_in; only the first result is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (getaddrinfo(ace.toLatin1().constData(), nullptr, &hints, &res) != 0 || !res)
        return {};
    const auto *bytes = reinterpret_cast<const unsigned char *>(
        &reinterpret_cast<const sockaddr_in *>(res->ai_addr)->sin_addr);
    QStringList parts;
    // sin_addr is in network order, so byte 0 is the first number of the dotted text.
    for (int i = 0; i < 4; ++i)
        parts << QString::number(bytes[i]);
    freeaddrinfo(res);
    return parts.join(u'.');
}

QString GetIPHost()
{
    char name[256] = {};
    // Passing one byte less than the zeroed buffer keeps a closing zero even when the name is
    // truncated.
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLatin1(name);
}

} // namespace mail
