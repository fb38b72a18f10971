// Lines collection: item by text or position, enumerator, and line and call look-ups.
#include "telephony/com/CLines.h"

#include "platform/com/ErrorInfo.h"
#include "telephony/com/CApplication.h"
#include "telephony/com/CCall.h"
#include "telephony/com/CCalls.h"
#include "telephony/com/CLine.h"
#include "telephony/com/Collection.h"
#include "telephony/com/ErrorTexts.h"

namespace pylonex {
// clear detaches every line before the application reference goes.
void CLines::finalRelease()
{
    clear();
    app_.reset();
}

HRESULT CLines::get_Application(IApplication **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CApplication *a = app_ ? app_->app : nullptr;
    if (!a) // kept after its Application went: answers as a detached line does
        return com::reportError(CLSID_Lines, kLineWithoutApplication, E_CONNECTIONERROR);
    a->AddRef();
    *out = a->iface();
    return S_OK;
}

HRESULT CLines::get_Count(LONG *count)
{
    if (!count)
        return E_POINTER;
    *count = LONG(lines_.size());
    return S_OK;
}

// A non-string Index that converts to a 32-bit integer is a 1-based position: 2 gives the second
// line in key order, and 0 or less gives the first. Anything else is converted to text and used as
// a key, so the string "2" means the key "2", not the second line.
HRESULT CLines::get_Item(VARIANT Index, ILine **line)
{
    if (!line)
        return E_POINTER;
    *line = nullptr;
    VARIANT v;
    VariantInit(&v);
    if (Index.vt != VT_BSTR && SUCCEEDED(VariantChangeType(&v, &Index, 0, VT_I4))) {
        CLine *found = atPosition(lines_, v.lVal);
        if (!found)
            return E_FAIL;
        found->AddRef();
        *line = found->iface();
        return S_OK;
    }
    // When the text conversion fails, its own HRESULT is returned.
    const HRESULT hr = VariantChangeType(&v, &Index, 0, VT_BSTR);
    if (FAILED(hr))
        return hr;
    auto it = lines_.find(com::qstringFromBstr(v.bstrVal));
    VariantClear(&v);
    if (it == lines_.end())
        return E_FAIL;
    it->second->AddRef();
    *line = it->second->iface();
    return S_OK;
}

HRESULT CLines::get__NewEnum(IUnknown **enumerator)
{
    if (!enumerator)
        return E_POINTER;
    *enumerator = enumerateValues(lines_, iface());
    return S_OK;
}

void CLines::addLine(const QString &key, CLine *line)
{
    line->AddRef();
    CLine *&slot = lines_[key];
    if (slot && slot != line)
        slot->Release();
    slot = line;
}

// The scan never stops early, so a later match in key order overwrites an earlier one.
CLine *CLines::findLine(LONG lineId) const
{
    CLine *found = nullptr;
    for (const auto &[key, l] : lines_)
        if (l->id() == lineId)
            found = l;
    return found;
}

CCall *CLines::findCallOnAnyLine(LONG callId) const
{
    for (const auto &[key, l] : lines_)
        if (l->calls())
            if (CCall *c = l->calls()->find(callId))
                return c;
    return nullptr;
}

// The line's own calls are searched first, then every line's. Only an id found nowhere reaches the
// handling of a provisional id-0 call: one on this line is removed, or else one on another line
// leaves its line. Then the new call is added.
CCall *CLines::getOrCreateCall(LONG callId, LONG lineId)
{
    CLine *line = findLine(lineId);
    if (!line || !line->calls())
        return nullptr;
    if (CCall *c = line->calls()->find(callId))
        return c;
    if (CCall *c = findCallOnAnyLine(callId))
        return c;
    // A call that MakeCall placed before its server id arrived stands under id 0.
    if (line->calls()->find(0))
        line->calls()->remove(0);
    else if (CCall *provisional = findCallOnAnyLine(0))
        provisional->removeFromLine();
    CCall *call = CCall::create(app_, line, callId);
    line->calls()->add(callId, call);
    // create's reference is dropped after add took its own, so the collection is the only holder
    // of the returned pointer.
    call->Release();
    return call;
}

void CLines::clearAllCalls()
{
    for (auto &[key, l] : lines_)
        if (l->calls())
            l->calls()->clear();
}

// lines_ is emptied by the swap before any line is detached or released, so code run by those
// releases sees an empty collection.
void CLines::clear()
{
    std::map<QString, CLine *, KeyLess> gone;
    gone.swap(lines_);
    for (auto &[key, l] : gone) {
        l->detach();
        l->Release();
    }
}

} // namespace pylonex
