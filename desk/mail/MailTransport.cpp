// Loads the mail transport module at the first connection.
#include "desk/mail/MailTransport.h"

#include "platform/ProgramModule.h"

namespace mail {

std::unique_ptr<MailTransport> LoadMailTransport(MailTransport::Events events, QString &error)
{
    static MailTransportFactory factory = nullptr;
    if (!factory)
        factory = reinterpret_cast<MailTransportFactory>(
            ResolveProgramModule(QLatin1String(mailTransportModule), mailTransportFactory, error));
    if (!factory)
        return nullptr;
    return std::unique_ptr<MailTransport>(factory(std::move(events)));
}

} // namespace mail
