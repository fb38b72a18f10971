// The library's type information, from the same table the objects dispatch on.
#pragma once

#include "platform/com/TypeLibrary.h"
#include "telephony/com/PylonexInterfaces.h"

namespace pylonex {

const com::TypeLibDescription &typeLibDescription();
// PYLONEXLib, with a reference added.
ITypeLib *typeLibrary();
// The members of one of the library's interfaces.
const com::DispTable &dispTable(REFIID iid);

} // namespace pylonex
