// What the two collections share: item by 1-based position and the enumerator of their values.
#pragma once

#include "platform/com/Enumerator.h"

namespace pylonex {

// The value at a 1-based position (1 or less: the first); null beyond the last.
template <class Map> typename Map::mapped_type atPosition(const Map &items, LONG position)
{
    if (items.empty())
        return nullptr;
    auto it = items.begin();
    for (LONG i = 1; i < position; ++i)
        if (++it == items.end())
            return nullptr;
    return it->second;
}

// A new enumerator over the values as VT_DISPATCH, holding the collection.
template <class Map> IUnknown *enumerateValues(const Map &items, IUnknown *collection)
{
    std::vector<VARIANT> out;
    out.reserve(items.size());
    for (const auto &[key, object] : items) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_DISPATCH;
        object->AddRef();
        v.pdispVal = object->iface();
        out.push_back(v);
    }
    return new com::EnumVariant(std::move(out), collection);
}

} // namespace pylonex
