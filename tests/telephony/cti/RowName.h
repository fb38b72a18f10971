// RowName: gtest parameter names from a row's "name" member ("hex-lower" -> hex_lower).
#pragma once

#include <string>

struct RowName {
    template <class Info>
    std::string operator()(const Info &info) const
    {
        std::string n = info.param.name;
        for (char &c : n)
            if (c == '-')
                c = '_';
        return n;
    }
};
