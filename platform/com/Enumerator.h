// Snapshot enumerators: IEnumVARIANT, IEnumConnections, IEnumConnectionPoints.
#pragma once

#include "platform/com/ComInterfaces.h"
#include "platform/com/SingleInterfaceObject.h"

#include <vector>

namespace com {

// Copy and release of one item, per item type.
inline void copyItem(VARIANT &to, const VARIANT &from) { VariantInit(&to), VariantCopy(&to, &from); }
inline void dropItem(VARIANT &v) { VariantClear(&v); }
// Copies the whole record and takes a reference on its sink, so the copy stays valid after the
// enumerator drops its own item; a null pUnk is copied without a reference.
inline void copyItem(CONNECTDATA &to, const CONNECTDATA &from)
{
    to = from;
    if (to.pUnk)
        to.pUnk->AddRef();
}
inline void dropItem(CONNECTDATA &c)
{
    if (c.pUnk)
        c.pUnk->Release();
}
inline void copyItem(IConnectionPoint *&to, IConnectionPoint *const &from)
{
    to = from;
    if (to)
        to->AddRef();
}
inline void dropItem(IConnectionPoint *&p)
{
    if (p)
        p->Release();
}

// Enumerates a copy of the items taken at creation; 'owner' (may be null)
// is kept alive as long as the enumerator lives.
template <class Base, class Item, const IID &Iid> class Enumerator final : public SingleInterfaceObject<Base, Iid> {
public:
    // Takes over the items (their references included).
    Enumerator(std::vector<Item> items, IUnknown *owner) : items_(std::move(items)), owner_(owner)
    {
        // The owner reference taken here is dropped in the destructor, and Clone passes the same
        // owner, so each clone holds its own reference.
        if (owner_)
            owner_->AddRef();
    }

    HRESULT Next(ULONG count, Item *out, ULONG *fetched) override
    {
        // A single item may be fetched without a count pointer; asking for more without one fails
        // before anything is copied.
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG n = 0;
        for (; n < count && pos_ < items_.size(); ++n, ++pos_)
            copyItem(out[n], items_[pos_]);
        if (fetched)
            *fetched = n;
        // Running past the end is not a failure: with 3 items at position 2, Next(4) copies one
        // item, sets *fetched to 1 and returns S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // pos_ never exceeds the item count, because Next stops at the end and Skip clamps to it,
        // so this subtraction cannot wrap.
        const std::size_t left = items_.size() - pos_;
        if (count > left) {
            pos_ = items_.size();
            return S_FALSE;
        }
        pos_ += count;
        return S_OK;
    }
    HRESULT Reset() override
    {
        pos_ = 0;
        return S_OK;
    }
    HRESULT Clone(Base **out) override
    {
        if (!out)
            return E_POINTER;
        // The clone gets its own reference to every item, so either enumerator may be released
        // first, and it resumes from the same position.
        std::vector<Item> copy(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i)
            copyItem(copy[i], items_[i]);
        auto *e = new Enumerator(std::move(copy), owner_);
        e->pos_ = pos_;
        *out = e;
        return S_OK;
    }

private:
    ~Enumerator() override
    {
        for (auto &i : items_)
            dropItem(i);
        if (owner_)
            owner_->Release();
    }

    std::vector<Item> items_;
    std::size_t pos_ = 0;
    IUnknown *owner_;
};

using EnumVariant = Enumerator<IEnumVARIANT, VARIANT, IID_IEnumVARIANT>;
using EnumConnections = Enumerator<IEnumConnections, CONNECTDATA, IID_IEnumConnections>;
using EnumConnectionPoints = Enumerator<IEnumConnectionPoints, IConnectionPoint *, IID_IEnumConnectionPoints>;

} // namespace com
