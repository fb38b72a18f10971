// The printer a printed message goes to.
#include "desk/core/frmArdenaPrinter.h"

#include <QPrinter>

std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printer->printerName().isEmpty() || !printer->isValid())
        return nullptr;
    // The spooler names the job after it.
    printer->setDocName(QStringLiteral("Ardena message"));
    return printer;
}
