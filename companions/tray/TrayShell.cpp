// TrayShell: the factory that gives each tray-icon form its notification area.
#include "companions/tray/TrayShell.h"

#include "companions/tray/QtTrayShell.h"

namespace tray {

namespace {
TrayShell::Factory &InstalledFactory()
{
    static TrayShell::Factory factory;
    return factory;
}
} // namespace

std::unique_ptr<TrayShell> TrayShell::Create()
{
    if (InstalledFactory())
        return InstalledFactory()();
    return std::make_unique<QtTrayShell>();
}

void TrayShell::SetFactory(Factory factory)
{
    InstalledFactory() = std::move(factory);
}

} // namespace tray
