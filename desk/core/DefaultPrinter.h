// The printer a printed message goes to.
#pragma once

#include <QPagedPaintDevice>
#include <QStringList>

#include <memory>

// One document for the system's default printer: drawn on Device(), then
// handed to the spooler by Submit.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPagedPaintDevice &Device() = 0;
    // Hands the finished document to the spooler. False, with the reason in
    // error, when a write of the job failed or the queue refused it: nothing
    // was printed then.
    virtual bool Submit(QString &error) = 0;
};

// A job on the system's default printer, or nullptr when none is installed.
std::unique_ptr<PrintJob> OpenDefaultPrinter();
// The names of the installed printers.
QStringList AvailablePrinterNames();

// The print module's entries. Printing code and its library live in a module
// loaded at the first use, so that a desk which never prints loads neither.
struct PrinterModule {
    PrintJob *(*openDefaultPrinter)();
    QStringList (*availablePrinterNames)();
};
using PrinterModuleEntry = const PrinterModule *(*)();
inline constexpr char printerModuleName[] = "ardena_print";
inline constexpr char printerModuleEntry[] = "ardena_printer_module";
