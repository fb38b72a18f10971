// StoredPlace: a window's place from the settings file, brought on the screen.
#pragma once

#include <QPoint>

class QWidget;

// Moves the window (sized already) to the stored edges in twips, moved just
// enough that its whole frame lies on a screen's work area (PlaceOnScreen);
// edges that are no number give the default place. Any number is safe.
void PlaceAtStoredEdges(QWidget *window, double topTwips, double leftTwips, QPoint defaultPlace);
