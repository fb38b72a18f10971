// Mapping of request results to HRESULTs and texts.
#include "telephony/com/ErrorTexts.h"

#include "platform/com/ErrorInfo.h"
#include "telephony/com/PylonexIds.h"

#include <cstdarg>

namespace pylonex {

QString formatText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = QString::vasprintf(format, args);
    va_end(args);
    return text;
}

HRESULT reportRequestFailure(const CLSID &clsid, int result, const char *otherText)
{
    switch (result) {
    case LINEERR_OPERATIONUNAVAIL:
        return com::reportError(clsid, kOperationNotAvailable, E_OPERATIONNOTAVAILABLE);
    case -22:
        return com::reportError(clsid, kLineNotValid, E_INVALIDLINE);
    case -1:
        return com::reportError(clsid, kConnectionError, E_CONNECTIONERROR);
    default:
        return com::reportError(clsid, formatText(otherText, unsigned(result)), result);
    }
}

} // namespace pylonex
