// The call window's send wiring: the default printer and the send view on the window's controls.
#pragma once

#include <QPagedPaintDevice>

#include <memory>

// The system's default printer, or nullptr when none is installed.
std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter();
