// The printer a printed message goes to.
#pragma once

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// One document for the system's default printer: drawn on Device(), then
// handed to the spooler by Submit.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPagedPaintDevice &Device() = 0;
    // Hands the finished document to the spooler. False, with the reason in
    // error, when a write of the job failed, the queue refused it or the
    // spooler did not answer within printerAnswerLimit: nothing counts as
    // printed then.
    virtual bool Submit(QString &error) = 0;
};

// A stopped print server keeps every request waiting without end; the desk
// waits this long for each answer.
inline constexpr std::chrono::seconds printerAnswerLimit{15};
// The reason given when that time passed.
inline QString PrinterSilentError()
{
    return QStringLiteral("the printer did not answer within %1 seconds").arg(printerAnswerLimit.count());
}

// A job on the system's default printer; nullptr, with the reason in error,
// when none is installed or the print server did not answer in time.
std::unique_ptr<PrintJob> OpenDefaultPrinter(QString &error);
// The names of the installed printers; empty when the print server did not
// answer in time.
std::optional<QStringList> AvailablePrinterNames();

// What a job needs to know of the default printer.
struct PrinterSetup {
    QString name;
    QString docName;
    QPageLayout layout;
    int resolution = 0;
};

// The print module's entries. Printing code and its library live in a module
// loaded at the first use, so that a desk which never prints loads neither.
// defaultPrinter and availablePrinterNames ask the print server and may wait
// on it without end; newJob does not.
struct PrinterModule {
    bool (*defaultPrinter)(PrinterSetup &setup);
    PrintJob *(*newJob)(const PrinterSetup &setup);
    QStringList (*availablePrinterNames)();
};
using PrinterModuleEntry = const PrinterModule *(*)();
inline constexpr char printerModuleName[] = "ardena_print";
inline constexpr char printerModuleEntry[] = "ardena_printer_module";
