// EMessageUserUser: creation values; the date sent starts as the current local time.
#include "telephony/cti/EMessageUserUser.h"

#include "telephony/cti/ETagMessage.h"

#include <QDateTime>

EMessageUserUser::EMessageUserUser()
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    dateSent = ETagMessage::ParseDate(now.toStdString());
}
