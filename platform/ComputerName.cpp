// Computer name from the host name, shortened as a NetBIOS name is.
#include "platform/ComputerName.h"

#include <unistd.h>

#include <climits>

namespace {
constexpr int maxComputerName = 15;
// The width of the ComputerName columns the desk writes.
constexpr int maxDeskComputerName = 50;

QString firstLabel(const QString &hostName)
{
    return hostName.section(QLatin1Char('.'), 0, 0);
}

QString hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}
} // namespace

QString ShortComputerName(const QString &hostName)
{
    return firstLabel(hostName).left(maxComputerName);
}

QString DeskComputerName(const QString &hostName)
{
    return firstLabel(hostName).left(maxDeskComputerName);
}

QString GetPlatformComputerName()
{
    return ShortComputerName(hostName());
}

QString GetPlatformDeskComputerName()
{
    return DeskComputerName(hostName());
}
