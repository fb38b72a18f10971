// Mapping of request results to HRESULTs and texts.
#include "telephony/com/ErrorTexts.h"

#include "platform/AnsiCodePage.h"
#include "platform/com/ErrorInfo.h"
#include "telephony/com/PylonexIds.h"

#include <QList>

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

// LINEERR_OPERATIONUNAVAIL, -22 and -1 get fixed texts. Any other result is printed in hex through
// otherText and becomes the HRESULT itself: -5 shows as 0xfffffffb.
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

// Tests one code point at a time, so a character outside the basic plane is checked whole rather
// than as two halves. Each refused character is listed once, in order of first appearance: for
// "xyx" with x and y both refused, the result is "xy".
QString outsideCodePage(const QString &text)
{
    QString found;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!IsAnsiText(one) && !found.contains(one))
            found += one;
    }
    return found;
}

HRESULT refuseOutsideCodePage(const CLSID &clsid, const QString &what, const QString &characters)
{
    return com::reportError(clsid, what + " holds characters that the code page cannot carry: " + characters,
                            E_INVALIDARG);
}

} // namespace pylonex
