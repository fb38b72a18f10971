// Computer name from the host name, shortened as a NetBIOS name is.
#include "platform/ComputerName.h"

#include <unistd.h>

#include <climits>

namespace {
constexpr int maxComputerName = 15;
}

QString ShortComputerName(const QString &hostName)
{
    return hostName.section(QLatin1Char('.'), 0, 0).left(maxComputerName);
}

QString GetPlatformComputerName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0)
        return QString();
    return ShortComputerName(QString::fromLocal8Bit(name));
}
