// The error texts of the library and the mapping of request results to HRESULTs.
#pragma once

#include "platform/com/ComTypes.h"

#include <QString>

namespace pylonex {

inline const char *const kLineNotValid = "Line is not valid.";
inline const char *const kConnectionError = "Connection error. Couldn't communicate with TapiServer.";
inline const char *const kOperationNotAvailable = "Operation not available or not permitted.";
inline const char *const kLineNotOpen = "Line is not open.";
inline const char *const kLineWithoutApplication = "Invalid Applicationobject.";
inline const char *const kCallWithoutApplication = "Invalid application object.";

// Reports a failed request of a line or call against 'clsid'. 'otherText' is
// the format for any other failing value ("Unhandled Error 0x%x", "Hangup Error 0x%x" ...).
HRESULT reportRequestFailure(const CLSID &clsid, int result, const char *otherText);

// The characters of text that the code page has no byte for, each once: the
// server would get "?" in their place.
QString outsideCodePage(const QString &text);
// E_INVALIDARG against 'clsid', naming 'what' and those characters.
HRESULT refuseOutsideCodePage(const CLSID &clsid, const QString &what, const QString &characters);

// printf-style formatting with lower-case hexadecimal, as the texts want.
QString formatText(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace pylonex
