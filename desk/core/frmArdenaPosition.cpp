// frmArdena's place on the screen: read from the settings file at start-up, written back when the program ends.
// Both are the top-left corner of the window's frame, as a window manager draws it.
#include "desk/core/frmArdena.h"

#include "common/gui/StoredPlace.h"

#include "desk/core/DeskSettings.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"

#include <QShowEvent>

void frmArdena::SetPositionTwips(double top, double left)
{
    // The window has its size already (a window first sized while it is being
    // shown loses the frame reference of an earlier move). A place partly or
    // wholly off the screens moves just enough to show the whole window.
    PlaceAtStoredEdges(this, top, left, QPoint(0, 1980 / TwipsPerPixel));
}

void frmArdena::showEvent(QShowEvent *event)
{
    m_shown = true;
    QMainWindow::showEvent(event);
}

void frmArdena::savePosition()
{
    // A window never shown has no place of its own: writing back the one read
    // at start would rewrite the file, and undo a place another desk saved.
    if (!m_shown)
        return;
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QPoint frame = frameGeometry().topLeft();
    const int top = frame.y() * TwipsPerPixel;
    const int left = frame.x() * TwipsPerPixel;
    if (top == -245760 || top == -480000 || left == -245760 || left == -480000)
        return;
    SaveWindowPosition(iniFilePath, top, left);
}
