// Per-thread error information: SetErrorInfo, GetErrorInfo and the error object.
#pragma once

#include "platform/com/ComInterfaces.h"

#include <QString>

// The thread's error object; GetErrorInfo hands it over and empties the slot.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo *info);
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo **info);

// Each module (program or library) links its own copy of the runtime; the
// loader hands a library the program's runtime, so that both see one error
// slot per thread.
struct ComRuntimeHost {
    std::uint32_t version;
    HRESULT (*setErrorInfo)(ULONG, IErrorInfo *);
    HRESULT (*getErrorInfo)(ULONG, IErrorInfo **);
};

namespace com {

// A new error object with one reference.
IErrorInfo *createErrorInfo(const GUID &guid, const QString &source, const QString &description);

// Sets the thread's error object (class id, its registered ProgID, text) and returns hr.
HRESULT reportError(const CLSID &clsid, const QString &description, HRESULT hr);
// A failure without text: the thread keeps no stale error object.
HRESULT reportErrorWithoutText(HRESULT hr);

const ComRuntimeHost *ownRuntime();
void attachRuntime(const ComRuntimeHost *host);

} // namespace com
