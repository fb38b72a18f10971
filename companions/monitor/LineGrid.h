// LineGrid: where the line frames go and how large the monitor's window gets, in twips.
#pragma once

#include <QPoint>
#include <QSize>

namespace monitor {

// Top-left of the frame of grid position i (from 1), filling column by column.
QPoint FramePosition(int i, int linesPerColumn);
// The window for lineCount frames.
QSize WindowSize(int lineCount, int linesPerColumn);

} // namespace monitor
