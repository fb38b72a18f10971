// ScrollingPage: a window's controls on a page that scrolls where the screen is smaller than the window.
#pragma once

#include <QSize>

class QWidget;

// A page filling the window on a frameless scroll area named "scrPage" (a
// main window's central widget); give its layout the window's margins with
// UseWindowMargins.
QWidget *AddScrollingPage(QWidget *window);

// Gives the window its design size, the page's size hint (at least
// minimum width and height) and what the window holds around the page (a
// main window's menu and status bar), or less where the screen's work area
// is smaller: then the page scrolls. At 96 DPI on a usual screen nothing
// scrolls. Call again when the page's size changes.
void FixSizeWithinScreen(QWidget *window, QWidget *page, int minimumWidth = 0, int minimumHeight = 0);

// For a window built whole at its design size: its controls, and its
// layout if it has one, move onto a scrolling page (the first time) of
// exactly that size, and the window gets it as FixSizeWithinScreen gives
// it. Call again when the design size changes. Gives the page.
QWidget *FitDesignWithinScreen(QWidget *window, QSize design);

// The rule for a dialog built whole: FitDesignWithinScreen, then centred on
// its owner wholly on the screen (CentreOnOwner).
void FitDialogOnScreen(QWidget *dialog, QSize design);

// The margins the style gives a layout on a window, for the page's layout.
void UseWindowMargins(QWidget *window, QWidget *page);
