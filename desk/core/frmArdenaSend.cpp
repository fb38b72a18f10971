// The call window's send wiring: the default printer and the send view on the window's controls.
#include "desk/core/frmArdenaSend.h"

#include <QPrinter>

std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter() {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printer->printerName().isEmpty() || !printer->isValid())
        return nullptr;
    // The spooler names the job after it.
    printer->setDocName(QStringLiteral("Ardena message"));
    return printer;
}
