// LateBound: an automation object addressed by member name, the way a script client calls it.
#include "desk/core/LateBound.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"

namespace {

// Int and LongLong values are narrowed to a 32-bit VT_I4. Every other type goes through toString
// as a BSTR, so doubles and bools arrive as text.
VARIANT toVariant(const QVariant &value)
{
    VARIANT v;
    VariantInit(&v);
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        v.vt = VT_I4;
        v.lVal = LONG(value.toLongLong());
    } else {
        v.vt = VT_BSTR;
        v.bstrVal = com::bstrFromQString(value.toString());
    }
    return v;
}

// The object of a VARIANT (dispatch or unknown), with an added reference.
IDispatch *dispatchOf(const VARIANT &v)
{
    // Both dispatch and plain unknown values are accepted. The QueryInterface reference belongs to
    // the caller, and a non-dispatch object leaves object null.
    IUnknown *unknown = v.vt == VT_DISPATCH ? v.pdispVal : v.vt == VT_UNKNOWN ? v.punkVal : nullptr;
    IDispatch *object = nullptr;
    if (unknown)
        unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&object));
    return object;
}

} // namespace

LateBound &LateBound::operator=(LateBound &&other) noexcept
{
    // A self-move is skipped. The old object is released first, then other's pointer is taken over
    // without AddRef, so its reference count is unchanged.
    if (this != &other) {
        Release();
        object_ = other.object_;
        other.object_ = nullptr;
    }
    return *this;
}

void LateBound::Release()
{
    if (object_)
        object_->Release();
    // The pointer is nulled, so Release may be called any number of times.
    object_ = nullptr;
}

bool LateBound::Create(const CLSID &clsid)
{
    // Any object held before is released, and only in-process servers are created.
    Release();
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                        reinterpret_cast<void **>(&object_));
    if (FAILED(hr)) {
        object_ = nullptr;
        fail(QString(), hr, QString());
        return false;
    }
    return true;
}

void LateBound::fail(const QString &member, HRESULT hr, const QString &description)
{
    result_ = hr;
    // Without a description the text is built from the member and the HRESULT in eight hex digits.
    // For example, member "Send" with hr 0x80020006 gives "Send: error 0x80020006"; Create passes
    // no member, which gives "error 0x80020006".
    error_ = description.isEmpty()
                 ? QStringLiteral("%1error 0x%2").arg(member.isEmpty() ? QString() : member + QStringLiteral(": "))
                       .arg(quint32(hr), 8, 16, QLatin1Char('0'))
                 : description;
}

bool LateBound::invoke(const QString &member, const std::vector<QVariant> &arguments, VARIANT *result)
{
    // The result is initialised before any early return, so callers may VariantClear it even after
    // a failure.
    VariantInit(result);
    if (!object_) {
        error_ = QStringLiteral("Object variable not set");
        return false;
    }
    // No name: the collection's enumerator.
    DISPID id = DISPID_NEWENUM;
    HRESULT hr = S_OK;
    if (!member.isEmpty()) {
        com::Bstr name(member);
        OLECHAR *names[] = {name.get()};
        // The member's id is looked up anew on every call and never cached.
        hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) {
            fail(member, hr, QString());
            return false;
        }
    }
    // Arguments go last first.
    std::vector<VARIANT> args;
    // IDispatch::Invoke expects its rgvarg array in reverse order.
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        args.push_back(toVariant(*it));
    DISPPARAMS params{args.data(), nullptr, std::uint32_t(args.size()), 0};
    EXCEPINFO excep{};
    // Both the method and property-get flags are passed, so the member may be either kind.
    hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result,
                         &excep, nullptr);
    // The argument variants, including their BSTRs, are freed whether or not Invoke succeeded.
    for (VARIANT &v : args)
        VariantClear(&v);
    // The description is copied before the exception BSTRs are freed; SysFreeString accepts null.
    const QString description = com::qstringFromBstr(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    if (FAILED(hr)) {
        // On DISP_E_EXCEPTION, the object's own scode is recorded when it is nonzero.
        fail(member, hr == DISP_E_EXCEPTION && excep.scode ? excep.scode : hr, description);
        return false;
    }
    return true;
}

bool LateBound::Call(const QString &member, const std::vector<QVariant> &arguments)
{
    VARIANT result;
    const bool ok = invoke(member, arguments, &result);
    // The result is discarded; only success counts.
    VariantClear(&result);
    return ok;
}

bool LateBound::CallText(const QString &member, QString &text, const std::vector<QVariant> &arguments)
{
    VARIANT result;
    if (!invoke(member, arguments, &result))
        return false;
    VARIANT asText;
    VariantInit(&asText);
    // VariantChangeType coerces the result, so numbers and dates come back in their text form.
    const HRESULT hr = VariantChangeType(&asText, &result, 0, VT_BSTR);
    VariantClear(&result);
    if (FAILED(hr)) {
        fail(member, hr, QString());
        return false;
    }
    text = com::qstringFromBstr(asText.bstrVal);
    VariantClear(&asText);
    return true;
}

bool LateBound::CallObject(const QString &member, LateBound &object, const std::vector<QVariant> &arguments)
{
    VARIANT result;
    if (!invoke(member, arguments, &result))
        return false;
    IDispatch *found = dispatchOf(result);
    VariantClear(&result);
    if (!found) {
        error_ = QStringLiteral("Object variable not set");
        return false;
    }
    // The temporary's move assignment releases whatever object held before.
    object = LateBound(found);
    return true;
}

bool LateBound::Items(std::vector<LateBound> &items)
{
    VARIANT result;
    if (!invoke(QString(), {}, &result))
        return false;
    // The enumerator may come back as either an unknown or a dispatch value.
    IUnknown *unknown = result.vt == VT_UNKNOWN ? result.punkVal : result.vt == VT_DISPATCH ? result.pdispVal : nullptr;
    IEnumVARIANT *enumerator = nullptr;
    if (unknown)
        unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void **>(&enumerator));
    VariantClear(&result);
    if (!enumerator) {
        error_ = QStringLiteral("Object doesn't support this property or method");
        return false;
    }
    VARIANT item;
    VariantInit(&item);
    ULONG fetched = 0;
    // Items are fetched one at a time until Next stops returning S_OK. Items that are not objects
    // are skipped, and items is appended to, not cleared.
    while (enumerator->Next(1, &item, &fetched) == S_OK && fetched == 1) {
        if (IDispatch *object = dispatchOf(item))
            items.emplace_back(object);
        VariantClear(&item);
    }
    // Only the enumerator is released; each collected item keeps its own reference.
    enumerator->Release();
    return true;
}
