// LineGrid: where the line frames go and how large the monitor's window gets, in twips.
#include "companions/monitor/LineGrid.h"

#include <cmath>

namespace monitor {

QPoint FramePosition(int i, int linesPerColumn)
{
    const int column = (i - 1) / linesPerColumn;
    const int row = (i - 1) - column * linesPerColumn;
    return QPoint(column * 2300 + 100, row * 1000 + 100);
}

QSize WindowSize(int lineCount, int linesPerColumn)
{
    const int columns = int(std::ceil(double(lineCount) / linesPerColumn));
    const int rows = linesPerColumn < lineCount ? linesPerColumn : lineCount;
    return QSize(columns * 2300 + 200, rows * 1000 + 500);
}

} // namespace monitor
