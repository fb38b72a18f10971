// RemoteContact: what the server knows of the other party of a call.
#pragma once

#include "telephony/com/CallEvent.h"
#include "telephony/com/DualObject.h"
#include "telephony/com/PylonexInterfaces.h"

namespace pylonex {

class CRemoteContact final : public DualObject<IRemoteContact, IID_IRemoteContact> {
public:
    static CRemoteContact *create() { return new CRemoteContact; }

#define PYLONEX_DEFINE_GETTER(name) HRESULT get_##name(BSTR *value) override;
    PYLONEX_CONTACT_FIELDS(PYLONEX_DEFINE_GETTER)
#undef PYLONEX_DEFINE_GETTER

    // Every field replaced by the notification's record.
    void fill(const CallEvent &event);
    const QString &field(int index) const { return fields_[std::size_t(index)]; }

protected:
    bool supportsErrorInfo() const override { return false; }

private:
    CRemoteContact() = default;
    HRESULT get(int index, BSTR *value);

    std::array<QString, 38> fields_;
    QString currentNumberFound_;
    bool hasName_ = false;
};

} // namespace pylonex
