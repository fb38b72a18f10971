// Table-driven GetIDsOfNames and Invoke.
#include "platform/com/DispatchTable.h"

#include "platform/com/ErrorInfo.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace com {
namespace {

bool sameName(const char16_t *a, const OLECHAR *b)
{
    // A null name on either side never matches.
    if (!a || !b)
        return false;
    return QString::fromUtf16(a).compare(QString::fromUtf16(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList paramNames(const DispMember &member)
{
    // Splitting on blanks and dropping empty parts turns u"x  y" into ["x", "y"], so repeated
    // blanks do not make empty names.
    return QString::fromUtf16(member.params).split(u' ', Qt::SkipEmptyParts);
}

const DispMember *findMember(const DispTable &table, DISPID id)
{
    // A linear scan; when two rows share an id, the first one wins.
    for (std::size_t m = 0; m < table.count; ++m)
        if (table.members[m].id == id)
            return &table.members[m];
    return nullptr;
}

HRESULT dispGetIDsOfNames(const DispTable &table, OLECHAR **names, std::uint32_t count, DISPID *ids)
{
    if (!names || !ids)
        return E_POINTER;
    // With no names the ids are left untouched.
    if (count == 0)
        return S_OK;
    for (std::uint32_t i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const DispMember *member = nullptr;
    // Only the first name is matched against the members; the rest name that member's parameters.
    for (std::size_t m = 0; m < table.count && !member; ++m)
        if (sameName(table.members[m].name, names[0]))
            member = &table.members[m];
    if (!member)
        return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;
    // Further names are the member's parameters, numbered from 0.
    const QStringList params = paramNames(*member);
    HRESULT hr = S_OK;
    // With names {"Move", "y", "z"} and params u"x y", ids become {Move's id, 1, -1} and the call
    // answers DISP_E_UNKNOWNNAME while keeping the ids it found.
    for (std::uint32_t i = 1; i < count; ++i) {
        const auto at = std::find_if(params.begin(), params.end(), [&](const QString &p) {
            return names[i] && p.compare(QString::fromUtf16(names[i]), Qt::CaseInsensitive) == 0;
        });
        if (at == params.end())
            hr = DISP_E_UNKNOWNNAME;
        else
            ids[i] = DISPID(at - params.begin());
    }
    return hr;
}

void fillExcepInfo(EXCEPINFO *excep, HRESULT hr)
{
    *excep = EXCEPINFO{};
    excep->scode = hr;
    IErrorInfo *info = nullptr;
    // Only S_OK counts; S_FALSE leaves the struct with nothing but scode.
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
    const DispMember *member = findMember(table, id);
    // Event rows have no invoker, so they answer DISP_E_MEMBERNOTFOUND as an unknown id does.
    if (!member || !member->invoke || !(flags & member->flags))
        return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    // The count must match exactly, since no parameter is optional here.
    if (params->cArgs != member->inArgs || params->cNamedArgs > params->cArgs)
        return DISP_E_BADPARAMCOUNT;
    // Named arguments come first; put every argument at its position, last one first.
    std::vector<VARIANTARG> ordered(params->rgvarg, params->rgvarg + params->cArgs);
    // origin maps each slot of ordered back to its index in the caller's rgvarg, so argErr reports
    // the index the caller sees.
    std::vector<std::uint32_t> origin(params->cArgs);
    for (std::uint32_t i = 0; i < params->cArgs; ++i)
        origin[i] = i;
    if (params->cNamedArgs > 0) {
        const std::uint32_t positional = params->cArgs - params->cNamedArgs;
        std::vector<bool> taken(params->cArgs, false);
        // Positional arguments sit at the end of rgvarg: position p is at index cArgs - 1 - p.
        for (std::uint32_t i = 0; i < positional; ++i)
            taken[params->cArgs - 1 - i] = true;
        for (std::uint32_t i = 0; i < positional; ++i)
            ordered[params->cArgs - 1 - i] = params->rgvarg[params->cArgs - 1 - i];
        for (std::uint32_t i = 0; i < params->cNamedArgs; ++i) {
            const DISPID position = params->rgdispidNamedArgs[i];
            // With cArgs 3, cNamedArgs 1 and a named position of 1, positions 0 and 1 are already
            // taken, so the call fails with argErr 0; a named position of 2 lands at index 0.
            if (position < 0 || std::uint32_t(position) >= params->cArgs || taken[params->cArgs - 1 - position]) {
                if (argErr)
                    *argErr = i;
                return DISP_E_PARAMNOTFOUND;
            }
            taken[params->cArgs - 1 - position] = true;
            ordered[params->cArgs - 1 - position] = params->rgvarg[i];
            origin[params->cArgs - 1 - position] = i;
        }
    }
    // The invoker sees every argument as positional and none named.
    DISPPARAMS positional{ordered.data(), nullptr, params->cArgs, 0};
    if (result)
        VariantInit(result);
    std::uint32_t badArg = 0;
    const HRESULT hr = member->invoke(self, &positional, result, &badArg);
    // badArg comes back in ordered's numbering and is turned into the caller's through origin.
    if (argErr && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW))
        *argErr = origin[badArg];
    if (FAILED(hr) && excep && hr != DISP_E_TYPEMISMATCH && hr != DISP_E_OVERFLOW) {
        bool supported = false;
        ISupportErrorInfo *support = nullptr;
        if (SUCCEEDED(self->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(&support))) && support) {
            // Asks about the table's interface, since the iid passed to Invoke is always IID_NULL
            // by this point.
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
    // Reached on success, on DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW, and on any failure when no
    // EXCEPINFO was given.
    return hr;
}

} // namespace com
