// The print module: jobs for the default printer and the printer list through Qt's print support.
#include "desk/core/DefaultPrinter.h"
#include "desk/core/print/SpooledPrintJob.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <type_traits>

namespace {

PrintJob *openDefaultPrinter()
{
    QPrinter printer(QPrinter::HighResolution);
    if (printer.printerName().isEmpty() || !printer.isValid())
        return nullptr;
    // The spooler names the job after it.
    printer.setDocName(QStringLiteral("Ardena message"));
    return new SpooledPrintJob(printer);
}

QStringList availablePrinterNames() { return QPrinterInfo::availablePrinterNames(); }

const PrinterModule module{openDefaultPrinter, availablePrinterNames};

} // namespace

extern "C" Q_DECL_EXPORT const PrinterModule *ardena_printer_module() { return &module; }

static_assert(std::is_same_v<decltype(&ardena_printer_module), PrinterModuleEntry>);
