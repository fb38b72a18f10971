// The print module: jobs for the default printer and the printer list through Qt's print support.
#include "desk/core/DefaultPrinter.h"
#include "desk/core/print/SpooledPrintJob.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <type_traits>

namespace {

bool defaultPrinter(PrinterSetup &setup)
{
    QPrinter printer(QPrinter::HighResolution);
    if (printer.printerName().isEmpty() || !printer.isValid())
        return false;
    setup.name = printer.printerName();
    // The spooler names the job after it.
    setup.docName = QStringLiteral("Ardena message");
    setup.layout = printer.pageLayout();
    setup.resolution = printer.resolution();
    return true;
}

PrintJob *newJob(const PrinterSetup &setup) { return new SpooledPrintJob(setup); }

QStringList availablePrinterNames() { return QPrinterInfo::availablePrinterNames(); }

const PrinterModule module{defaultPrinter, newJob, availablePrinterNames};

} // namespace

extern "C" Q_DECL_EXPORT const PrinterModule *ardena_printer_module() { return &module; }

static_assert(std::is_same_v<decltype(&ardena_printer_module), PrinterModuleEntry>);
