// frmArdena's place on the screen: read from the settings file at start-up, written back when the program ends.
#include "desk/core/frmArdena.h"

#include "desk/core/DeskSettings.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"

void frmArdena::SetPositionTwips(double top, double left) { move(int(left / TwipsPerPixel), int(top / TwipsPerPixel)); }

void frmArdena::savePosition()
{
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const int top = y() * TwipsPerPixel;
    const int left = x() * TwipsPerPixel;
    if (top == -245760 || top == -480000 || left == -245760 || left == -480000)
        return;
    SaveWindowPosition(iniFilePath, top, left);
}
