// ScrollingPage: a window's controls on a page that scrolls where the screen is smaller than the window.
#pragma once

class QWidget;

// A page filling the window on a frameless scroll area named "scrPage"; give
// its layout the window's margins with UseWindowMargins.
QWidget *AddScrollingPage(QWidget *window);

// Gives the window its design size, the page's size hint (at least
// minimum width and height), or less where the screen's work area is
// smaller: then the page scrolls. At 96 DPI on a usual screen nothing scrolls.
void FixSizeWithinScreen(QWidget *window, QWidget *page, int minimumWidth = 0, int minimumHeight = 0);

// The margins the style gives a layout on a window, for the page's layout.
void UseWindowMargins(QWidget *window, QWidget *page);
