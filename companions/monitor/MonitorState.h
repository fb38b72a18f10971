// MonitorState: the line monitor's shared state, read and changed by all its windows.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace monitor {

constexpr int MaxLines = 1000;

enum LineState : int { Idle = 0, Dialing = 1, Offering = 2, Connected = 3 };

struct MonitorState {
    QString iniFilePath;
    int savedTop = 0, savedLeft = 0; // twips
    QString tapiServerHost;
    int linesPerColumn = 10;
    int lineCount = 0;
    // The operator's own line as the library gives its number; none: -1.
    std::optional<QString> localLine;
    // Index 1 to lineCount: number text and state of each grid position.
    std::array<QString, MaxLines + 1> lineNumbers;
    std::array<int, MaxLines + 1> lineState{};
};

} // namespace monitor
