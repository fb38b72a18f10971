// The printer a printed message goes to, through the print module.
#include "desk/core/DefaultPrinter.h"

#include "platform/ProgramModule.h"

#include <cstdio>

namespace {

// The module's entries; nullptr (said once on the error output) when it cannot be loaded.
const PrinterModule *printerModule()
{
    static const PrinterModule *module = [] {
        QString why;
        auto entry = reinterpret_cast<PrinterModuleEntry>(
            ResolveProgramModule(QLatin1String(printerModuleName), printerModuleEntry, why));
        if (!entry)
            std::fprintf(stderr, "Printing not available: %s\n", qPrintable(why));
        return entry ? entry() : nullptr;
    }();
    return module;
}

} // namespace

std::unique_ptr<PrintJob> OpenDefaultPrinter()
{
    const PrinterModule *module = printerModule();
    return std::unique_ptr<PrintJob>(module ? module->openDefaultPrinter() : nullptr);
}

QStringList AvailablePrinterNames()
{
    const PrinterModule *module = printerModule();
    return module ? module->availablePrinterNames() : QStringList();
}
