// The objects' way back to their Application, emptied when it goes.
#pragma once

#include <memory>

namespace pylonex {

class CApplication;

// Lines, lines and calls share one of these with their Application instead
// of a plain pointer, so an object a client keeps after releasing the
// Application finds it gone rather than touching freed memory.
struct AppRef {
    CApplication *app = nullptr;
};
using AppRefPtr = std::shared_ptr<AppRef>;

} // namespace pylonex
