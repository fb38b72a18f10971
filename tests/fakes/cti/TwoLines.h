// The fake server's usual pair of lines, "20" (id 1) and "100" (id 2), with the
// details the library asks for by line id when it builds its lines.
#pragma once

#include "tests/fakes/cti/FakeCtiServer.h"

#include <optional>
#include <string>
#include <vector>

inline void ServeTwoLines(FakeCtiServer &fake)
{
    const std::vector<FakeCtiServer::Line> lines{{1, "Zentrale", "Zentrale D", "20", 0x8},
                                                 {2, "Empfang", "Empfang D", "100", 0x40}};
    fake.SetLines(lines);
    fake.Script("LINEDETAILS2", [lines](const FakeCtiServer::Request &r) -> std::optional<FakeCtiServer::Fields> {
        for (const auto &l : lines)
            if (FakeCtiServer::Number(l.id) == r.Field("LINEID") || std::to_string(l.id) == r.Field("LINEID"))
                return FakeCtiServer::Fields{{"LINENAME", FakeCtiServer::Text(l.name)},
                                             {"DISPLAYNAME", FakeCtiServer::Text(l.displayName)},
                                             {"PICKUPNUMBER", FakeCtiServer::Text(l.pickupNumber)},
                                             {"ACCESS", FakeCtiServer::Number(l.access)},
                                             {"REPLY", FakeCtiServer::Number(0)}};
        return FakeCtiServer::Fields{{"REPLY", FakeCtiServer::Number(-22)}};
    });
}
