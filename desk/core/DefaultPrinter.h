// The printer a printed message goes to.
#pragma once

#include <QPagedPaintDevice>
#include <QStringList>

#include <memory>

// The system's default printer, or nullptr when none is installed.
std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter();
// The names of the installed printers.
QStringList AvailablePrinterNames();

// The print module's entries. Printing code and its library live in a module
// loaded at the first use, so that a desk which never prints loads neither.
struct PrinterModule {
    QPagedPaintDevice *(*openDefaultPrinter)();
    QStringList (*availablePrinterNames)();
};
using PrinterModuleEntry = const PrinterModule *(*)();
inline constexpr char printerModuleName[] = "ardena_print";
inline constexpr char printerModuleEntry[] = "ardena_printer_module";
