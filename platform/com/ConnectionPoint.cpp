// Connection point: advise, unadvise, enumerate and fire.
#include "platform/com/ConnectionPoint.h"

#include "platform/com/Enumerator.h"

namespace com {

// The sinks still advised lose their references when the point is destroyed.
ConnectionPoint::~ConnectionPoint() { clear(); }

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    // Answers only these two ids; the reference it adds lands on the container.
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The point has no count of its own: a reference taken on it keeps the whole container alive, and
// the point is never deleted through Release.
ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }

ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID *iid)
{
    if (!iid)
        return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer **out)
{
    if (!out)
        return E_POINTER;
    *out = container_;
    container_->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown *sink, std::uint32_t *cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    IUnknown *held = nullptr;
    // The pointer kept is the one the sink returns for iid_, with the reference QueryInterface
    // added; Unadvise or clear releases exactly that reference.
    if (FAILED(sink->QueryInterface(iid_, reinterpret_cast<void **>(&held))) || !held)
        return CONNECT_E_CANNOTCONNECT;
    // Empty positions are reused first: with cookies 1, 2 and 3 issued and 2 unadvised, the next
    // Advise takes position 1 and returns cookie 2 again.
    for (std::size_t i = 0; i < sinks_.size(); ++i)
        if (!sinks_[i]) {
            sinks_[i] = held;
            *cookie = std::uint32_t(i + 1);
            return S_OK;
        }
    // Capping the positions keeps every cookie, size + 1, within 32 bits; the reference just taken
    // is given back.
    if (sinks_.size() >= 0xFFFFFFF0u) {
        held->Release();
        return CONNECT_E_ADVISELIMIT;
    }
    sinks_.push_back(held);
    *cookie = std::uint32_t(sinks_.size());
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie)
{
    // Cookie 0 is never issued, so it and any cookie past the end or at an empty position are
    // refused.
    if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1])
        return CONNECT_E_NOCONNECTION;
    IUnknown *sink = sinks_[cookie - 1];
    // The position is emptied before Release, so code that Release runs already sees the sink
    // gone.
    sinks_[cookie - 1] = nullptr;
    sink->Release();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections **out)
{
    if (!out)
        return E_POINTER;
    std::vector<CONNECTDATA> items;
    for (std::size_t i = 0; i < sinks_.size(); ++i)
        if (sinks_[i]) {
            // Each entry carries a reference of its own for the enumerator.
            sinks_[i]->AddRef();
            items.push_back({sinks_[i], std::uint32_t(i + 1)});
        }
    *out = new ::com::EnumConnections(std::move(items), container_);
    return S_OK;
}

HRESULT ConnectionPoint::fire(DISPID id, DISPPARAMS *params)
{
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    // A handler may drop the last reference to the source: it lives until the end.
    container_->AddRef();
    const std::size_t count = sinks_.size();
    // Sinks advised during the loop at positions past the count taken here are not called on this
    // firing.
    for (std::size_t i = 0; i < count; ++i) {
        // A handler may unadvise or advise meanwhile: look again at each position.
        if (i >= sinks_.size() || !sinks_[i])
            continue;
        auto *sink = static_cast<IDispatch *>(sinks_[i]);
        sink->AddRef();
        // Clearing before each call leaves only the last called sink's result, whose scode becomes
        // the return value.
        VariantClear(&result);
        sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params ? params : &none, &result,
                     nullptr, nullptr);
        sink->Release();
    }
    const HRESULT hr = result.vt == VT_ERROR ? result.scode : S_OK;
    VariantClear(&result);
    container_->Release();
    return hr;
}

void ConnectionPoint::clear()
{
    std::vector<IUnknown *> gone;
    // Swapping first leaves the list empty before any Release runs, so a Release that reaches this
    // point again finds nothing to release twice.
    gone.swap(sinks_);
    for (IUnknown *s : gone)
        if (s)
            s->Release();
}

} // namespace com
