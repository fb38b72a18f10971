// Table-driven GetIDsOfNames and Invoke.
#include "platform/com/DispatchTable.h"

#include "platform/com/ErrorInfo.h"

#include <QString>

namespace com {
namespace {

bool sameName(const char16_t *a, const OLECHAR *b)
{
    if (!a || !b)
        return false;
    return QString::fromUtf16(a).compare(QString::fromUtf16(b), Qt::CaseInsensitive) == 0;
}

} // namespace

HRESULT dispGetIDsOfNames(const DispTable &table, OLECHAR **names, std::uint32_t count, DISPID *ids)
{
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return S_OK;
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    for (std::size_t m = 0; m < table.count; ++m)
        if (sameName(table.members[m].name, names[0])) {
            ids[0] = table.members[m].id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    return DISP_E_UNKNOWNNAME;
}

void fillExcepInfo(EXCEPINFO *excep, HRESULT hr)
{
    *excep = EXCEPINFO{};
    excep->scode = hr;
    IErrorInfo *info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetSource(&excep->bstrSource);
        info->GetDescription(&excep->bstrDescription);
        info->GetHelpFile(&excep->bstrHelpFile);
        info->GetHelpContext(&excep->dwHelpContext);
        // The thread keeps the object for callers that ask for it afterwards.
        SetErrorInfo(0, info);
        info->Release();
    }
}

HRESULT dispInvoke(const DispTable &table, IDispatch *self, DISPID id, REFIID iid, std::uint16_t flags,
                   DISPPARAMS *params, VARIANT *result, EXCEPINFO *excep, std::uint32_t *argErr)
{
    if (!(iid == IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    const DispMember *member = nullptr;
    for (std::size_t m = 0; m < table.count; ++m)
        if (table.members[m].id == id)
            member = &table.members[m];
    if (!member || !(flags & member->flags))
        return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    if (params->cNamedArgs > 0)
        return DISP_E_NONAMEDARGS;
    if (params->cArgs != member->inArgs)
        return DISP_E_BADPARAMCOUNT;
    if (result)
        VariantInit(result);
    const HRESULT hr = member->invoke(self, params, result, argErr);
    if (FAILED(hr) && excep && hr != DISP_E_TYPEMISMATCH && hr != DISP_E_OVERFLOW) {
        bool supported = false;
        ISupportErrorInfo *support = nullptr;
        if (SUCCEEDED(self->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(&support))) && support) {
            supported = support->InterfaceSupportsErrorInfo(*table.iid) == S_OK;
            support->Release();
        }
        if (supported) {
            fillExcepInfo(excep, hr);
        } else {
            *excep = EXCEPINFO{};
            excep->scode = hr;
        }
        return DISP_E_EXCEPTION;
    }
    return hr;
}

} // namespace com
