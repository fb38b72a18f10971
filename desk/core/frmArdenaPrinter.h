// The printer a printed message goes to.
#pragma once

#include <QPagedPaintDevice>

#include <memory>

// The system's default printer, or nullptr when none is installed.
std::unique_ptr<QPagedPaintDevice> OpenDefaultPrinter();
