// The printer a printed message goes to, through the print module.
#include "desk/core/DefaultPrinter.h"

#include "desk/core/CallWithLimit.h"
#include "platform/ProgramModule.h"

#include <cstdio>

namespace {

// The module's entries; nullptr (said once on the error output) when it cannot be loaded.
const PrinterModule *printerModule()
{
    // The function-local static is set up once, on the first call, so the module is resolved and
    // any failure is printed at most once; a failed load stays nullptr for the rest of the run.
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

std::unique_ptr<PrintJob> OpenDefaultPrinter(QString &error)
{
    const PrinterModule *module = printerModule();
    if (!module) {
        error = QStringLiteral("no default printer");
        return nullptr;
    }
    using Found = std::optional<PrinterSetup>;
    // The outer optional is empty when the limit passed; the inner one is empty when the module
    // found no default printer.
    const std::optional<Found> found = CallWithLimit<Found>(
        [module]() -> Found {
            PrinterSetup setup;
            return module->defaultPrinter(setup) ? Found(setup) : std::nullopt;
        },
        printerAnswerLimit);
    if (!found) {
        error = PrinterSilentError();
        return nullptr;
    }
    if (!*found) {
        error = QStringLiteral("no default printer");
        return nullptr;
    }
    // The job is built from the setup found above, and the unique_ptr takes ownership of what
    // newJob returns.
    return std::unique_ptr<PrintJob>(module->newJob(**found));
}

std::optional<QStringList> AvailablePrinterNames()
{
    const PrinterModule *module = printerModule();
    // No module gives an empty list rather than nullopt, which stands only for a server that did
    // not answer in time.
    if (!module)
        return QStringList();
    // The plain function pointer is wrapped in the std::function that CallWithLimit takes.
    return CallWithLimit<QStringList>(module->availablePrinterNames, printerAnswerLimit);
}
