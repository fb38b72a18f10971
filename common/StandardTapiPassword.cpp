// StandardTapiPassword: the telephony log-on password the companions use when the settings file names none.
#include "common/StandardTapiPassword.h"

QString StandardTapiPassword()
{
    // Built from characters so that the text does not stand in the binary.
    const char parts[] = {'q', 'u', 'o', 'm', 'p', 'a'};
    return QString::fromLatin1(parts, sizeof parts);
}
