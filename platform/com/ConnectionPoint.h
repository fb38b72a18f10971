// One connection point: the sink list of an outgoing interface and its firing.
#pragma once

#include "platform/com/ComInterfaces.h"

#include <vector>

namespace com {

// Lives inside its container object and shares its reference count. Sinks
// sit at positions; an emptied position holds null and is reused first.
// The cookie of a position is its index + 1.
class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(IConnectionPointContainer *container, const IID &iid) : container_(container), iid_(iid) {}
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint &) = delete;
    ConnectionPoint &operator=(const ConnectionPoint &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID *iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer **out) override;
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;
    HRESULT EnumConnections(IEnumConnections **out) override;

    const IID &iid() const { return iid_; }
    // Calls Invoke(id, DISPATCH_METHOD) on every sink present, in position
    // order; the number of positions is taken once. The container and each
    // sink being called hold a reference meanwhile. Returns the scode of
    // the last result VARIANT.
    HRESULT fire(DISPID id, DISPPARAMS *params);
    // Releases every sink.
    void clear();

private:
    IConnectionPointContainer *container_;
    IID iid_;
    std::vector<IUnknown *> sinks_;
};

} // namespace com
